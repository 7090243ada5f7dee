// The writer's picture byte by byte as the bitmap receives it, its row addressing and its errors.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gif/coding/GIFErrors.h"
#include "gif/dib/DIBWriter.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "unit/gif/dib/ExpectFailure.h"

namespace velto::test {
namespace {

// Keeps a copy of every stream the bitmap is loaded from, then loads it as usual.
class RecordingBitmap : public TBitmap {
 public:
  void LoadFromStream(TStream& stream) override {
    // The start is remembered and restored after copying the remaining bytes, so the base load
    // reads the same data the copy saw.
    const int64_t start = stream.Position();
    loads.push_back(ReadRemaining(stream));
    stream.SetPosition(start);
    TBitmap::LoadFromStream(stream);
  }
  // One byte vector per load, in call order.
  std::vector<std::vector<uint8_t>> loads;
};

uint32_t LE32(const std::vector<uint8_t>& b, size_t at) {
  // Reads little-endian. The top byte is widened to uint32_t before the 24-bit shift, so a value
  // of 128 or more does not shift into the sign bit of int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t LE16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// Three entries whose red, green and blue all differ, so the byte order of the written colour
// table shows.
HPALETTE ThreeColours() { return CreatePalette({{10, 20, 30, 0}, {40, 50, 60, 0}, {255, 128, 1, 0}}); }

// Row y of the 5 x 3 test picture: pixel x, component c.
uint8_t Sample(int x, int y, int c) { return static_cast<uint8_t>(100 + 30 * y + 3 * x + c); }

struct LayoutCase {
  TPixelFormat format;
  int bitsPerPixel;
  uint32_t infoSize;
  uint32_t colorsUsed, colorsImportant;
};

class DIBWriterLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DIBWriterLayout, HandsTheBitmapABmpFileImageFieldByField) {
  const LayoutCase c = GetParam();
  const int width = 5, height = 3;
  const int bytesPerPixel = c.bitsPerPixel / 8;
  const uint32_t rowSize = c.format == pf8bit ? 8 : 16;  // 5 and 15 bytes padded to 4
  RecordingBitmap bitmap;
  {
    // The writer lives in its own scope, so its destructor has run before the recorded loads are
    // inspected.
    TDIBWriter writer(bitmap, c.format, width, height, ThreeColours());
    EXPECT_EQ(writer.InfoBlock(), nullptr) << "no memory before the first row";
    for (int y = 0; y < height; ++y) {
      uint8_t* row = writer.RowAt(y);
      for (int x = 0; x < width; ++x)
        for (int k = 0; k < bytesPerPixel; ++k) row[x * bytesPerPixel + k] = Sample(x, y, k);
    }
    EXPECT_TRUE(bitmap.loads.empty()) << "the bitmap gets the picture only at Release";
    writer.Release();
    EXPECT_EQ(writer.InfoBlock(), nullptr);
  }
  ASSERT_EQ(bitmap.loads.size(), 1u);
  const std::vector<uint8_t>& file = bitmap.loads[0];
  const uint32_t pixelSize = rowSize * height;
  // The file is a 14-byte header, the info block, and height padded rows: 14 + 1064 + 3 * 8 = 1102
  // bytes at 8 bits, and 14 + 40 + 3 * 16 = 102 at 24 bits.
  ASSERT_EQ(file.size(), 14 + c.infoSize + pixelSize);

  // File header.
  EXPECT_EQ(LE16(file, 0), 0x4D42);
  EXPECT_EQ(LE32(file, 2), file.size());
  EXPECT_EQ(LE16(file, 6), 0);
  EXPECT_EQ(LE16(file, 8), 0);
  // The pixel data starts right after the headers and the colour table.
  EXPECT_EQ(LE32(file, 10), 14 + c.infoSize);
  // Info header.
  EXPECT_EQ(LE32(file, 14), 40u);
  EXPECT_EQ(LE32(file, 18), uint32_t(width));
  EXPECT_EQ(LE32(file, 22), uint32_t(height));
  EXPECT_EQ(LE16(file, 26), 1);
  EXPECT_EQ(LE16(file, 28), c.bitsPerPixel);
  EXPECT_EQ(LE32(file, 30), 0u) << "compression";
  EXPECT_EQ(LE32(file, 34), 0u) << "image size";
  EXPECT_EQ(LE32(file, 38), 0u);
  EXPECT_EQ(LE32(file, 42), 0u);
  // At 8 bits all 256 table slots are declared used, but only the palette's three are declared
  // important.
  EXPECT_EQ(LE32(file, 46), c.colorsUsed);
  EXPECT_EQ(LE32(file, 50), c.colorsImportant);
  // Colour table: the palette in blue, green, red, 0 order, then zero entries up to 256.
  if (c.format == pf8bit) {
    const uint8_t expected[3][4] = {{30, 20, 10, 0}, {60, 50, 40, 0}, {1, 128, 255, 0}};
    EXPECT_EQ(std::memcmp(&file[54], expected, sizeof expected), 0);
    for (size_t i = 54 + sizeof expected; i < 14 + c.infoSize; ++i) ASSERT_EQ(file[i], 0) << "byte " << i;
  }
  // Pixel rows bottom-up, padding zero.
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom-up: picture row y sits at stored row height - 1 - y, so at 8 bits row
    // 0 starts at byte 14 + 1064 + 2 * 8 = 1094.
    const size_t stored = 14 + c.infoSize + size_t(height - 1 - y) * rowSize;
    for (uint32_t i = 0; i < rowSize; ++i) {
      // Bytes whose pixel index reaches the width are padding; at 24 bits, byte 15 belongs to
      // pixel 5 and must be 0.
      const int x = i / bytesPerPixel, k = i % bytesPerPixel;
      const uint8_t want = x < width ? Sample(x, y, k) : 0;
      ASSERT_EQ(file[stored + i], want) << "row " << y << " byte " << i;
    }
  }
  // And the bitmap holds the picture the right way up.
  ASSERT_EQ(bitmap.PixelFormat(), c.format);
  ASSERT_EQ(bitmap.Width(), width);
  ASSERT_EQ(bitmap.Height(), height);
  // Only the first component of each pixel is checked against the loaded bitmap.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ASSERT_EQ(bitmap.ScanLine(y)[x * bytesPerPixel], Sample(x, y, 0));
}

// At 8 bits the info block is 40 header bytes plus 256 four-byte table entries, 1064 in all; at 24
// bits there is no table.
INSTANTIATE_TEST_SUITE_P(Formats, DIBWriterLayout,
                         ::testing::Values(LayoutCase{pf8bit, 8, 1064, 256, 3}, LayoutCase{pf24bit, 24, 40, 0, 0}));

TEST(DIBWriter, EightBitBitmapCarriesThePaletteThenBlackTo256Entries) {
  TBitmap bitmap;
  TDIBWriter writer(bitmap, pf8bit, 2, 1, ThreeColours());
  // Index 2 picks the palette's third colour, so the pixel must read back as RGB(255, 128, 1).
  writer.RowAt(0)[0] = 2;
  writer.Release();
  ASSERT_EQ(bitmap.ColorTable().size(), 256u);
  EXPECT_EQ(bitmap.ColorTable()[2], (RGBQuad{1, 128, 255, 0}));
  EXPECT_EQ(bitmap.ColorTable()[3], (RGBQuad{0, 0, 0, 0}));
  EXPECT_EQ(bitmap.ColorTable()[255], (RGBQuad{0, 0, 0, 0}));
  EXPECT_EQ(bitmap.Pixel(0, 0), RGB(255, 128, 1));
}

TEST(DIBWriter, PaletteBeyond256EntriesIsCut) {
  // 300 entries exceed the 256-slot table, so the colours-important field at offset 50 must be
  // clamped to 256.
  std::vector<TPaletteEntry> entries(300, TPaletteEntry{7, 7, 7, 0});
  RecordingBitmap bitmap;
  TDIBWriter writer(bitmap, pf8bit, 1, 1, CreatePalette(entries));
  // Requesting a row allocates the picture, so Release has something to load.
  writer.RowAt(0);
  writer.Release();
  EXPECT_EQ(LE32(bitmap.loads.at(0), 50), 256u);
}

TEST(DIBWriter, NegativeHeightStoresRowsTopDown) {
  TBitmap bitmap;
  // A negative height means top-down storage: row 0 is the start of the pixel block and row 1
  // follows one RowSize later. The bitmap still reports a positive height.
  TDIBWriter writer(bitmap, pf8bit, 3, -2, nullptr);
  uint8_t* first = writer.RowAt(0);
  EXPECT_EQ(first, writer.PixelBlock());
  EXPECT_EQ(writer.RowAt(1), first + writer.RowSize());
  first[0] = 9;
  writer.RowAt(1)[0] = 4;
  writer.Release();
  ASSERT_EQ(bitmap.Height(), 2);
  EXPECT_EQ(bitmap.ScanLine(0)[0], 9);
  EXPECT_EQ(bitmap.ScanLine(1)[0], 4);
}

TEST(DIBWriter, DestructionWithoutReleaseLeavesTheBitmapAlone) {
  RecordingBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(4, 4);
  {
    // A row is written but Release is never called, so the bitmap keeps its own 4 x 4 24-bit
    // picture.
    TDIBWriter writer(bitmap, pf8bit, 2, 2, nullptr);
    writer.RowAt(0)[0] = 1;
  }
  EXPECT_TRUE(bitmap.loads.empty());
  EXPECT_EQ(bitmap.Width(), 4);
  EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
}

TEST(DIBWriter, ReleaseBeforeAnyRowLoadsNothing) {
  RecordingBitmap bitmap;
  // No row was requested, so no picture memory exists and Release hands the bitmap nothing.
  TDIBWriter writer(bitmap, pf24bit, 2, 2, nullptr);
  writer.Release();
  EXPECT_TRUE(bitmap.loads.empty());
}

TEST(DIBWriter, ConstructionRefusesFormatsAndSizes) {
  TBitmap bitmap;
  struct Case {
    TPixelFormat format;
    int32_t width, height;
    const char* message;
  } cases[] = {
      {pf1bit, 4, 4, gifmsg::kUnsupportedPixelFormat},  {pf4bit, 4, 4, gifmsg::kUnsupportedPixelFormat},
      {pf32bit, 4, 4, gifmsg::kUnsupportedPixelFormat}, {pfDevice, 4, 4, gifmsg::kUnsupportedPixelFormat},
      {pf8bit, 0, 4, gifmsg::kInvalidImageSize},        {pf24bit, 4, 0, gifmsg::kInvalidImageSize},
      {pf8bit, -3, 4, gifmsg::kInvalidImageSize},
  };
  // Only pf8bit and pf24bit are accepted. A zero or negative width and a zero height are refused
  // at construction, while a negative height is allowed as top-down storage.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.format << " " << c.width << "x" << c.height);
    ExpectFailure<GIFException>([&] { TDIBWriter(bitmap, c.format, c.width, c.height, nullptr); }, c.message);
  }
}

TEST(DIBWriter, RowOutsideThePictureIsAScanLineRangeError) {
  TBitmap bitmap;
  for (int32_t height : {3, -3}) {
    TDIBWriter writer(bitmap, pf8bit, 2, height, nullptr);
    // For both row orders the valid rows are 0 to 2, whatever the height's sign, and row 2 must
    // still be reachable afterwards.
    for (int y : {-1, 3, 1000}) ExpectFailure<EInvalidGraphicOperation>([&] { writer.RowAt(y); }, msg::kScanLineRange);
    EXPECT_NE(writer.RowAt(2), nullptr);
  }
}

TEST(DIBWriter, RowAfterReleaseHasNoDib) {
  TBitmap bitmap;
  TDIBWriter writer(bitmap, pf8bit, 2, 2, nullptr);
  writer.RowAt(0);
  writer.Release();
  // Release gives up the picture, so a later row request reports the missing DIB.
  ExpectFailure<GIFException>([&] { writer.RowAt(0); }, gifmsg::kNoDib);
}

TEST(DIBWriter, PictureBeyondMemoryIsOutOfMemoryAndKeepsNothing) {
  TBitmap bitmap;
  // 100000 rows of 300000 bytes need 30,000,000,000 bytes. The first row request fails to allocate
  // and leaves no pixel block, and a second request reports the missing DIB rather than the
  // allocation failure.
  TDIBWriter writer(bitmap, pf24bit, 100000, 100000, nullptr);
  ExpectFailure<EOutOfMemory>([&] { writer.RowAt(0); }, gifmsg::kDibAllocationFailed);
  EXPECT_EQ(writer.PixelBlock(), nullptr);
  ExpectFailure<GIFException>([&] { writer.RowAt(0); }, gifmsg::kNoDib);
}

}  // namespace
}  // namespace velto::test
