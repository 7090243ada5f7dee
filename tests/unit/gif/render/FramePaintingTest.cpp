// Painting frames and the image onto canvases: placement, tiling, transparency, the composite
// picture and assignment to bitmaps.

#include <gtest/gtest.h>

#include "gif/GIFSubImage.h"
#include "gif/render/MaskedStretchBlt.h"
#include "platform/core/Exceptions.h"
#include "unit/gif/render/RenderFixture.h"

namespace velto::test {
namespace {

// A frame's rectangle (left, top, right, bottom) on a logical screen of the given size, the
// rectangle it is painted into, and the rectangle MapToTarget should give for it.
struct PlacementCase {
  TRect frame;  // left, top, right, bottom in the logical screen
  int screenWidth, screenHeight;
  TRect target;
  TRect expected;
};

TEST(MapToTarget, ScalesThePlacementWithTheTargetRoundingToNearest) {
  // Worked cases: a 200 x 160 target doubles a 100 x 80 screen, so 10,20,60,60 becomes
  // 20,40,120,120. A 50 x 40 target at 5,7 halves it: left 5+10/2=10, top 7+20/2=17, right
  // 5+60/2=35, bottom 7+60/2=37. The third case rounds to nearest, not down.
  const PlacementCase cases[] = {
      {Rect(10, 20, 60, 60), 100, 80, Rect(0, 0, 200, 160), Rect(20, 40, 120, 120)},
      {Rect(10, 20, 60, 60), 100, 80, Rect(5, 7, 55, 47), Rect(10, 17, 35, 37)},
      {Rect(1, 1, 2, 2), 3, 3, Rect(0, 0, 4, 4), Rect(1, 1, 3, 3)},  // 4/3 -> 1, 8/3 -> 3
      {Rect(0, 0, 3, 2), 3, 2, Rect(0, 0, 3, 2), Rect(0, 0, 3, 2)},
  };
  for (const PlacementCase& c : cases) {
    auto image = MakeImage(c.screenWidth, c.screenHeight, {kRed});
    NewFrame f;
    f.left = c.frame.left;
    f.top = c.frame.top;
    f.width = c.frame.Width();
    f.height = c.frame.Height();
    // Only the placement matters here, so the frame has no pixels.
    TGIFSubImage& frame = AddFrame(*image, f);
    EXPECT_EQ(frame.MapToTarget(c.target), c.expected)
        << "frame " << c.frame.left << "," << c.frame.top << " into " << c.target.right << "x" << c.target.bottom;
  }
}

TEST(PaintTo, PutsTheFrameWhereMapToTargetSays) {
  auto image = MakeImage(100, 80, {kRed});
  NewFrame f;
  f.left = 10;
  f.top = 20;
  f.width = 50;
  f.height = 40;
  f.pixels.assign(2000, 0);
  TGIFSubImage& frame = AddFrame(*image, f);
  auto canvas = FilledBitmap(200, 160, kNavy);
  // A 50 x 40 frame at 10,20 doubled lands on 20,40 to 120,120 with the right and bottom edges
  // exclusive. The checks probe each inner corner and the pixel just outside each edge. The first
  // false turns tiling off, as the next test shows with true.
  frame.PaintTo(canvas->Canvas(), Rect(0, 0, 200, 160), false, false);
  EXPECT_EQ(canvas->Pixel(20, 40), kRed);
  EXPECT_EQ(canvas->Pixel(119, 119), kRed);
  EXPECT_EQ(canvas->Pixel(19, 40), kNavy);
  EXPECT_EQ(canvas->Pixel(20, 39), kNavy);
  EXPECT_EQ(canvas->Pixel(120, 119), kNavy);
  EXPECT_EQ(canvas->Pixel(119, 120), kNavy);
}

TEST(PaintTo, TilesStartAtTheFramesOffsetAndStepByTheScreen) {
  // A 2 x 1 frame at (1, 0) of a 3 x 1 screen, tiled over 7 x 2: tiles at x = 1 and 4, rows 0 and 1.
  auto image = MakeImage(3, 1, {kRed, kGreen});
  NewFrame f;
  f.left = 1;
  f.width = 2;
  f.height = 1;
  f.pixels = {0, 1};
  TGIFSubImage& frame = AddFrame(*image, f);
  // The canvas is one column wider than the 7 x 2 target. Tiles start at the offset 1 and step by
  // the screen width 3, giving 1 and 4. The next tile at 7 is past the target, so columns 0, 3, 6
  // and 7 keep the navy.
  auto canvas = FilledBitmap(8, 2, kNavy);
  frame.PaintTo(canvas->Canvas(), Rect(0, 0, 7, 2), true, false);
  const std::vector<TColor> row = {kNavy, kRed, kGreen, kNavy, kRed, kGreen, kNavy, kNavy};
  EXPECT_GRID((Grid{row, row}), *canvas);
}

// A 3 x 2 frame whose middle column is transparent.
std::unique_ptr<TGIFImage> TransparentImage() {
  auto image = MakeImage(3, 2, {kRed, kGreen, kYellow});
  NewFrame f;
  f.width = 3;
  f.height = 2;
  // Index 2 (yellow) is the transparent index and fills the middle column of both rows.
  f.pixels = {0, 2, 1, 1, 2, 0};
  f.transparent = 2;
  AddFrame(*image, f);
  return image;
}

TEST(TransparentFrame, LeavesTheTargetUnderItsTransparentPixels) {
  auto image = TransparentImage();
  auto canvas = FilledBitmap(3, 2, kNavy);
  // The image's default PaintFlags are used. The test below shows they include paintTransparent,
  // since clearing it brings the yellow back.
  canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image);
  EXPECT_GRID((Grid{{kRed, kNavy, kGreen}, {kGreen, kNavy, kRed}}), *canvas);
}

TEST(TransparentFrame, StretchedItsTransparentAreasStretchToo) {
  auto image = TransparentImage();
  auto canvas = FilledBitmap(6, 2, kNavy);
  canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image);
  // Doubling the width turns each source column into two target columns, and the mask is stretched
  // along with the pixels.
  EXPECT_GRID((Grid{{kRed, kRed, kNavy, kNavy, kGreen, kGreen}, {kGreen, kGreen, kNavy, kNavy, kRed, kRed}}), *canvas);
}

TEST(TransparentFrame, WithoutPaintTransparentItIsOpaque) {
  auto image = TransparentImage();
  image->PaintFlags &= ~paintTransparent;
  auto canvas = FilledBitmap(3, 2, kNavy);
  canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image);
  EXPECT_GRID((Grid{{kRed, kYellow, kGreen}, {kGreen, kYellow, kRed}}), *canvas);
}

TEST(TransparentFrame, AssignedToABitmapShowsTheTransparentIndexsColour) {
  auto image = TransparentImage();
  TBitmap bitmap;
  // Assigning gives no mask, so the transparent index shows its palette colour, yellow.
  bitmap.Assign(image.get());
  EXPECT_GRID((Grid{{kRed, kYellow, kGreen}, {kGreen, kYellow, kRed}}), bitmap);
}

// Index 2 is declared transparent but no pixel uses it, so no navy shows through.
TEST(TransparentFrame, WithNoTransparentPixelIsPaintedOpaque) {
  auto image = MakeImage(2, 1, {kRed, kGreen, kYellow});
  NewFrame f;
  f.width = 2;
  f.height = 1;
  f.pixels = {0, 1};
  f.transparent = 2;
  AddFrame(*image, f);
  auto canvas = FilledBitmap(2, 1, kNavy);
  canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image);
  EXPECT_GRID((Grid{{kRed, kGreen}}), *canvas);
}

TEST(MaskedStretchBlt, KeepsTheTargetWhereTheMaskIsSet) {
  auto source = FilledBitmap(2, 2, kRed);
  source->SetPixel(1, 0, kGreen);
  TBitmap mask;
  mask.SetPixelFormat(pf1bit);
  mask.SetSize(2, 2);
  mask.ScanLine(0)[0] = 0x00;
  // The 1-bit mask holds one byte per row with the leftmost pixel in the top bit, so 0x80 marks
  // pixel 0 of row 1. Where a bit is set the target is kept. The 2 x 2 source stretches to 4 x 4,
  // making each pixel a 2 x 2 block.
  mask.ScanLine(1)[0] = 0x80;  // bottom-left transparent
  auto target = FilledBitmap(4, 4, kNavy);
  MaskedStretchBlt(target->Canvas(), Rect(0, 0, 4, 4), mask, *source, 2, 2);
  EXPECT_GRID((Grid{{kRed, kRed, kGreen, kGreen},
                    {kRed, kRed, kGreen, kGreen},
                    {kNavy, kNavy, kRed, kRed},
                    {kNavy, kNavy, kRed, kRed}}),
              *target);
}

TEST(Composite, AWholeScreenFrameIsCopiedWithItsPaletteAndIndices) {
  auto image = MakeImage(5, 3, {kRed, kGreen, kBlue});
  NewFrame f;
  f.width = 5;
  f.height = 3;
  f.pixels = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2};
  TGIFSubImage& frame = AddFrame(*image, f);
  // The composite is built on the first call, and the last check shows that a second call returns
  // the same bitmap.
  TBitmap* composite = image->ObtainComposite();
  ASSERT_NE(composite, nullptr);
  EXPECT_EQ(composite->PixelFormat(), pf8bit);
  EXPECT_EQ(IndicesOf(*composite), f.pixels);
  // The same indices and colour table show the composite stays 8-bit paletted instead of being
  // converted to colours.
  EXPECT_EQ(composite->ColorTable(), frame.FrameBitmap()->ColorTable());
  EXPECT_NE(composite, frame.FrameBitmap()) << "a copy, owned by the image";
  EXPECT_EQ(image->ObtainComposite(), composite) << "cached";
}

TEST(Composite, ASmallerFrameIsPaintedOverTheNewBitmapsOwnContent) {
  auto image = MakeImage(3, 2, {kRed, kGreen, kYellow});
  NewFrame f;
  f.left = 1;
  f.top = 1;
  f.width = 2;
  f.height = 1;
  f.pixels = {2, 1};
  f.transparent = 2;  // never applied to the composite
  AddFrame(*image, f);
  TBitmap* composite = image->ObtainComposite();
  ASSERT_NE(composite, nullptr);
  // The 2 x 1 frame at 1,1 leaves the top row and 0,1 in the new bitmap's white. Its index 2 is
  // painted yellow because no mask is used here.
  EXPECT_GRID((Grid{{kWhite, kWhite, kWhite}, {kWhite, kYellow, kGreen}}), *composite);
}

TEST(Composite, NoFramesNoComposite) {
  TGIFImage image;
  EXPECT_EQ(image.ObtainComposite(), nullptr);
  auto bitmap = FilledBitmap(2, 2, kNavy);
  bitmap->Canvas().StretchDraw(bitmap->Canvas().ClipRect(), image);
  EXPECT_GRID((Grid{{kNavy, kNavy}, {kNavy, kNavy}}), *bitmap);  // drawing nothing
}

TEST(Composite, ItsChangesAreTheImagesAndAnotherSizeDropsIt) {
  auto image = MakeImage(2, 1, {kRed, kGreen});
  AddFlatFrame(*image, 1);
  int changes = 0;
  image->OnChange = [&](TPersistent*) { ++changes; };
  TBitmap* composite = image->ObtainComposite();
  ASSERT_NE(composite, nullptr);
  // The count is taken after obtaining the composite, so only the later pixel change is measured
  // against it.
  const int afterObtain = changes;
  composite->SetPixel(0, 0, kRed);
  EXPECT_EQ(changes, afterObtain + 1);
  // CompositeBitmap reads the cache without building one. The resize from 2 to 3 has emptied that
  // cache.
  image->SetWidth(3);
  EXPECT_EQ(image->CompositeBitmap(), nullptr);
}

TEST(AssignTo, AnythingButABitmapIsRefused) {
  auto image = MakeImage(2, 1, {kRed});
  TGIFSubImage& frame = AddFlatFrame(*image, 0);
  // LocalColors is not a bitmap, and both the image and the frame refuse it.
  EXPECT_THROW(image->AssignTo(frame.LocalColors()), EConvertError);
  EXPECT_THROW(frame.AssignTo(frame.LocalColors()), EConvertError);
}

TEST(TileOrStretch, TilesAtTheLogicalScreenSizeFromTheRectsCorner) {
  auto image = MakeImage(2, 1, {kRed});
  AddFlatFrame(*image, 0);
  image->PaintFlags |= paintTiled;
  auto tile = FilledBitmap(2, 1, kGreen);
  tile->SetPixel(0, 0, kRed);
  auto canvas = FilledBitmap(6, 2, kNavy);
  // The logical screen is 2 x 1, so tiles start at the rect's corner x = 1 and again at 3. The
  // tile at 3 is drawn whole, so column 4 turns green even though the rect ends before it. Column
  // 5 stays navy.
  image->TileOrStretch(canvas->Canvas(), Rect(1, 0, 4, 2), *tile);
  const std::vector<TColor> row = {kNavy, kRed, kGreen, kRed, kGreen, kNavy};
  EXPECT_GRID((Grid{row, row}), *canvas);
  image->PaintFlags &= ~paintTiled;
  // Without paintTiled, the 2 x 1 tile stretches over 6 x 2, so each tile column becomes three
  // columns wide.
  image->TileOrStretch(canvas->Canvas(), Rect(0, 0, 6, 2), *tile);
  const std::vector<TColor> stretched = {kRed, kRed, kRed, kGreen, kGreen, kGreen};
  EXPECT_GRID((Grid{stretched, stretched}), *canvas);
}

}  // namespace
}  // namespace velto::test
