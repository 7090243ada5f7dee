// 1-, 4- and 8-bit bitmaps keep their indices and bring their colour tables.

#include <gtest/gtest.h>

#include "ConvertTestSupport.h"
#include "gif/GIFImage.h"

namespace velto::test {
namespace {

// Writes one index into a packed row. For 1 bit the leftmost pixel is the top bit: x = 10 goes to
// byte 1 with mask 0x20. For 4 bits an even x takes the high nibble and an odd x the low one. Any
// other format takes one byte per pixel.
void PutIndex(uint8_t* row, TPixelFormat format, int x, int index) {
  switch (format) {
    case pf1bit:
      row[x >> 3] = static_cast<uint8_t>((row[x >> 3] & ~(0x80 >> (x & 7))) | ((index & 1) << (7 - (x & 7))));
      break;
    case pf4bit:
      row[x >> 1] = static_cast<uint8_t>((x & 1) ? (row[x >> 1] & 0xF0) | index : (row[x >> 1] & 0x0F) | index << 4);
      break;
    default: row[x] = static_cast<uint8_t>(index);
  }
}

// Builds distinct entries in blue, green, red order: i = 2 gives blue 6, green 253, red 15. The
// reserved byte is 0.
std::vector<RGBQuad> Table(int entries) {
  std::vector<RGBQuad> table;
  for (int i = 0; i < entries; ++i) table.push_back({uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7 + 1), 0});
  return table;
}

struct IndexedCase {
  TPixelFormat format;
  int tableEntries;  // 0: the format's default table
  // The number of entries the frame's local colour map must end up with.
  int expectedEntries;
};

class IndexedImport : public ::testing::TestWithParam<IndexedCase> {};

TEST_P(IndexedImport, KeepsIndicesAndColourTable) {
  const IndexedCase c = GetParam();
  constexpr int kWidth = 21, kHeight = 5;  // odd widths leave partly used bytes at the row ends
  TBitmap source;
  source.SetPixelFormat(c.format);
  source.SetSize(kWidth, kHeight);
  if (c.tableEntries) source.SetColorTable(Table(c.tableEntries));
  // The table is read back from the bitmap, so the default-table case compares against whatever
  // table the format supplies.
  const std::vector<RGBQuad> table = source.ColorTable();
  // With 2 entries only indices 0 and 1 are used. With 256 entries only 0 to 10 are used: x = 4, y
  // = 1 gives (12 + 5) % 11 = 6.
  const int used = std::min<int>(table.size(), 11);  // fewer indices than entries in the 8-bit case
  auto index = [&](int x, int y) { return (x * 3 + y * 5) % used; };
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) PutIndex(source.ScanLine(y), c.format, x, index(x, y));

  TGIFImage image;
  image.Assign(&source);
  EXPECT_EQ(source.PixelFormat(), c.format) << "an indexed source is left as it is";
  ASSERT_EQ(image.Frames().ItemCount(), 1);
  TGIFSubImage& frame = *image.Frames().ItemAt(0);
  EXPECT_EQ(frame.PlacementRect(), Rect(0, 0, kWidth, kHeight));
  ASSERT_EQ(frame.LocalColors().EntryCount(), c.expectedEntries);
  for (int i = 0; i < c.expectedEntries; ++i)
    EXPECT_EQ(frame.LocalColors().Entry(i), (TGIFColor{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue})) << i;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(frame.PixelAt(x, y), index(x, y)) << x << "," << y;
  ASSERT_NE(frame.FrameBitmap(), nullptr);
  EXPECT_EQ(frame.FrameBitmap()->PixelFormat(), c.format) << "the frame bitmap is a copy of the source";
  EXPECT_NE(frame.FrameBitmap(), &source);
}

// The 12-entry 4-bit case shows that a short table keeps its length and is not padded to 16. The
// 8-bit case with 0 takes the full 256-entry default.
INSTANTIATE_TEST_SUITE_P(Formats, IndexedImport,
                         ::testing::Values(IndexedCase{pf1bit, 2, 2}, IndexedCase{pf4bit, 16, 16},
                                           IndexedCase{pf4bit, 12, 12}, IndexedCase{pf8bit, 40, 40},
                                           IndexedCase{pf8bit, 0, 256}));

TEST(IndexedImport, FrameWhosePaletteWasAskedForImportsAgain) {
  // The palette cached for the first picture must not take the new frame bitmap away while the
  // new colour table is read from it.
  TBitmap first;
  FillBitmap(first, pf24bit, 4, 3, Scatter);
  TGIFImage image;
  // With no reduction the first frame is built straight from the 24-bit bitmap.
  image.ReductionMethod = rdNone;
  image.Assign(&first);
  TGIFSubImage& frame = *image.Frames().ItemAt(0);
  // Asking for the handle is what caches a palette on the frame before the second import.
  ASSERT_NE(frame.FramePaletteHandle(), nullptr);

  TBitmap second;
  second.SetPixelFormat(pf8bit);
  second.SetSize(5, 2);
  second.SetColorTable(Table(3));
  // Only row 1 is written: x = 4 gives 4 % 3 = 1, which is the index checked below.
  for (int x = 0; x < 5; ++x) second.ScanLine(1)[x] = static_cast<uint8_t>(x % 3);
  // Assigning a bitmap to an existing frame replaces its contents in place.
  frame.Assign(&second);
  ASSERT_NE(frame.FrameBitmap(), nullptr);
  EXPECT_EQ(frame.LocalColors().EntryCount(), 3);
  EXPECT_EQ(frame.PixelAt(4, 1), 1);
}

}  // namespace
}  // namespace velto::test
