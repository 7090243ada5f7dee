// Frame bitmaps and masks as they are built from a frame's pixels: plain, large and dithered.

#include <gtest/gtest.h>

#include "gif/GIFSubImage.h"
#include "gif/color/FixedPalettes.h"
#include "gif/render/FrameBuilders.h"
#include "unit/gif/render/RenderFixture.h"

namespace velto::test {
namespace {

// A 54 x 13 frame (not square, odd width: a transposed index shows) of varied indices.
NewFrame VariedFrame(int width, int height, int colors) {
  NewFrame f;
  f.width = width;
  f.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) f.pixels.push_back(static_cast<uint8_t>((7 * x + 3 * y) % colors));
  return f;
}

TEST(PlainFrameBitmap, KeepsTheIndicesAndTheFramesColourTablePaddedWithBlack) {
  auto image = MakeImage(54, 13, {kRed, kGreen, kBlue, kNavy, kYellow});
  TGIFSubImage& frame = AddFrame(*image, VariedFrame(54, 13, 5));
  TBitmap* bitmap = frame.FrameBitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->PixelFormat(), pf8bit);
  EXPECT_EQ(bitmap->Width(), 54);
  EXPECT_EQ(bitmap->Height(), 13);
  EXPECT_EQ(IndicesOf(*bitmap), VariedFrame(54, 13, 5).pixels);
  const std::vector<RGBQuad>& table = bitmap->ColorTable();
  ASSERT_EQ(table.size(), 256u);
  // RGBQuad stores blue, green, red and reserved, so kRed shows as {0, 0, 255, 0} and kYellow as
  // {0, 255, 255, 0}.
  EXPECT_EQ(table[0], (RGBQuad{0, 0, 255, 0}));
  EXPECT_EQ(table[4], (RGBQuad{0, 255, 255, 0}));
  // Entries 5 to 255 are not used by the frame and are filled with black.
  EXPECT_EQ(table[5], (RGBQuad{0, 0, 0, 0}));
  EXPECT_EQ(table[255], (RGBQuad{0, 0, 0, 0}));
  EXPECT_EQ(frame.FrameBitmap(), bitmap) << "built once, then cached";
}

TEST(PlainFrameBitmap, AFrameOfMoreThan500000PixelsGivesTheSameResult) {
  // 1000 × 501 = 501000 pixels, which is above the 500000 limit the test name gives.
  auto image = MakeImage(1000, 501, {kRed, kGreen, kBlue});
  TGIFSubImage& frame = AddFrame(*image, VariedFrame(1000, 501, 3));
  TBitmap* bitmap = frame.FrameBitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->PixelFormat(), pf8bit) << "the one-bit format chosen first is replaced by the load";
  EXPECT_EQ(IndicesOf(*bitmap), VariedFrame(1000, 501, 3).pixels);
  // kBlue is the third colour and appears in blue-first order.
  EXPECT_EQ(bitmap->ColorTable()[2], (RGBQuad{255, 0, 0, 0}));
}

TEST(PlainFrameBitmap, AnEmptyFrameHasNone) {
  auto image = MakeImage(4, 4, {kRed});
  TGIFSubImage& frame = AddFrame(*image, NewFrame{});
  EXPECT_EQ(frame.FrameBitmap(), nullptr);
  TBitmap target;
  // Assigning a frame with no bitmap leaves the target empty.
  target.Assign(&frame);
  EXPECT_TRUE(target.Empty());
}

TEST(PlainFrameBitmap, ReportsItsProgressAsDrawing) {
  auto image = MakeImage(8, 70, {kRed, kGreen});
  TGIFSubImage& frame = AddFrame(*image, VariedFrame(8, 70, 2));
  std::vector<std::pair<TProgressStage, int>> steps;
  image->OnProgress = [&](TPersistent* sender, TProgressStage stage, uint8_t percent, bool, const TRect&,
                          const std::string& message) {
    // The image owns the handler, but the sender is the frame.
    EXPECT_EQ(sender, &frame);
    EXPECT_EQ(message, "正在绘制...");
    steps.emplace_back(stage, percent);
  };
  frame.FrameBitmap();
  const std::vector<std::pair<TProgressStage, int>> expected = {
      {TProgressStage::psStarting, 0},  {TProgressStage::psRunning, 0}, {TProgressStage::psRunning, 46},
      {TProgressStage::psRunning, 91}, {TProgressStage::psEnding, 100}};
  EXPECT_EQ(steps, expected);
}

// 20 pixels per row cross the 16-bit boundary of the mask rows.
NewFrame TransparentFrame() {
  NewFrame f;
  f.width = 20;
  f.height = 3;
  f.pixels.assign(60, 1);
  f.pixels[0] = 2;                // top-left
  // Index 27 is x = 7 in row 1.
  f.pixels[20 + 7] = 2;           // last bit of the first byte
  f.pixels[20 + 16] = 2;          // first pixel after the first 16
  f.pixels[40 + 19] = 2;          // bottom-right
  f.transparent = 2;
  return f;
}

TEST(FrameMask, HasABitForEveryTransparentPixel) {
  auto image = MakeImage(20, 3, {kRed, kGreen, kBlue});
  TGIFSubImage& frame = AddFrame(*image, TransparentFrame());
  // The mask waits to be built until MaskAvailable is called, and then it is no longer pending.
  EXPECT_TRUE(frame.MaskPending());
  ASSERT_TRUE(frame.MaskAvailable());
  EXPECT_FALSE(frame.MaskPending());
  const TBitmap& mask = *frame.FrameMask();
  EXPECT_EQ(mask.PixelFormat(), pf1bit);
  ASSERT_EQ(mask.Width(), 20);
  ASSERT_EQ(mask.Height(), 3);
  const NewFrame f = TransparentFrame();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 20; ++x) {
      // Mask rows store pixel x at byte x >> 3, with the most significant bit first.
      const bool bit = (mask.ScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1;
      EXPECT_EQ(bit, f.pixels[y * 20 + x] == 2) << "pixel " << x << "," << y;
    }
}

TEST(FrameMask, NoneWhenNoPixelUsesTheTransparentIndex) {
  auto image = MakeImage(4, 2, {kRed, kGreen, kBlue, kNavy});
  NewFrame f;
  f.width = 4;
  f.height = 2;
  f.pixels = {0, 1, 2, 0, 1, 2, 0, 1};
  f.transparent = 3;
  TGIFSubImage& frame = AddFrame(*image, f);
  EXPECT_TRUE(frame.HasTransparency());
  // Index 3 is never used, so no mask is built even though the frame declares a transparent index.
  EXPECT_FALSE(frame.MaskAvailable());
  EXPECT_EQ(frame.FrameMask(), nullptr);
  EXPECT_NE(frame.FrameBitmap(), nullptr);
}

TEST(FrameMask, GoesWithANewSizeAndIsBuiltAgain) {
  auto image = MakeImage(20, 3, {kRed, kGreen, kBlue});
  TGIFSubImage& frame = AddFrame(*image, TransparentFrame());
  ASSERT_TRUE(frame.MaskAvailable());
  frame.SetWidth(10);  // a new, zero-filled buffer: index 0 everywhere, nothing transparent
  EXPECT_EQ(frame.FrameMask(), nullptr);
  EXPECT_TRUE(frame.MaskPending());
  // A single transparent pixel is enough for a 10-wide mask to be built again.
  frame.PixelBuffer()[3] = 2;
  ASSERT_TRUE(frame.MaskAvailable());
  EXPECT_EQ(frame.FrameMask()->Width(), 10);
}

// With DitherWhenPainting the cube palette serves every frame.
class DitheredFrameBitmap : public ::testing::Test {
 protected:
  std::unique_ptr<TGIFImage> image = MakeImage(8, 2, {RGB(25, 25, 25), kRed});
  void SetUp() override { image->PaintFlags = paintDither; }
};

TEST_F(DitheredFrameBitmap, SpreadsTheErrorOverTheCubeFloydSteinbergStyle) {
  ASSERT_TRUE(image->DitherWhenPainting());
  TGIFSubImage& frame = AddFlatFrame(*image, 0);
  TBitmap* bitmap = frame.FrameBitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->PixelFormat(), pf8bit);
  const Bytes indices = IndicesOf(*bitmap);
  // The first row's adjusted values stay below the cube's first step at 48.
  EXPECT_EQ(Bytes(indices.begin(), indices.begin() + 8), Bytes(8, 0));
  // The second row runs from the right: adjusted 42, 68 and 57 for its first three pixels.
  EXPECT_EQ(indices[8 + 7], 0);
  EXPECT_EQ(indices[8 + 6], 43);
  EXPECT_EQ(indices[8 + 5], 43);
  const std::vector<RGBQuad>& table = bitmap->ColorTable();
  ASSERT_EQ(table.size(), 256u);
  // The cube index is 36r + 6g + b in steps of 51. Levels 1, 1, 1 give 43, and levels 5, 5, 5 give
  // 215.
  EXPECT_EQ(table[43], (RGBQuad{51, 51, 51, 0}));
  EXPECT_EQ(table[215], (RGBQuad{255, 255, 255, 0}));
  EXPECT_EQ(table[216], (RGBQuad{0, 0, 0, 0}));
}

TEST_F(DitheredFrameBitmap, AssigningTheImageGivesCubeColoursInsteadOfItsOwn) {
  AddFlatFrame(*image, 0);
  TBitmap target;
  target.Assign(image.get());
  // Row 1's pixel at x = 6 is cube index 43, so it comes out as 51, 51, 51.
  EXPECT_EQ(target.Pixel(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(target.Pixel(6, 1), RGB(51, 51, 51));
}

TEST_F(DitheredFrameBitmap, TransparentPixelsCarryTheFillIndexAndTheirMaskBit) {
  NewFrame f;
  f.width = 8;
  f.height = 2;
  f.pixels.assign(16, 0);
  f.pixels[3] = 1;
  f.pixels[8 + 2] = 1;
  f.transparent = 1;  // red: round(36 x 255 / 51) + 0 + 0 + 1
  TGIFSubImage& frame = AddFrame(*image, f);
  const Bytes indices = IndicesOf(*frame.FrameBitmap());
  // Dithered, the red pixels would have become the cube's red, 180.
  EXPECT_EQ(indices[3], 181);
  EXPECT_EQ(indices[8 + 2], 181);
  ASSERT_NE(frame.FrameMask(), nullptr);
  // Pixel 3 sets bit 7 − 3 = 4, which is 0x10, and pixel 2 in row 1 sets 0x20.
  EXPECT_EQ(frame.FrameMask()->ScanLine(0)[0], 0x10);
  EXPECT_EQ(frame.FrameMask()->ScanLine(1)[0], 0x20);
}

TEST(DitheredFillIndex, FollowsTheRoundedCubeFormula) {
  struct Case {
    uint8_t r, g, b;
    int index;
  } cases[] = {{0, 0, 0, 1},   {255, 255, 255, 216}, {255, 0, 0, 181}, {18, 0, 0, 14}, {16, 0, 0, 12},
               {0, 13, 0, 3},  {0, 12, 0, 2},        {0, 0, 50, 1},    {0, 0, 51, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
    EXPECT_EQ(DitheredFillIndex(c.r, c.g, c.b), c.index);
  }
}

}  // namespace
}  // namespace velto::test
