/*
 * Fills message patterns by plain text substitution instead of printf, so no argument can be
 * misread as a conversion. It also parses 32-bit integers in decimal or hexadecimal, maps ASCII
 * case, and splits a path on '/'.
 */
#include "platform/core/StringUtils.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"

namespace velto {

namespace {

std::string Replace(const char* pattern, const char* token, const std::string& value) {
  std::string text(pattern);
  // Only the first token is replaced, and its length is taken as 2; a pattern without it comes
  // back unchanged.
  if (auto at = text.find(token); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

std::string Format(const char* pattern, const std::string& arg) { return Replace(pattern, "%s", arg); }

std::string Format(const char* pattern, const std::string& arg1, const std::string& arg2) {
  std::string text(pattern);
  auto first = text.find("%s");
  if (first == std::string::npos) return text;
  text.replace(first, 2, arg1);
  // The second search starts after the inserted arg1, so a "%s" inside arg1 stays as written.
  if (auto second = text.find("%s", first + arg1.size()); second != std::string::npos)
    text.replace(second, 2, arg2);
  return text;
}

std::string Format(const char* pattern, long long number) {
  return Replace(pattern, "%d", std::to_string(number));
}

// Accepts leading spaces, one sign, and a "$" or "0x" prefix; trailing spaces fail. "0x" needs at
// least one digit after it, otherwise the 'x' fails as a decimal digit.
int StrToInt(const std::string& text) {
  auto fail = [&]() -> int { throw EConvertError(Format(msg::kInvalidInteger, text)); };
  size_t i = 0, end = text.size();
  while (i < end && text[i] == ' ') ++i;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < end && text[i] == '$') {
    base = 16;
    ++i;
  } else if (end - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == end) return fail();
  long long value = 0;
  for (; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int digit;
    if (std::isdigit(c)) digit = c - '0';
    else if (base == 16 && std::isxdigit(c)) digit = std::tolower(c) - 'a' + 10;
    else return fail();
    value = value * base + digit;
    // Stopping above 2^32 keeps the accumulator from overflowing; the exact range is checked after
    // the sign.
    if (value > 0x100000000LL) return fail();
  }
  if (negative) value = -value;
  // Hexadecimal text may spell a negative number in two's complement, as 32-bit hardware reads it.
  if (base == 16 && !negative && value > INT_MAX && value <= UINT32_MAX) return static_cast<int>(static_cast<uint32_t>(value));
  if (value < INT_MIN || value > INT_MAX) return fail();
  return static_cast<int>(value);
}

std::string UpperCaseAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerCaseAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string ExtractFileName(std::string_view path) {
  // Only '/' separates; a path ending in '/' gives an empty name.
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFileExt(std::string_view path) {
  std::string name = ExtractFileName(path);
  auto dot = name.rfind('.');
  // The extension keeps its dot and is searched in the name only, so "dir.d/file" has none and
  // ".bashrc" is entirely extension.
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace velto
