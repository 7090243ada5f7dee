/*
 * Tests the text form of a registry tree. FormatRegistryText and ParseRegistryText must give back
 * the same tree for any bytes, names and type numbers, and common types must read plainly. The
 * parser accepts loose spacing, comments and repeated keys. Any malformed line makes the whole
 * parse fail rather than yield a partial tree.
 */
#include "platform/settings/RegistryText.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

using namespace std::string_literals;

// All 256 byte values once, in order, including NUL, control bytes and everything above 0x7F.
std::string AllBytes() {
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  return bytes;
}

TEST(RegistryText, EveryByteTypeAndNameRoundTrips) {
  // Edge cases on purpose: empty value name, key with no values, the empty root key, invalid
  // UTF-8, a three-byte dword and type numbers 12 and 0xFFFFFFFF.
  const RegistryTree tree = {
      {"Software\\Velto Project\\Velto Image Resizer",
       {{"pixels", {kRegSz, "640\0\0"s}},
        {"Recent1", {kRegSz, "/home/用户/照片\0\0"s}},
        {"jezik", {kRegSz, "2\0"s}},
        {"", {kRegSz, ""}}}},
      {"odd \"key\" [with] ]brackets% and\nnewline\ttab\r",
       {{"name \"quoted\" 50% ]\n", {kRegBinary, AllBytes()}},
        {"invalid utf-8", {kRegBinary, "\xC3 \xED\xA0\x80 \xC0\x80 \xE4\xB8 \xF4\x90\x80\x80 \xFF"s}}}},
      {"types",
       {{"dword", {kRegDword, "\x80\x02\0\0"s}},
        {"dword max", {kRegDword, "\xFF\xFF\xFF\xFF"s}},
        {"short dword", {kRegDword, "\x01\x02\x03"s}},
        {"none", {kRegNone, ""}},
        {"expand", {kRegExpandSz, "$HOME\0"s}},
        {"big endian", {kRegDwordBigEndian, "\0\0\x02\x80"s}},
        {"link", {kRegLink, "x"}},
        {"multi", {kRegMultiSz, "a\0b\0\0"s}},
        {"qword", {kRegQword, "\1\2\3\4\5\6\7\x08"s}},
        {"type 12", {12, "?"}},
        {"type max", {0xFFFFFFFFu, "\0"s}}}},
      {"empty key", {}},
      {"", {{"in the root", {kRegSz, "x\0"s}}}},
  };
  const std::string text = FormatRegistryText(tree);
  const auto parsed = ParseRegistryText(text);
  ASSERT_TRUE(parsed.has_value()) << text;
  // Equality of whole trees, so types and every data byte must survive.
  EXPECT_EQ(*parsed, tree) << text;

  // Whatever the bytes, the file stays line-oriented text a person can open.
  for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
}

// Data NULs appear as %00, UTF-8 text stays as it is, and the dword's little-endian bytes 80 02 00
// 00 show as decimal 640 (0x0280).
TEST(RegistryText, SettingsReadLikeTheirMeaning) {
  const RegistryTree tree = {{"Software\\Velto Project\\Velto Image Resizer",
                              {{"pixels", {kRegSz, "640\0\0"s}},
                               {"Recent1", {kRegSz, "/home/李/图片\0\0"s}},
                               {"count", {kRegDword, "\x80\x02\0\0"s}}}}};
  const std::string text = FormatRegistryText(tree);
  EXPECT_NE(text.find("\n[Software\\Velto Project\\Velto Image Resizer]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\"pixels\" = sz \"640%00%00\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\"Recent1\" = sz \"/home/李/图片%00%00\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\"count\" = dword 640\n"), std::string::npos) << text;
}

// Spaces around "=" are optional, %0a and %0A both decode to a newline, and dword 4294967295
// becomes FF FF FF FF.
TEST(RegistryText, AcceptsWhatAPersonMightWrite) {
  const auto parsed = ParseRegistryText(
      "; comment\n"
      "\n"
      "  [k]  \n"
      "\t\"a\"=sz\"x%0a%0A\"   \n"
      "  ; indented comment\n"
      "\"b\" = dword 4294967295\n"
      "\"c\" = type(99) \"\"\n"
      "[other]\n"
      "\"z\" = binary \"1\"\n"
      "[k]\n"
      "\"a\" = sz \"second\"");  // a repeated key merges; the later value wins; no final newline
  ASSERT_TRUE(parsed.has_value());
  const RegistryTree expected = {
      {"k", {{"a", {kRegSz, "second"}}, {"b", {kRegDword, "\xFF\xFF\xFF\xFF"}}, {"c", {99, ""}}}},
      {"other", {{"z", {kRegBinary, "1"}}}},
  };
  EXPECT_EQ(*parsed, expected);
  // Empty text is a valid, empty tree, not a failure.
  EXPECT_EQ(ParseRegistryText(""), RegistryTree{});
}

TEST(RegistryText, RejectsMalformedText) {
  // 4294967296 is one past the largest 32-bit number, in both the type number and the dword.
  const char* const cases[] = {
      "\"a\" = sz \"x\"\n",          // value before any key
      "[k\n",                        // unterminated key
      "[k] x\n",                     // text after the key
      "[k]\nhello\n",                // neither key nor value
      "[k]\n\"a\" sz \"x\"\n",       // no "="
      "[k]\n\"a = sz \"x\"\n",       // name runs into the data
      "[k]\n\"a\" = text \"x\"\n",   // unknown type word
      "[k]\n\"a\" = type(x) \"\"\n",
      "[k]\n\"a\" = type(4294967296) \"\"\n",
      "[k]\n\"a\" = sz\n",           // no data
      "[k]\n\"a\" = sz \"x\n",       // unterminated data
      "[k]\n\"a\" = sz \"%G0\"\n",   // bad escape
      "[k]\n\"a\" = sz \"%4\"\n",    // truncated escape
      "[k]\n\"a\" = sz \"x\" y\n",   // text after the data
      "[k]\n\"a\" = sz 5\n",         // a bare number is only a dword's
      "[k]\n\"a\" = dword 4294967296\n",
      "[k]\n\"a\" = dword -1\n",
  };
  for (const char* text : cases) EXPECT_FALSE(ParseRegistryText(text).has_value()) << text;
}

}  // namespace
}  // namespace velto
