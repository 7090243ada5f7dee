/*
 * StrToInt takes an optional sign, leading spaces and hex in $ or 0x form, across the full 32-bit
 * range, with $FFFFFFFF wrapping to -1. Any other text raises EConvertError whose message quotes
 * the text. Also checks extension and name extraction, ASCII-only upper-casing and Format.
 */
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"

namespace velto {
namespace {

TEST(StrToInt, AcceptsWhatTheSizeBoxMayHold) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"640", 640}, {"-5", -5}, {"+7", 7}, {"  12", 12}, {"$FF", 255}, {"0x10", 16},
               {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"$FFFFFFFF", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToInt(c.text), c.value);
  }
}

TEST(StrToInt, RefusesEverythingElseWithTheSystemsMessage) {
  // A trailing space is refused though a leading one is accepted. In "64O" the last character is a
  // letter.
  for (const char* text : {"", " ", "12 ", "1.5", "abc", "64O", "2147483648", "-2147483649", "$", "0x", "--1"}) {
    SCOPED_TRACE(text);
    try {
      StrToInt(text);
      FAIL() << "accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + text + "' 并非有效的整数值");
    }
  }
}

TEST(FileNames, ExtensionAndNameParts) {
  EXPECT_EQ(ExtractFileExt("photo.Jpg"), ".Jpg");
  EXPECT_EQ(ExtractFileExt("archive.tar.gz"), ".gz");
  EXPECT_EQ(ExtractFileExt("noext"), "");
  // A dot in a folder name does not start an extension.
  EXPECT_EQ(ExtractFileExt("dir.d/noext"), "");
  EXPECT_EQ(ExtractFileName("resized/photo.jpg"), "photo.jpg");
  EXPECT_EQ(UpperCaseAscii(".jpg名"), ".JPG名");
  EXPECT_EQ(Format("无法打开文件 %s", std::string("a b.jpg")), "无法打开文件 a b.jpg");
  EXPECT_EQ(Format("JPEG 错误 #%d", 42), "JPEG 错误 #42");
}

}  // namespace
}  // namespace velto
