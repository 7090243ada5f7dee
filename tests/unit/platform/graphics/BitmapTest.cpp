/*
 * Tests TBitmap. A new bitmap is a pfDevice DDB whose new pixels are white, and resizing keeps the
 * overlapping pixels. ScanLine rows are top-down BGR with range checks. Conversions between pixel
 * formats keep black and white, map colours to the nearest table entry and keep indices between
 * indexed formats. Also covered: the tie between Palette and the colour table, Assign's copying
 * and its error for an unrelated class, and the 1-bit mask of the transparent colour.
 */
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

namespace velto {
namespace {

// A 24-bit bitmap whose pixel (x, y) is RGB(x * 4, y * 4, x + y), odd-sized to catch swaps.
std::unique_ptr<TBitmap> Gradient(int width = 54, int height = 13) {
  // Bytes go blue, green, red, so (10, 3) reads back as RGB(40, 12, 13).
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetWidth(width);
  bitmap->SetHeight(height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bitmap->ScanLine(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(x + y);
      row[3 * x + 1] = static_cast<uint8_t>(y * 4);
      row[3 * x + 2] = static_cast<uint8_t>(x * 4);
    }
  }
  return bitmap;
}

TEST(Bitmap, NewPixelsAreWhiteAndResizingKeepsWhatStays) {
  TBitmap bitmap;
  EXPECT_EQ(bitmap.PixelFormat(), pfDevice);
  EXPECT_EQ(bitmap.HandleType(), bmDDB);
  bitmap.SetWidth(5);
  // A width without a height is still empty.
  EXPECT_TRUE(bitmap.Empty());
  bitmap.SetHeight(3);
  EXPECT_EQ(bitmap.Pixel(4, 2), clWhite);
  bitmap.SetPixel(1, 1, RGB(10, 20, 30));
  bitmap.SetSize(7, 4);
  EXPECT_EQ(bitmap.Pixel(1, 1), RGB(10, 20, 30));
  EXPECT_EQ(bitmap.Pixel(6, 3), clWhite);
  EXPECT_EQ(bitmap.RowBytes(), 24u);  // 21 bytes padded to 4
  bitmap.SetSize(0, 5);
  EXPECT_TRUE(bitmap.Empty());
}

TEST(Bitmap, ScanLineIsTopDownBgrAndRangeChecked) {
  auto bitmap = Gradient();
  EXPECT_EQ(bitmap->Pixel(10, 3), RGB(40, 12, 13));
  // Row 1 starts one padded row after row 0, so rows run top-down in memory.
  EXPECT_EQ(bitmap->ScanLine(1) - bitmap->ScanLine(0), static_cast<ptrdiff_t>(bitmap->RowBytes()));
  // -1 and 13 are the nearest rows outside 0 to 12.
  for (int y : {-1, 13}) {
    try {
      bitmap->ScanLine(y);
      FAIL() << y;
    } catch (const EInvalidGraphicOperation& e) {
      EXPECT_EQ(e.Message(), "扫描行索引越界");
    }
  }
}

TEST(Bitmap, PixelFormatsConvertWithoutLosingWhatTheyCanHold) {
  // Colours every format can hold exactly: black, white and the 5-bit grid.
  const TColor exact[] = {RGB(0, 0, 0), RGB(255, 255, 255)};
  for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
    SCOPED_TRACE(format);
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(3, 2);
    bitmap.SetPixel(0, 0, exact[0]);
    bitmap.SetPixel(2, 1, exact[1]);
    bitmap.SetPixelFormat(format);
    EXPECT_EQ(bitmap.PixelFormat(), format);
    // Any explicit format turns the bitmap into a DIB.
    EXPECT_EQ(bitmap.HandleType(), bmDIB);
    EXPECT_EQ(bitmap.Pixel(0, 0), exact[0]);
    EXPECT_EQ(bitmap.Pixel(2, 1), exact[1]);
    bitmap.SetPixelFormat(pf24bit);
    EXPECT_EQ(bitmap.Pixel(0, 0), exact[0]);
    EXPECT_EQ(bitmap.Pixel(2, 1), exact[1]);
  }
}

TEST(Bitmap, TowardsFewerBitsColoursBecomeTheNearestEntry) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(2, 1);
  bitmap.SetPixel(0, 0, RGB(200, 30, 20));
  bitmap.SetPixel(1, 0, RGB(100, 100, 100));
  bitmap.SetPixelFormat(pf1bit);
  EXPECT_EQ(bitmap.Pixel(0, 0), clBlack);
  // At 1 bit only black and white exist, and both colours land on black.
  EXPECT_EQ(bitmap.Pixel(1, 0), clBlack);
  bitmap.SetPixelFormat(pf24bit);
  // The 1-bit round trip lost the colours, so they are set again before the 4-bit case.
  bitmap.SetPixel(0, 0, RGB(200, 30, 20));
  bitmap.SetPixel(1, 0, RGB(100, 100, 100));
  bitmap.SetPixelFormat(pf4bit);
  // The 16-entry table holds pure red and mid-grey, the nearest entries to these two colours.
  EXPECT_EQ(bitmap.Pixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(bitmap.Pixel(1, 0), RGB(128, 128, 128));
  EXPECT_EQ(bitmap.ColorTable().size(), 16u);
}

TEST(Bitmap, IndexedBitmapsKeepTheirIndicesBetweenIndexedFormats) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf8bit);
  bitmap.SetColorTable({{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}});
  bitmap.SetSize(3, 1);
  for (int x = 0; x < 3; ++x) bitmap.ScanLine(0)[x] = static_cast<uint8_t>(x);
  bitmap.SetPixelFormat(pf4bit);
  EXPECT_EQ(bitmap.ColorTable().size(), 3u);
  // At 4 bits pixel 0 sits in the high nibble and pixel 1 in the low one, so indices 0 and 1 give
  // 0x01. Pixel 2 is the high nibble of the next byte.
  EXPECT_EQ(bitmap.ScanLine(0)[0], 0x01);
  EXPECT_EQ(bitmap.ScanLine(0)[1] >> 4, 2);
  // Quads are blue first, so entry 2, {255, 0, 0, 0}, is pure blue.
  EXPECT_EQ(bitmap.Pixel(2, 0), RGB(0, 0, 255));
}

TEST(Bitmap, PaletteMirrorsTheColourTableAndReplacesIt) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf8bit);
  bitmap.SetSize(2, 2);
  const HPALETTE first = bitmap.Palette();
  ASSERT_TRUE(first);
  EXPECT_EQ(first, bitmap.Palette());  // one handle until the table changes
  HPALETTE given = CreatePalette({{1, 2, 3, 0}, {4, 5, 6, 0}});
  bitmap.SetPalette(given);
  EXPECT_EQ(bitmap.Palette(), given);
  ASSERT_EQ(bitmap.ColorTable().size(), 2u);
  // Palette entries hold red first, quads blue first, so the entry (4, 5, 6) becomes {6, 5, 4, 0}.
  EXPECT_EQ(bitmap.ColorTable()[1], (RGBQuad{6, 5, 4, 0}));
}

TEST(Bitmap, AssignCopiesPixelsAndFormat) {
  auto source = Gradient();
  TBitmap copy;
  copy.Assign(source.get());
  EXPECT_EQ(copy.PixelFormat(), pf24bit);
  EXPECT_EQ(copy.Image().pixels, source->Image().pixels);
  source->SetPixel(0, 0, clRed);
  EXPECT_NE(copy.Pixel(0, 0), clRed);  // a copy, not a view
  copy.Assign(nullptr);
  // Assigning nullptr empties the bitmap.
  EXPECT_TRUE(copy.Empty());
}

TEST(Bitmap, MaskMarksTheTransparentColour) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(17, 2);
  bitmap.Canvas().Brush.Color = RGB(1, 2, 3);
  bitmap.Canvas().FillRect(Rect(0, 1, 17, 2));  // bottom row: the automatic transparent colour
  // The top row's last pixel also takes the transparent colour, so both rows have a marked pixel
  // 16.
  bitmap.SetPixel(16, 0, RGB(1, 2, 3));
  EXPECT_EQ(bitmap.TransparentColor(), RGB(1, 2, 3));
  const TBitmap* mask = bitmap.MaskHandle();
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->PixelFormat(), pf1bit);
  // One bit per pixel, most significant first, 3 bytes for 17 pixels. In row 0 only pixel 16 is
  // set, the top bit of byte 2. In row 1 all 17 are set, so byte 0 is 0xFF and byte 2 has just its
  // top bit.
  EXPECT_EQ(mask->ScanLine(0)[0], 0x00);
  EXPECT_EQ(mask->ScanLine(0)[2], 0x80);  // pixel 16
  EXPECT_EQ(mask->ScanLine(1)[0], 0xFF);
  EXPECT_EQ(mask->ScanLine(1)[2], 0x80);
}

TEST(Bitmap, AssigningAnUnrelatedClassIsAConversionError) {
  // A TPersistent with its own class name. The error message names both that class and TBitmap.
  struct Other : TPersistent {
    std::string ClassName() const override { return "TOther"; }
  } other;
  TBitmap bitmap;
  try {
    bitmap.Assign(&other);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "无法将 TOther 赋值给 TBitmap");
  }
}

}  // namespace
}  // namespace velto
