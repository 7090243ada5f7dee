#include "platform/metadata/XmpLocation.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace velto {

namespace {

constexpr std::string_view kProperty = "exif:GPS";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool EndsName(char c) { return IsBlank(c) || c == '=' || c == '>' || c == '/'; }

// Where the property that starts at name ends (one past its last byte), or npos when it is not
// one this can tell the extent of.
size_t PropertyEnd(std::string_view text, size_t name) {
  size_t end = name;
  while (end < text.size() && !EndsName(text[end])) ++end;
  const std::string_view propertyName = text.substr(name, end - name);
  if (name > 0 && text[name - 1] == '<') {
    // An element: empty ("<exif:GPS... />") or with content up to its own end tag.
    const size_t close = text.find('>', end);
    if (close == std::string_view::npos) return close;
    if (text[close - 1] == '/') return close + 1;
    const std::string endTag = "</" + std::string(propertyName) + ">";
    const size_t at = text.find(endTag, close);
    return at == std::string_view::npos ? at : at + endTag.size();
  }
  // An attribute: the name, "=", and a value in quotes.
  while (end < text.size() && IsBlank(text[end])) ++end;
  if (end >= text.size() || text[end] != '=') return std::string_view::npos;
  size_t open = end + 1;
  while (open < text.size() && IsBlank(text[open])) ++open;
  if (open >= text.size() || (text[open] != '"' && text[open] != '\'')) return std::string_view::npos;
  const size_t close = text.find(text[open], open + 1);
  return close == std::string_view::npos ? close : close + 1;
}

}  // namespace

void BlankXmpLocation(std::vector<uint8_t>& packet) {
  const std::string_view text(reinterpret_cast<const char*>(packet.data()), packet.size());
  for (size_t at = text.find(kProperty); at != std::string_view::npos; at = text.find(kProperty, at + 1)) {
    const size_t end = PropertyEnd(text, at);
    if (end == std::string_view::npos) continue;
    const size_t begin = at > 0 && text[at - 1] == '<' ? at - 1 : at;
    std::fill(packet.begin() + static_cast<ptrdiff_t>(begin), packet.begin() + static_cast<ptrdiff_t>(end), ' ');
  }
}

bool XmpHasLocation(const std::vector<uint8_t>& packet) {
  return std::string_view(reinterpret_cast<const char*>(packet.data()), packet.size()).find(kProperty) !=
         std::string_view::npos;
}

}  // namespace velto
