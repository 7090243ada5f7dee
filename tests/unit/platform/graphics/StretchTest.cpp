/*
 * Checks stretched drawing between bitmaps: TCanvas::StretchDraw, Draw, CopyRect and FillRect, and
 * the free StretchBlt with a mask. Most tests use the Coordinates picture, whose colours record
 * each pixel's own position, so a check can tell which source pixel landed where. The expected
 * values follow nearest-neighbour sampling at each target pixel's centre, with no blending. They
 * also cover clipping to the target bitmap, nearest-colour matching into a palette, and the
 * expansion of an indexed source.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/StretchBlt.h"

namespace velto {
namespace {

// Each pixel's red holds its column and green its row, so a sample shows where it came from.
std::unique_ptr<TBitmap> Coordinates(int width, int height) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap->SetPixel(x, y, RGB(x, y, 7));
  return bitmap;
}

TEST(StretchDraw, SameSizeCopiesExactly) {
  auto source = Coordinates(54, 13);
  TBitmap target;
  target.SetSize(54, 13);
  target.Canvas().StretchDraw(target.Canvas().ClipRect(), *source);
  // Rows are compared byte for byte over 54 * 3 bytes, the 24-bit source row without any padding.
  for (int y = 0; y < 13; ++y)
    EXPECT_EQ(0, std::memcmp(target.ScanLine(y), source->ScanLine(y), 54 * 3)) << y;
}

TEST(StretchDraw, NearestNeighbourRepeatsAndDropsWithoutBlending) {
  auto source = Coordinates(4, 3);
  TBitmap up;
  up.SetSize(8, 6);
  up.Canvas().StretchDraw(Rect(0, 0, 8, 6), *source);
  // Source column is (2x + 1) * 4 / 16, which is x / 2 here; e.g. target x = 5 gives 44 / 16 = 2,
  // and target y = 3 gives 21 / 12 = 1.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(up.Pixel(x, y), RGB(x / 2, y / 2, 7)) << x << "," << y;

  auto big = Coordinates(9, 9);
  TBitmap down;
  down.SetSize(3, 3);
  down.Canvas().StretchDraw(Rect(0, 0, 3, 3), *big);
  // Each target pixel takes the source pixel under its centre: columns 1, 4, 7.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(down.Pixel(x, y), RGB(3 * x + 1, 3 * y + 1, 7));
}

TEST(StretchDraw, OnlyTheTargetInsideTheBitmapIsWritten) {
  auto source = Coordinates(4, 4);
  TBitmap target;
  target.SetSize(4, 4);
  target.Canvas().StretchDraw(Rect(2, 2, 6, 6), *source);
  // The target starts white. Only pixels (2..3, 2..3) lie both in the rectangle and in the bitmap.
  // The rectangle is 4 x 4 like the source and is not shrunk to fit, so these pixels take the
  // source's top-left corner: (3, 3) gets source (1, 1).
  EXPECT_EQ(target.Pixel(1, 1), clWhite);
  EXPECT_EQ(target.Pixel(2, 2), RGB(0, 0, 7));
  EXPECT_EQ(target.Pixel(3, 3), RGB(1, 1, 7));
  target.Canvas().StretchDraw(Rect(9, 9, 20, 20), *source);  // wholly outside: nothing happens
  target.Canvas().StretchDraw(Rect(3, 3, 3, 9), *source);    // no area
  // Neither of the two draws above changed (3, 3).
  EXPECT_EQ(target.Pixel(3, 3), RGB(1, 1, 7));
}

TEST(StretchDraw, IntoAPalettedTargetTakesTheNearestColour) {
  auto source = Coordinates(2, 1);
  source->SetPixel(0, 0, RGB(250, 5, 5));
  source->SetPixel(1, 0, RGB(10, 10, 240));
  TBitmap target;
  target.SetPixelFormat(pf8bit);
  // Per the checks below, the reddish (250, 5, 5) pixel must map to entry 2 and the bluish (10,
  // 10, 240) one to entry 1, each the closest of the three table colours.
  target.SetColorTable({{0, 0, 0, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}});
  target.SetSize(2, 1);
  target.Canvas().StretchDraw(Rect(0, 0, 2, 1), *source);
  EXPECT_EQ(target.ScanLine(0)[0], 1);
  EXPECT_EQ(target.ScanLine(0)[1], 2);
}

TEST(StretchDraw, AnIndexedSourceDrawsItsColours) {
  TBitmap source;
  source.SetPixelFormat(pf1bit);
  source.SetSize(9, 1);
  source.ScanLine(0)[0] = 0x80;  // pixel 0 white, the rest black
  source.ScanLine(0)[1] = 0x80;  // pixel 8 white
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(9, 1);
  // Draw keeps the 9 x 1 size, so the checks see the 1-bit row read across its byte boundary,
  // pixel 8 coming from the top bit of the second byte.
  target.Canvas().Draw(0, 0, source);
  EXPECT_EQ(target.Pixel(0, 0), clWhite);
  EXPECT_EQ(target.Pixel(1, 0), clBlack);
  EXPECT_EQ(target.Pixel(8, 0), clWhite);
}

TEST(MaskedStretch, KeepsTheTargetWhereTheMaskIsSet) {
  auto source = Coordinates(2, 2);
  Dib mask;
  mask.Allocate(2, 2, DibFormat::Bits1);
  mask.Row(0)[0] = 0x40;  // source pixel (1, 0) is transparent
  TBitmap target;
  target.SetSize(4, 4);
  // Doubling 2 x 2 to 4 x 4 puts source pixel (1, 0) on target columns 2–3, rows 0–1. There the
  // set mask bit keeps the white target; everywhere else the source colour is copied, e.g. (3, 2)
  // takes source (1, 1).
  StretchBlt(target.Image(), Rect(0, 0, 4, 4), source->Image(), Rect(0, 0, 2, 2), &mask);
  EXPECT_EQ(target.Pixel(0, 0), RGB(0, 0, 7));
  EXPECT_EQ(target.Pixel(2, 0), clWhite);
  EXPECT_EQ(target.Pixel(3, 1), clWhite);
  EXPECT_EQ(target.Pixel(3, 2), RGB(1, 1, 7));
}

TEST(Canvas, CopyRectScalesARegionOfAnotherCanvas) {
  auto source = Coordinates(10, 10);
  TBitmap target;
  target.SetSize(2, 2);
  // The 4 x 4 region at (4, 4) is halved: target pixel 0 samples 4 + 0.5 * 2 = 5, and pixel 1
  // samples 4 + 1.5 * 2 = 7, hence colours (5, 5) and (7, 7).
  target.Canvas().CopyRect(Rect(0, 0, 2, 2), source->Canvas(), Rect(4, 4, 8, 8));
  EXPECT_EQ(target.Pixel(0, 0), RGB(5, 5, 7));
  EXPECT_EQ(target.Pixel(1, 1), RGB(7, 7, 7));
}

TEST(Canvas, FillRectPaintsTheBrushInsideTheClipRect) {
  TBitmap bitmap;
  bitmap.SetSize(3, 3);
  EXPECT_EQ(bitmap.Canvas().ClipRect(), Rect(0, 0, 3, 3));
  bitmap.Canvas().Brush.Color = clNavy;
  // The rectangle is cut to the 3 x 3 clip rect, leaving columns 0–1 of rows 1–2 painted; column 2
  // is past its right edge of 2 and row 0 above its top of 1.
  bitmap.Canvas().FillRect(Rect(-5, 1, 2, 99));
  EXPECT_EQ(bitmap.Pixel(0, 2), clNavy);
  EXPECT_EQ(bitmap.Pixel(2, 2), clWhite);
  EXPECT_EQ(bitmap.Pixel(0, 0), clWhite);
}

}  // namespace
}  // namespace velto
