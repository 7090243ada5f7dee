// The reader converts its bitmap in place and hands out the bitmap's own rows.

#include <gtest/gtest.h>

#include "gif/dib/DIBReader.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "unit/gif/dib/ExpectFailure.h"

namespace velto::test {
namespace {

TEST(DIBReader, ConvertsTheBitmapAtConstruction) {
  struct Case {
    TPixelFormat from, to;
  } cases[] = {{pfDevice, pf24bit}, {pf32bit, pf24bit}, {pf24bit, pf8bit}, {pf8bit, pf24bit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
    TBitmap bitmap;
    bitmap.SetPixelFormat(c.from);
    bitmap.SetSize(7, 3);
    // The pixel set before the reader exists must survive the conversion, while the untouched one
    // reads white.
    bitmap.SetPixel(6, 2, RGB(0, 0, 0));
    // Construction converts the caller's bitmap itself to the requested format, and the reader
    // keeps that same object.
    TDIBReader reader(bitmap, c.to);
    EXPECT_EQ(bitmap.PixelFormat(), c.to);
    EXPECT_EQ(reader.PixelFormat(), c.to);
    EXPECT_EQ(&reader.Bitmap(), &bitmap);
    EXPECT_EQ(bitmap.Pixel(6, 2), RGB(0, 0, 0));
    EXPECT_EQ(bitmap.Pixel(0, 0), RGB(255, 255, 255));
  }
}

TEST(DIBReader, RowsAreTheBitmapsScanLinesTopFirst) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(5, 4);
  bitmap.SetPixel(2, 3, RGB(1, 2, 3));
  TDIBReader reader(bitmap, pf24bit);
  // RowAt(y) hands out the same pointer as ScanLine(y), with row 0 at the top.
  for (int y = 0; y < 4; ++y) EXPECT_EQ(reader.RowAt(y), bitmap.ScanLine(y));
  const uint8_t* row = reader.RowAt(3);
  // In 24-bit rows each pixel takes three bytes in blue, green, red order, so pixel 2 starts at
  // byte 6 and its red is byte 8.
  EXPECT_EQ(row[6], 3);  // blue first
  EXPECT_EQ(row[8], 1);
  // Rows outside 0 to 3 fail in either direction with the same message.
  ExpectFailure<EInvalidGraphicOperation>([&] { reader.RowAt(4); }, msg::kScanLineRange);
  ExpectFailure<EInvalidGraphicOperation>([&] { reader.RowAt(-1); }, msg::kScanLineRange);
}

}  // namespace
}  // namespace velto::test
