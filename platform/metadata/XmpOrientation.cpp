/*
 * Scans an XMP packet as text for each tiff:Orientation name and, right after an attribute's
 * opening quote or an element's '>', overwrites a lone digit with '1' in place.
 */
#include "platform/metadata/XmpOrientation.h"

#include <string_view>

namespace velto {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
  return at;
}

}  // namespace

void SetXmpOrientationToOne(std::vector<uint8_t>& packet) {
  constexpr std::string_view kName = "tiff:Orientation";
  const std::string_view text(reinterpret_cast<const char*>(packet.data()), packet.size());
  // The search resumes one byte after each hit, so every occurrence is visited.
  for (size_t at = text.find(kName); at != std::string_view::npos; at = text.find(kName, at + 1)) {
    size_t i = SkipBlanks(text, at + kName.size());
    char close = '<';
    if (i < text.size() && text[i] == '=') {
      i = SkipBlanks(text, i + 1);
      if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) continue;
      close = text[i];
    } else if (i >= text.size() || text[i] != '>') {
      continue;
    }
    // text[i] opens the value, text[i + 1] is its digit, text[i + 2] closes it.
    if (i + 2 < text.size() && IsDigit(text[i + 1]) && text[i + 2] == close) packet[i + 1] = '1';
  }
}

}  // namespace velto
