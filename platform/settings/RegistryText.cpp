/*
 * Turns a RegistryTree into line-based text and back: a comment line, then a "[key]" line for each
 * key, followed by "name" = type data lines. Keys, names and quoted data are written with control
 * bytes, '%', the closing delimiter and bytes outside well-formed UTF-8 as %XX; multi-byte UTF-8
 * stays readable. A dword of exactly four bytes is written as a decimal number. ParseRegistryText
 * accepts this form plus blank and ';' lines, and rejects the whole text on any other line.
 */
#include "platform/settings/RegistryText.h"

#include <charconv>

namespace velto {

namespace {

// Used both ways: AppendType looks up the word, and LineReader::Type looks up the code; a type not
// in the table is written and read as type(N).
struct TypeName {
  uint32_t type;
  const char* name;
};

// type                 word in the file
constexpr TypeName kTypeNames[] = {
    {kRegNone, "none"},
    {kRegSz, "sz"},
    {kRegExpandSz, "expand_sz"},
    {kRegBinary, "binary"},
    {kRegDword, "dword"},
    {kRegDwordBigEndian, "dword_big_endian"},
    {kRegLink, "link"},
    {kRegMultiSz, "multi_sz"},
    {kRegQword, "qword"},
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Length of the well-formed UTF-8 sequence of two or more bytes at the start of text, or 0.
size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length;
  // Narrowing the second byte rejects overlong and out-of-range forms: after 0xE0 it must be
  // A0..BF, so E0 80 80 gives 0.
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  // The caller passes text starting at a byte below its end, so byte(0) exists; byte(1) is read
  // only once the size check has passed.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

void AppendEscaped(std::string& out, std::string_view bytes, char closing) {
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x80) {
      // For example, C3 A9 is copied as two bytes, while a lone C3 before 'a' falls through and
      // becomes %C3.
      if (const size_t n = Utf8SequenceLength(bytes.substr(i)); n > 0) {
        out.append(bytes.substr(i, n));
        i += n;
        continue;
      }
    }
    // Escaping the closing character keeps the parser's Escaped from stopping early: a name a"b is
    // written as a%22b.
    if (c < 0x20 || c >= 0x7F || c == '%' || c == static_cast<unsigned char>(closing)) {
      out += '%';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
}

void AppendType(std::string& out, uint32_t type) {
  for (const TypeName& entry : kTypeNames)
    if (entry.type == type) {
      out += entry.name;
      return;
    }
  out += "type(" + std::to_string(type) + ")";
}

uint32_t LittleEndian32(std::string_view bytes) {
  uint32_t value = 0;
  // bytes[0] ends up as the low byte, so 01 00 00 00 gives 1; the caller makes sure there are four
  // bytes.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

// Reads one line from left to right; every method returns false on text that is not in the form.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : line_(line) {}

  // '\r' counts as blank, so a file with CRLF line ends still parses.
  void SkipBlanks() {
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t' || line_[pos_] == '\r')) ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ == line_.size();
  }
  bool Take(char c) {
    if (pos_ == line_.size() || line_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  char Peek() const { return pos_ < line_.size() ? line_[pos_] : '\0'; }

  // The bytes up to the closing character, with %XX decoded.
  bool Escaped(char closing, std::string& bytes) {
    bytes.clear();
    while (pos_ < line_.size()) {
      const char c = line_[pos_++];
      if (c == closing) return true;
      if (c != '%') {
        bytes += c;
        continue;
      }
      int high, low;
      // A '%' without two hex digits fails the line. Lowercase hex and raw bytes other than '%'
      // and closing are accepted, though the formatter never writes them.
      if (pos_ + 2 > line_.size() || (high = HexValue(line_[pos_])) < 0 || (low = HexValue(line_[pos_ + 1])) < 0)
        return false;
      bytes += static_cast<char>(high << 4 | low);
      pos_ += 2;
    }
    // Running out of line before the closing character is a failure.
    return false;
  }

  bool Word(std::string& word) {
    const size_t start = pos_;
    while (pos_ < line_.size() && (IsAlnum(line_[pos_]) || line_[pos_] == '_')) ++pos_;
    word = line_.substr(start, pos_ - start);
    return !word.empty();
  }

  bool Number(uint32_t& value) {
    const char* first = line_.data() + pos_;
    const char* last = line_.data() + line_.size();
    // A leading digit is required so that an empty number fails. A value above 4294967295 makes
    // from_chars report out of range and fails too.
    if (first == last || *first < '0' || *first > '9') return false;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc()) return false;
    pos_ += end - first;
    return true;
  }

  bool Type(uint32_t& type) {
    std::string word;
    if (!Word(word)) return false;
    for (const TypeName& entry : kTypeNames)
      if (word == entry.name) {
        type = entry.type;
        return true;
      }
    // No blanks are allowed inside the form: type(42) reads, but type (42) does not.
    return word == "type" && Take('(') && Number(type) && Take(')');
  }

 private:
  static bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }

  std::string_view line_;
  size_t pos_ = 0;
};

bool ParseValueData(LineReader& reader, uint32_t type, std::string& data) {
  // Quoted data is taken for any type, so a dword whose data is not four bytes still reads back. A
  // bare number is taken only for dword and stored little-endian: 258 becomes 02 01 00 00.
  if (reader.Take('"')) return reader.Escaped('"', data);
  uint32_t number;
  if (type != kRegDword || !reader.Number(number)) return false;
  data.clear();
  for (int i = 0; i < 4; ++i) data += static_cast<char>(number >> (8 * i) & 0xFF);
  return true;
}

}  // namespace

std::string FormatRegistryText(const RegistryTree& tree) {
  std::string out = "; Velto Image Resizer settings: [key], then \"name\" = type data; %XX stands for the byte XX.\n";
  for (const auto& [key, values] : tree) {
    out += "\n[";
    AppendEscaped(out, key, ']');
    out += "]\n";
    for (const auto& [name, value] : values) {
      out += '"';
      AppendEscaped(out, name, '"');
      out += "\" = ";
      AppendType(out, value.type);
      out += ' ';
      // Any other dword size falls back to quoted bytes, which ParseValueData accepts for every
      // type.
      if (value.type == kRegDword && value.data.size() == 4) {
        out += std::to_string(LittleEndian32(value.data));
      } else {
        out += '"';
        AppendEscaped(out, value.data, '"');
        out += '"';
      }
      out += '\n';
    }
  }
  return out;
}

std::optional<RegistryTree> ParseRegistryText(std::string_view text) {
  RegistryTree tree;
  RegistryKeyValues* current = nullptr;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    LineReader reader(text.substr(0, newline));
    // A last line with no newline is still parsed.
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);

    reader.SkipBlanks();
    if (reader.AtEnd() || reader.Peek() == ';') continue;
    if (reader.Take('[')) {
      std::string key;
      // The header must be alone on its line. A key named twice merges into one map through
      // tree[key].
      if (!reader.Escaped(']', key) || !reader.AtEnd()) return std::nullopt;
      current = &tree[key];
      continue;
    }
    std::string name;
    RegistryValue value;
    // A value line before any key header rejects the whole text. A name given twice keeps its last
    // value.
    if (current == nullptr || !reader.Take('"') || !reader.Escaped('"', name)) return std::nullopt;
    reader.SkipBlanks();
    if (!reader.Take('=')) return std::nullopt;
    reader.SkipBlanks();
    if (!reader.Type(value.type)) return std::nullopt;
    reader.SkipBlanks();
    if (!ParseValueData(reader, value.type, value.data) || !reader.AtEnd()) return std::nullopt;
    (*current)[name] = std::move(value);
  }
  return tree;
}

}  // namespace velto
