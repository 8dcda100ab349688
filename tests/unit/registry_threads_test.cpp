/*
 * Runs four threads of 200 rounds each against one registry file and counts the rounds that fail.
 * Even rounds open the full path from the root, odd rounds a relative path from a common handle,
 * and each checks the value before closing its own key.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/win/registry.h"
#include "tests/support/tempdir.h"

namespace {

// Scan workers open, query and close keys at once, and share no handle; here
// they also query one handle together while others come and go.
TEST(RegistryThreads, WorkersQueryAtOnce) {
  TempDir dir;
  // Set before the threads start, since changing the environment while other threads read it is a
  // race.
  setenv("ORVEL_REGISTRY",
         dir.Write("registry.reg",
                   "Windows Registry Editor Version 5.00\n\n"
                   "[HKLM\\Software\\Microsoft\\Windows\\CurrentVersion]\n\"CommonFilesDir\"=\"/srv/common\"\n")
             .c_str(),
         1);
  HKEY shared = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft", 0, KEY_READ, &shared), ERROR_SUCCESS);

  // One slot per worker, allocated up front, so counting needs no lock.
  std::vector<int> failures(4, 0);
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < 200; ++i) {
        HKEY key = nullptr;
        const HKEY base = i % 2 ? shared : HKEY_LOCAL_MACHINE;
        const char* path = i % 2 ? "Windows\\CurrentVersion" : "Software\\Microsoft\\Windows\\CurrentVersion";
        char buffer[MAX_PATH] = {};
        DWORD size = sizeof buffer;
        const bool ok = RegOpenKeyExA(base, path, 0, KEY_READ, &key) == ERROR_SUCCESS &&
                        RegQueryValueExA(key, "CommonFilesDir", nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer),
                                         &size) == ERROR_SUCCESS &&
                        std::strcmp(buffer, "/srv/common") == 0 && RegCloseKey(key) == ERROR_SUCCESS;
        if (!ok) ++failures[w];
      }
    });
  // The counts may be read and the common handle closed only once no worker is running.
  for (auto& t : workers) t.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
  EXPECT_EQ(RegCloseKey(shared), ERROR_SUCCESS);
  unsetenv("ORVEL_REGISTRY");
}

}  // namespace
