// The command-line split of the link's fallback over any bytes. Whatever
// the line, the program word holds no quote (quotes only group there), and
// the words, written back as a command line by the platform's rules, split
// into the same words again. Words taken from the input (NUL-separated, the
// first without quotes) survive the same round trip.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/shell.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "cmdline_fuzz: %s:", what);
  for (unsigned char c : line) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

// The program: quoted when it is empty or holds a blank; its backslashes
// are plain characters, and it can hold no quote.
std::string QuoteProgram(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t") == std::string::npos) return word;
  return '"' + word + '"';
}

// Any other word, quoted: n backslashes before a quote become 2n + 1 and
// the quote, n backslashes before the closing quote become 2n.
std::string QuoteArgument(const std::string& word) {
  std::string out = "\"";
  std::size_t slashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    out.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, '\\');
  return out + '"';
}

std::string Join(const std::vector<std::string>& words) {
  std::string line;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) line += ' ';
    line += i == 0 ? QuoteProgram(words[i]) : QuoteArgument(words[i]);
  }
  return line;
}

void CheckRoundTrip(const std::vector<std::string>& words, std::string_view from) {
  if (SplitCommandLine(Join(words)) != words) Fail("words written back split otherwise", from);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const std::vector<std::string> words = SplitCommandLine(input);
  if (!words.empty() && words[0].find('"') != std::string::npos) Fail("a quote left in the program", input);
  CheckRoundTrip(words, input);

  std::vector<std::string> parts;
  for (std::size_t begin = 0;;) {
    const std::size_t end = input.find('\0', begin);
    parts.emplace_back(input.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  if (parts[0].find('"') == std::string::npos) CheckRoundTrip(parts, input);
  return 0;
}
