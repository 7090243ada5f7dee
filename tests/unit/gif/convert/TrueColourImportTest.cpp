// True-colour pixels collected into a colour map (rdNone), transparency masks, and the failures
// of a bitmap import.

#include <gtest/gtest.h>

#include <map>

#include "ConvertTestSupport.h"
#include "gif/GIFControlExtension.h"
#include "gif/GIFImage.h"
#include "gif/coding/GIFErrors.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "unit/gif/dib/ExpectFailure.h"

namespace velto::test {
namespace {

// A different colour for each id below 512.
TColor Numbered(int id) {
  // Red is the id's low byte, green drops from 200 to 100 once the id reaches 256, and blue is the
  // low byte of seven times the id; for example id 44 gives RGB(44, 200, 52) and id 300 gives
  // RGB(44, 100, 52), so only green tells them apart.
  return RGB(static_cast<uint8_t>(id), static_cast<uint8_t>(200 - id / 256 * 100), static_cast<uint8_t>(id * 7));
}

TEST(CollectColors24, ColoursInOrderOfFirstAppearanceThroughRunsAndCycles) {
  // Row y repeats a cycle of y + 1 colours: runs, cycles that fit the ring of eight and longer
  // ones that do not; each row starts elsewhere in its cycle, so earlier colours come back.
  constexpr int kWidth = 54, kHeight = 13;
  // Row 0 holds ids 0 to 5 in runs of nine. Row y uses ids 2y to 3y, starting at 3y mod (y + 1) in
  // its cycle. From row 3 on, each row repeats ids the row above already used: row 2 uses 4 to 6,
  // and row 3 uses 6 to 9.
  auto id = [](int x, int y) { return y == 0 ? x / 9 : (x + 3 * y) % (y + 1) + 2 * y; };
  TBitmap source;
  FillBitmap(source, pf24bit, kWidth, kHeight, [&](int x, int y) { return Numbered(id(x, y)); });
  TGIFImage image;
  image.ReductionMethod = rdNone;
  image.Assign(&source);

  // emplace leaves an existing key alone, and its argument is the size before insertion, so each
  // id keeps the index of its first appearance in row-major order.
  std::map<int, int> order;  // colour id -> index by first appearance
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) order.emplace(id(x, y), static_cast<int>(order.size()));
  TGIFSubImage& frame = *image.Frames().ItemAt(0);
  // The local table must hold exactly one entry per distinct colour and none for repeats.
  ASSERT_EQ(frame.LocalColors().EntryCount(), static_cast<int>(order.size()));
  for (const auto& [colourId, index] : order) {
    const TColor c = Numbered(colourId);
    EXPECT_EQ(frame.LocalColors().Entry(index), (TGIFColor{GetRValue(c), GetGValue(c), GetBValue(c)})) << index;
  }
  // Each pixel's index must point at its colour's first-appearance entry.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(frame.PixelAt(x, y), order[id(x, y)]) << x << "," << y;
}

TEST(CollectColors24, TheTwoHundredFiftySeventhColourOverflows) {
  for (int colours : {256, 257}) {
    SCOPED_TRACE(colours);
    TBitmap source;
    // 16 x 17 is 272 pixels. Clamping the id at colours - 1 makes the last pixels repeat one
    // colour, so 256 gives exactly 256 distinct colours, while 257 makes pixel 256, at (0, 16),
    // the 257th.
    FillBitmap(source, pf24bit, 16, 17, [&](int x, int y) { return Numbered(std::min(y * 16 + x, colours - 1)); });
    TGIFImage image;
    image.ReductionMethod = rdNone;
    if (colours == 256) {
      image.Assign(&source);
      EXPECT_EQ(image.Frames().ItemAt(0)->LocalColors().EntryCount(), 256);
      continue;
    }
    ExpectFailure<GIFException>([&] { image.Assign(&source); }, gifmsg::kColorMapOverflow);
    EXPECT_EQ(image.Frames().ItemCount(), 0) << "the new frame is discarded";
  }
}

TEST(CollectColors24, NoReductionLeavesTheSourceFormatAlone) {
  TBitmap source;
  // Ids x + y run from 0 to 7 over the 5 x 4 picture, hence eight entries. The caller's 32-bit
  // bitmap must keep its format after the import.
  FillBitmap(source, pf32bit, 5, 4, [](int x, int y) { return Numbered(x + y); });
  TGIFImage image;
  image.ReductionMethod = rdNone;
  image.Assign(&source);
  EXPECT_EQ(source.PixelFormat(), pf32bit);
  EXPECT_EQ(image.Frames().ItemAt(0)->LocalColors().EntryCount(), 8);
}

constexpr TColor kKey = RGB(1, 2, 3);

TEST(MaskImport, TransparentPixelsGetTheAppendedBlackEntry) {
  // The key colour and a few others on the default road: the cube's 256 entries shrink to the
  // used ones, then black joins as the transparent entry.
  TBitmap source;
  // Every third diagonal carries the key, so 20 of the 60 pixels are masked: four in rows 0 and 3
  // and three in each other row.
  auto colour = [](int x, int y) { return (x + y) % 3 == 0 ? kKey : Scatter(x % 4, y); };
  FillBitmap(source, pf24bit, 10, 6, colour);
  source.SetTransparentColor(kKey);
  source.SetTransparent(true);
  TGIFImage image;
  // ReductionMethod keeps its default here, unlike the other tests in this group.
  image.Assign(&source);

  TGIFSubImage& frame = *image.Frames().ItemAt(0);
  ASSERT_TRUE(frame.HasTransparency());
  ASSERT_NE(frame.ControlBlock(), nullptr);
  EXPECT_EQ(frame.ExtensionBlocks().ItemCount(), 1);
  EXPECT_TRUE(frame.ControlBlock()->TransparentFlag());
  const int transparent = frame.ControlBlock()->TransparentEntry();
  const TGIFColorMap& colors = frame.LocalColors();
  // Black is appended last, so the transparent index is the final entry.
  EXPECT_EQ(transparent, colors.EntryCount() - 1);
  EXPECT_LT(colors.EntryCount(), 256);
  EXPECT_EQ(colors.Entry(transparent), (TGIFColor{0, 0, 0}));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      const TColor c = colour(x, y);
      if (c == kKey) {
        ASSERT_EQ(frame.PixelAt(x, y), transparent) << x << "," << y;
        continue;
      }
      ASSERT_NE(frame.PixelAt(x, y), transparent);
      // Each unmasked pixel's entry must equal the cube colour it reduces to. The cube index is
      // read as three base-six digits, each scaled by 51, so index 51 = 1 * 36 + 2 * 6 + 3 gives
      // RGB(51, 102, 153).
      const int cube = CubeIndex(c);
      const TGIFColor expected{uint8_t(cube / 36 * 51), uint8_t(cube / 6 % 6 * 51), uint8_t(cube % 6 * 51)};
      ASSERT_EQ(colors.Entry(frame.PixelAt(x, y)), expected) << x << "," << y;
    }
}

TEST(MaskImport, NoMaskedPixelLeavesNoTransparency) {
  TBitmap source;
  // Six distinct colours with ids 0, 40, ..., 200, none equal to the key, so the mask selects
  // nothing.
  FillBitmap(source, pf24bit, 6, 3, [](int x, int) { return Numbered(40 * x); });
  source.SetTransparentColor(kKey);
  source.SetTransparent(true);
  TGIFImage image;
  image.ReductionMethod = rdNone;
  image.Assign(&source);
  TGIFSubImage& frame = *image.Frames().ItemAt(0);
  EXPECT_FALSE(frame.HasTransparency());
  EXPECT_EQ(frame.ControlBlock(), nullptr);
  EXPECT_EQ(frame.ExtensionBlocks().ItemCount(), 0);
  EXPECT_EQ(frame.LocalColors().EntryCount(), 6) << "the black entry goes again";
}

TEST(MaskImport, FullColourMapGetsNoTransparency) {
  // 256 colours, all in use: the sort drops nothing, so there is no room for the transparent entry.
  TBitmap source;
  // Ids 0 to 255 fill the 16 x 16 picture, one distinct colour per pixel.
  FillBitmap(source, pf24bit, 16, 16, [](int x, int y) { return Numbered(y * 16 + x); });
  source.SetTransparent(true);  // the key is the bottom-left pixel's colour
  TGIFImage image;
  image.ReductionMethod = rdNone;
  image.Assign(&source);
  TGIFSubImage& frame = *image.Frames().ItemAt(0);
  EXPECT_EQ(frame.LocalColors().EntryCount(), 256);
  EXPECT_FALSE(frame.HasTransparency());
  EXPECT_EQ(frame.ControlBlock(), nullptr);
}

TEST(BitmapImport, EmptyBitmapGivesOneEmptyFrame) {
  TBitmap source;
  TGIFImage image;
  // A bitmap that was never sized still yields one frame, empty, and a zero-width image.
  image.Assign(&source);
  ASSERT_EQ(image.Frames().ItemCount(), 1);
  EXPECT_TRUE(image.Frames().ItemAt(0)->IsEmpty());
  EXPECT_EQ(image.Width(), 0);
}

TEST(BitmapImport, UnusableReductionFailsInTheRowReader) {
  // Each case breaks one input to the reduction: a method value of 10, a diffusion kind of 7, or
  // rdGiven with no palette supplied. All of them surface as the row reader's scan-line range
  // error and leave no frame behind.
  struct Case {
    const char* name;
    int method, diffusion;
  } cases[] = {{"method out of range", 10, dkNearest},
               {"diffusion out of range", rdWebCube, 7},
               {"given palette without one", rdGiven, dkNearest}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap source;
    FillBitmap(source, pf24bit, 4, 3, Scatter);
    TGIFImage image;
    image.ReductionMethod = static_cast<TReductionMethod>(c.method);
    image.DiffusionKind = static_cast<TDiffusionKind>(c.diffusion);
    ExpectFailure<EInvalidGraphicOperation>([&] { image.Assign(&source); }, msg::kScanLineRange);
    EXPECT_EQ(image.Frames().ItemCount(), 0);
  }
}

TEST(BitmapImport, FailureEndsTheProgressAtZero) {
  TBitmap source;
  // 272 distinct colours overflow the table at the 257th, so the import throws; the last progress
  // record must still report the end stage at 0 percent.
  FillBitmap(source, pf24bit, 16, 17, [](int x, int y) { return Numbered(y * 16 + x); });
  TGIFImage image;
  image.ReductionMethod = rdNone;
  ProgressLog log(image);
  EXPECT_THROW(image.Assign(&source), GIFException);
  ASSERT_FALSE(log.records.empty());
  EXPECT_EQ(log.records.back().stage, TProgressStage::psEnding);
  EXPECT_EQ(log.records.back().percent, 0);
}

TEST(BitmapImport, SidesBeyondAGIFFrameAreRefused) {
  TBitmap source;
  source.SetPixelFormat(pf8bit);
  // 65536 is one more than the 16-bit width field of a GIF frame can hold.
  source.SetSize(65536, 1);
  TGIFImage image;
  ExpectFailure<GIFException>([&] { image.Assign(&source); }, gifmsg::kInvalidImageSize);
  EXPECT_EQ(image.Frames().ItemCount(), 0);
}

}  // namespace
}  // namespace velto::test
