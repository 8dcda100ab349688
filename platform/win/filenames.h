// Names on disk (UTF-8 bytes) and the code page 1250 names the layer delivers
// for them, the order in which a folder's names are delivered, and which file
// a delivered name or path stands for where the text alone does not tell.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The upper-case letter of a 1250 byte; any other byte unchanged.
unsigned char Cp1250Upper(unsigned char byte);

// The 1250 name delivered for a name on disk: characters 1250 lacks, bytes
// that are not UTF-8, backslashes and control characters become '?'.
// `exact` tells whether nothing did.
std::string DeliveredName(std::string_view onDisk, bool* exact);

// Delivery order: the names upper-cased through 1250 in byte order, ties
// broken by the bytes themselves. Negative, 0 or positive like strcmp.
int CompareDeliveredNames(std::string_view a, std::string_view b);

// A folder as the file system knows it; the birth time keeps a folder made
// later on a reused inode from inheriting an older folder's names.
struct FolderId {
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t birthSeconds = 0;
  std::uint32_t birthNanoseconds = 0;
  auto operator<=>(const FolderId&) const = default;
};

// For one folder, each delivered name that needs remembering: the name on
// disk it stands for, or nothing when two entries share it (neither opens).
// A name that 1250 holds exactly and no other entry shares is left out: it
// converts back by itself.
using RememberedNames = std::map<std::string, std::optional<std::string>>;

// The names remembered for every enumerated folder; safe to use from any
// thread. Each enumeration of a folder replaces what was kept for it.
class DeliveredNames {
 public:
  enum class Found { None, OnDisk, Shared };

  static void Remember(const FolderId& folder, RememberedNames names);
  // Found::OnDisk puts the name on disk into `onDisk`.
  static Found Find(const FolderId& folder, const std::string& delivered, std::string* onDisk);
  // Whether any folder has names remembered (most often none has).
  static bool Any();
};

// Whole paths that the layer hands to the system (the one chosen in Save
// As), delivered as names are: the 1250 text for a path on disk. The path
// behind a text that does not convert back by itself is remembered; a text
// that does forgets what was remembered for it, so that an exact choice is
// never taken for an earlier one. Safe to use from any thread.
std::string DeliverPath(std::string_view onDisk);
// The path on disk that a 1250 path stands for: the one remembered for that
// very text, else the text converted, with '\' read as a separator.
std::string PathOnDisk(std::string_view delivered);
