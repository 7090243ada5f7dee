// The frame composer against the painter: after every frame, the composer's picture is the one
// the painter shows over a canvas of a colour that no frame uses, and exactly where that colour
// shows through, the composer counts the pixel as uncovered.

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

#include "gif/GIFImage.h"
#include "gif/render/FrameComposer.h"
#include "gif/render/GIFPainter.h"
#include "unit/gif/render/RenderFixture.h"

namespace velto::test {
namespace {

constexpr TColor kKey = RGB(1, 2, 3);  // in no frame's colours

// What the unthreaded painter shows after each frame, painted straight onto a key-coloured
// canvas, one round, transparent frames masked.
std::vector<Grid> PainterSteps(TGIFImage& image) {
  std::vector<Grid> steps;
  auto canvas = FilledBitmap(image.Width(), image.Height(), kKey);
  image.PaintFlags = paintAnimated | paintDirect | paintTransparent;
  image.AnimationSpeedPercent = 1000;
  image.OnFramePainted = [&](TGIFPainter&) { steps.push_back(PixelsOf(*canvas)); };
  canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), image);
  return steps;
}

// The composer's picture after each frame, uncovered pixels in the key colour.
std::vector<Grid> ComposerSteps(TGIFImage& image) {
  std::vector<Grid> steps;
  TFrameComposer composer(image);
  for (int i = 0; i < image.Frames().ItemCount(); ++i) {
    composer.ComposeNext();
    Grid grid = PixelsOf(composer.Picture());
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        if (composer.Coverage().Row(y)[x] == kUncovered) grid[y][x] = kKey;
        else EXPECT_EQ(composer.Coverage().Row(y)[x], kCovered);
    steps.push_back(grid);
  }
  return steps;
}

NewFrame Frame(int left, int top, int width, int height, Bytes pixels, int disposal = 0, int transparent = -1) {
  NewFrame f;
  f.left = left;
  f.top = top;
  f.width = width;
  f.height = height;
  f.pixels = std::move(pixels);
  f.disposal = disposal;
  f.transparent = transparent;
  f.delay = 3;
  return f;
}

struct Animation {
  const char* name;
  std::vector<NewFrame> frames;
  int screenWidth = 5;  // after the frames: a frame may reach beyond the screen
};

void PrintTo(const Animation& a, std::ostream* os) { *os << a.name; }

class ComposerAgainstPainter : public ::testing::TestWithParam<Animation> {};

TEST_P(ComposerAgainstPainter, ShowsWhatThePainterShowsAfterEveryFrame) {
  const Animation& a = GetParam();
  // Colours 0 red, 1 green, 2 blue, 3 yellow; a 5 x 4 screen.
  auto image = MakeImage(5, 4, {kRed, kGreen, kBlue, kYellow});
  for (const NewFrame& f : a.frames) AddFrame(*image, f);
  image->ScreenHeader().ScreenRecord.LogicalWidth = static_cast<uint16_t>(a.screenWidth);
  image->ScreenHeader().ScreenRecord.LogicalHeight = 4;
  const std::vector<Grid> painted = PainterSteps(*image);
  const std::vector<Grid> composed = ComposerSteps(*image);
  ASSERT_EQ(painted.size(), a.frames.size());
  ASSERT_EQ(composed.size(), a.frames.size());
  for (size_t i = 0; i < painted.size(); ++i)
    EXPECT_EQ(composed[i], painted[i]) << "after frame " << i << "\ncomposer\n"
                                       << Show(composed[i]) << "painter\n"
                                       << Show(painted[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Disposals, ComposerAgainstPainter,
    ::testing::Values(
        Animation{"KeptFramesWithATransparentHole",
                  {Frame(0, 0, 5, 4, Bytes(20, 0), 1), Frame(1, 1, 2, 2, {1, 3, 1, 1}, 1, 3),
                   Frame(3, 2, 2, 2, {2, 2, 2, 2}, 0)}},
        Animation{"BackgroundUncoversTheFramesArea",
                  {Frame(0, 0, 3, 2, Bytes(6, 0), 2), Frame(2, 1, 3, 3, Bytes(9, 1), 0),
                   Frame(0, 0, 5, 4, Bytes(20, 3), 2, 3), Frame(1, 1, 1, 1, {2}, 0)}},
        Animation{"RestorePreviousGoesBack",
                  {Frame(0, 0, 5, 4, Bytes(20, 0), 1), Frame(0, 0, 2, 2, {2, 2, 3, 2}, 3, 3),
                   Frame(4, 3, 1, 1, {1}, 2), Frame(1, 1, 2, 1, {3, 3}, 3), Frame(0, 3, 5, 1, Bytes(5, 1), 0)}},
        Animation{"TransparentBorderAndAFrameBeyondTheScreen",
                  {Frame(1, 1, 3, 2, {3, 0, 3, 0, 0, 3}, 2, 3), Frame(3, 2, 4, 3, Bytes(12, 2), 3),
                   Frame(0, 0, 2, 4, {1, 1, 3, 1, 1, 3, 1, 1}, 1, 3)}},
        Animation{"FramesRightOfTheScreenClearedAndRestored",
                  {Frame(0, 0, 5, 4, Bytes(20, 0), 1), Frame(7, 1, 2, 2, Bytes(4, 1), 2),
                   Frame(1, 1, 2, 2, Bytes(4, 2), 0), Frame(6, 0, 3, 3, Bytes(9, 3), 3),
                   Frame(0, 2, 5, 2, Bytes(10, 1), 2), Frame(5, 4, 1, 1, {2}, 3), Frame(0, 0, 1, 1, {3}, 0)},
                  5},
        Animation{"AnEmptyFrameBetween",
                  {Frame(0, 0, 2, 2, Bytes(4, 1), 2), Frame(0, 0, 0, 0, {}, 1), Frame(2, 2, 2, 2, Bytes(4, 2), 0)}}),
    [](const ::testing::TestParamInfo<Animation>& info) { return std::string(info.param.name); });

TEST(FrameComposer, KnowsWhenEveryPixelIsCovered) {
  auto image = MakeImage(3, 2, {kRed, kGreen});
  AddFrame(*image, Frame(0, 0, 2, 2, Bytes(4, 0), 0));
  AddFrame(*image, Frame(0, 0, 3, 2, {0, 1, 0, 1, 1, 1}, 2, 1));
  AddFrame(*image, Frame(0, 0, 3, 2, Bytes(6, 1), 0));
  AddFrame(*image, Frame(1, 0, 1, 1, {0}, 0));
  TFrameComposer composer(*image);
  std::vector<bool> covered;
  for (int i = 0; i < 4; ++i) {
    composer.ComposeNext();
    covered.push_back(composer.FullyCovered());
  }
  // The second frame covers the top right pixel but its transparent ones leave the bottom right
  // one uncovered; the third covers all after the second is cleared; the fourth paints on top.
  EXPECT_EQ(covered, (std::vector<bool>{false, false, true, true}));
  EXPECT_THROW(composer.ComposeNext(), std::logic_error);
}

}  // namespace
}  // namespace velto::test
