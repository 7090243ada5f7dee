// Writing: every Dib format reads back unchanged, here and in ImageMagick, with the header
// fields a BMP reader expects.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "BmpTestSupport.h"
#include "platform/bmp/BmpFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;

// The seven formats written here. Rgb555 and Rgb565 both have 16 bits, so the traces below add
// "(565)" to tell them apart.
constexpr DibFormat kAllFormats[] = {DibFormat::Bits1,  DibFormat::Bits4, DibFormat::Bits8, DibFormat::Rgb555,
                                     DibFormat::Rgb565, DibFormat::Bgr24, DibFormat::Bgra32};

// Writes through a memory stream and returns the finished bytes, so the tests can inspect the file
// without touching disk.
std::vector<uint8_t> Written(const Dib& dib) {
  TMemoryStream stream;
  WriteBmp(dib, stream);
  return stream.Bytes();
}

// Little-endian, lowest byte first: the bytes 36 00 00 00 give 54. The top byte is widened to
// uint32_t before the 24-bit shift, because a promoted int would overflow for bytes of 128 and up.
// at() throws on a file too short for the field, so the test fails instead of reading past the
// end.
uint32_t Field32(const std::vector<uint8_t>& b, size_t at) {
  return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | uint32_t(b.at(at + 3)) << 24;
}
// Little-endian like Field32: "BM" stands as 0x42 0x4D and reads as 0x4D42.
uint16_t Field16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

// Random pixels, with indices inside a random-sized colour table, and the bits after the last
// pixel of each row left 0 so that whole rows compare.
Dib RandomDib(int width, int height, DibFormat format, std::mt19937& random) {
  // Indices are ORed into the rows below, so the rows must start at 0 for both the indices and the
  // padding bits to come out as intended.
  Dib dib;
  dib.Allocate(width, height, format);
  const int bits = BitsPerPixel(format);
  size_t colours = 0;
  if (IsIndexed(format)) {
    // The table holds between 1 and 2^bits entries: 1 or 2 at 1 bit, up to 256 at 8 bits. Each
    // entry's fourth byte is 0.
    colours = 1 + random() % (size_t(1) << bits);
    for (size_t i = 0; i < colours; ++i)
      dib.colorTable.push_back({uint8_t(random()), uint8_t(random()), uint8_t(random()), 0});
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* row = dib.Row(y);
    if (IsIndexed(format)) {
      for (int x = 0; x < width; ++x) {
        // Always below colours, so every index falls inside the table.
        const unsigned index = random() % colours;
        const int bit = x * bits;
        // Pixels fill each byte from its most significant bits. At 4 bits, x = 2 gives bit 8, byte
        // 1, shift 4 (high nibble); x = 3 gives bit 12, byte 1, shift 0 (low nibble).
        row[bit / 8] |= static_cast<uint8_t>(index << (8 - bits - bit % 8));
      }
    } else {
      // Only width * bits / 8 bytes are filled. At 16 bits and width 3 that is 6 bytes, and the
      // rest of the row stays 0.
      for (size_t i = 0; i < size_t(width) * bits / 8; ++i) row[i] = static_cast<uint8_t>(random());
    }
  }
  return dib;
}

// The whole pixel buffers are compared, padding included. EXPECT_TRUE keeps gtest from printing
// both vectors when they differ.
void ExpectSameDib(const Dib& actual, const Dib& expected) {
  EXPECT_EQ(actual.width, expected.width);
  EXPECT_EQ(actual.height, expected.height);
  EXPECT_EQ(actual.format, expected.format);
  EXPECT_EQ(actual.colorTable, expected.colorTable);
  EXPECT_TRUE(actual.pixels == expected.pixels) << "pixels differ";
}

TEST(BmpWrite, EveryFormatReadsBackUnchanged) {
  // A fixed seed makes every run write the same images, so a failure can be repeated.
  std::mt19937 random(54013);
  // Widths 1 to 4 and 9, 17, 25 give every row padding the formats allow; 54 x 13 is not square.
  for (DibFormat format : kAllFormats)
    for (int width : {1, 2, 3, 4, 5, 9, 17, 25, 54})
      for (int height : {1, 13}) {
        SCOPED_TRACE(std::to_string(BitsPerPixel(format)) + " bits, " + std::to_string(width) + " x " +
                     std::to_string(height) + (format == DibFormat::Rgb565 ? " (565)" : ""));
        const Dib dib = RandomDib(width, height, format, random);
        const std::vector<uint8_t> file = Written(dib);
        // The file is read back with the library's own reader and compared to the Dib it was
        // written from.
        ExpectSameDib(ReadBmp(file.data(), file.size()), dib);
      }
}

TEST(BmpWrite, HeaderFields) {
  std::mt19937 random(7);
  const struct {
    DibFormat format;
    uint16_t bitCount;
    uint32_t compression;
    // Bytes between the 40-byte header and the pixels. For Bits4 this is 3 quads of 4 bytes once
    // the table is cut to 3; for Rgb565 it is three 4-byte masks.
    size_t tableBytes;  // colour table or masks
  } cases[] = {
      {DibFormat::Bits4, 4, 0, 3 * 4}, {DibFormat::Rgb555, 16, 0, 0}, {DibFormat::Rgb565, 16, 3, 12},
      {DibFormat::Bgr24, 24, 0, 0},    {DibFormat::Bgra32, 32, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bitCount);
    Dib dib = RandomDib(5, 3, c.format, random);
    if (IsIndexed(c.format)) {
      dib.colorTable.resize(3);
      // Every byte, padding included, becomes 0x21, so pixels alternate between index 2 (high
      // nibble) and index 1 (low nibble).
      std::fill(dib.pixels.begin(), dib.pixels.end(), 0x21);  // indices 2 and 1, inside the table
    }
    const std::vector<uint8_t> file = Written(dib);
    // 14-byte file header plus 40-byte info header plus the table. For Bits4: 14 + 40 + 12 = 66.
    const size_t offBits = 14 + 40 + c.tableBytes;
    EXPECT_EQ(Field16(file, 0), 0x4D42);
    EXPECT_EQ(Field32(file, 2), file.size());
    EXPECT_EQ(Field32(file, 10), offBits);
    EXPECT_EQ(Field32(file, 14), 40u);
    EXPECT_EQ(Field32(file, 18), 5u);
    EXPECT_EQ(Field32(file, 22), 3u);  // positive: bottom-up rows
    EXPECT_EQ(Field16(file, 26), 1);
    EXPECT_EQ(Field16(file, 28), c.bitCount);
    EXPECT_EQ(Field32(file, 30), c.compression);
    // sizeImage is the padded row length times the 3 rows.
    EXPECT_EQ(Field32(file, 34), dib.RowBytes() * 3);
    // clrUsed counts the 3 table entries for the indexed case and is 0 otherwise.
    EXPECT_EQ(Field32(file, 46), IsIndexed(c.format) ? 3u : 0u);
    // BI_BITFIELDS (3): the red, green and blue masks follow the 40-byte header at offsets 54, 58
    // and 62.
    if (c.compression == 3) {
      EXPECT_EQ(Field32(file, 54), 0xF800u);
      EXPECT_EQ(Field32(file, 58), 0x07E0u);
      EXPECT_EQ(Field32(file, 62), 0x001Fu);
    }
    // ASSERT, not EXPECT, so the std::equal below never reads past the end of a short file.
    ASSERT_EQ(file.size(), offBits + dib.RowBytes() * 3);
    EXPECT_TRUE(std::equal(dib.Row(2), dib.Row(2) + dib.RowBytes(), file.begin() + offBits)) << "bottom row first";
  }
}

TEST(BmpWrite, ImageMagickReadsTheWrittenPixels) {
  std::mt19937 random(1254);
  TempDir scratch;
  for (DibFormat format : kAllFormats) {
    // 16-bit formats get a tolerance of 1. Alpha is not compared, and pixels ImageMagick reports
    // as clear are still compared for colour.
    const bool sixteen = BitsPerPixel(format) == 16;
    SCOPED_TRACE(std::to_string(BitsPerPixel(format)) + (format == DibFormat::Rgb565 ? " bits (565)" : " bits"));
    const Dib dib = RandomDib(54, 13, format, random);
    // Both 16-bit formats share the name written16.bmp. Each file is decoded before the next one
    // overwrites it.
    const fs::path path = scratch.Path() / ("written" + std::to_string(BitsPerPixel(format)) + ".bmp");
    WriteBytes(path, Written(dib));
    const std::vector<uint8_t> theirs = DecodeWithImageMagick(path, 54, 13, scratch);
    // ImageMagick scales 5- and 6-bit channels its own way, one level off at most.
    EXPECT_EQ(CompareRgba(RenderRgba(dib), theirs, 54, {sixteen ? 1 : 0, false, false}), "");
  }
}

// Large enough that the rows go out in several pieces.
TEST(BmpWrite, LargePictureReadsBackUnchanged) {
  std::mt19937 random(3);
  // 1501 pixels at 3 bytes make 4503 bytes, padded to 4504 per row, about 4.5 MB in all.
  const Dib dib = RandomDib(1501, 1001, DibFormat::Bgr24, random);
  const std::vector<uint8_t> file = Written(dib);
  ExpectSameDib(ReadBmp(file.data(), file.size()), dib);
}

TEST(BmpWrite, EveryGoodSuiteFileSurvivesARoundTrip) {
  // Each file in the suite's "g" folder is read, written and read again. The second read must
  // equal the first, not the original file's bytes.
  for (const auto& entry : fs::directory_iterator(BmpSuiteDir() / "g")) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<uint8_t> original = ReadBytes(entry.path());
    const Dib dib = ReadBmp(original.data(), original.size());
    const std::vector<uint8_t> file = Written(dib);
    ExpectSameDib(ReadBmp(file.data(), file.size()), dib);
  }
}

TEST(BmpWrite, EmptyDibIsRefused) {
  TMemoryStream stream;
  EXPECT_THROW(WriteBmp(Dib{}, stream), EInvalidGraphic);
  // Nothing reaches the stream, so the refusal comes before any byte is written.
  EXPECT_EQ(stream.Size(), 0);
}

}  // namespace
}  // namespace velto::test
