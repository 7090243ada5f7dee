#pragma once
// The settings file's text form. It is meant to be read and, in a pinch, edited by a person:
//
//   ; comment
//   [Software\Velto Project\Velto Image Resizer]
//   "pixels" = sz "640%00%00"
//   "count" = dword 640
//   "raw" = binary "%FF%00%0A"
//
// One "[key]" line opens a key; every value line below it is `"name" = type data`. The data is a
// quoted byte string, or a decimal number for a four-byte dword. Inside brackets and quotes a
// byte is written as %XX when it is a control byte, DEL, '%', the closing '"' or ']', or part of
// no valid UTF-8 sequence; everything else, Chinese folder names included, stays as it is.
// Types without a name here are written as type(N), so every 32-bit type survives.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velto {

// Registry value types, numbered as the registry numbers them.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;  // little-endian
inline constexpr uint32_t kRegDwordBigEndian = 5;
inline constexpr uint32_t kRegLink = 6;
inline constexpr uint32_t kRegMultiSz = 7;
inline constexpr uint32_t kRegQword = 11;

struct RegistryValue {
  uint32_t type = kRegNone;
  std::string data;  // the exact bytes, terminating NULs included
  bool operator==(const RegistryValue&) const = default;
};

// Value name -> value, and key path -> its values. Names compare byte for byte.
using RegistryKeyValues = std::map<std::string, RegistryValue>;
using RegistryTree = std::map<std::string, RegistryKeyValues>;

std::string FormatRegistryText(const RegistryTree& tree);

// nullopt when the text is not in the form above. A key may appear in several sections; a value
// named twice keeps its last line, as if the lines had been written in turn.
std::optional<RegistryTree> ParseRegistryText(std::string_view text);

}  // namespace velto
