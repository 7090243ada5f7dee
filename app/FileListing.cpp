#include "app/FileListing.h"

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace velto {

namespace {

// The next code point of a UTF-8 text; a byte that does not start a valid
// sequence stands for itself, so that any name has an order.
char32_t NextCodePoint(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  if (length == 1 || at + length > text.size()) return byte(at++);
  char32_t point = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return byte(at++);
    point = (point << 6) | (byte(at + i) & 0x3F);
  }
  at += length;
  return point;
}

// Lower case by the Unicode tables of the C.UTF-8 locale, whatever the
// process's own locale; ASCII only where that locale is missing.
char32_t Lower(char32_t point) {
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (unicode) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(point), unicode));
  return point >= 'A' && point <= 'Z' ? point + ('a' - 'A') : point;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Greedy matching with one backtrack point: the last "*" seen.
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
      ++n, ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool NameLessIgnoringCase(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = Lower(NextCodePoint(a, i)), y = Lower(NextCodePoint(b, j));
    if (x != y) return x < y;
  }
  if ((i < a.size()) != (j < b.size())) return j < b.size();
  return a < b;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  while (!mask.empty()) {
    const size_t end = std::min(mask.find(';'), mask.size());
    std::string_view pattern = mask.substr(0, end);
    while (!pattern.empty() && pattern.front() == ' ') pattern.remove_prefix(1);
    while (!pattern.empty() && pattern.back() == ' ') pattern.remove_suffix(1);
    if (!pattern.empty() && MatchesPattern(name, pattern)) return true;
    mask.remove_prefix(std::min(end + 1, mask.size()));
  }
  return false;
}

std::optional<std::vector<std::string>> ListFolderFiles(const std::string& folder, std::string_view mask) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return std::nullopt;
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.front() == '.' || !MatchesMask(name, mask)) continue;
    const std::string path = prefix + entry->d_name;
    struct stat info;
    // The entry itself first: a folder that may be listed but not entered refuses that, while a
    // link into such a folder only leaves the link out.
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == EACCES) return std::nullopt;
      continue;
    }
    if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) continue;
    if (S_ISREG(info.st_mode)) names.emplace_back(name);
  }
  std::sort(names.begin(), names.end(), NameLessIgnoringCase);
  return names;
}

}  // namespace velto
