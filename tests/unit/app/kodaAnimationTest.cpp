// The GIF options. Keeping the animation: every frame is written again, over the rectangle its
// source frame can have changed, with its delay, disposal and transparency and the loop count,
// so that a decoder composing the output shows after each frame exactly the source's picture
// transformed as a whole. The adaptive palette: each frame's own colours, in every command.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BatchFixture.h"
#include "app/batch.h"
#include "app/workers/koda.h"
#include "app/workers/koda_support.h"
#include "app/workers/koda_transforms.h"
#include "app/messages.h"
#include "gif/GIFAppExtensions.h"
#include "gif/GIFControlExtension.h"
#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"
#include "gif/render/FrameComposer.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Canvas.h"
#include "rotate/FlipReverseRotateLibrary.h"
#include "support/TempDir.h"
#include "unit/gif/render/RenderFixture.h"

namespace velto {
namespace {

using test::AddFrame;
using test::MakeImage;
using test::NewFrame;

// A composed picture, pixel by pixel: the colour, or kNothing where it is uncovered.
using Scene = std::vector<TColor>;
constexpr TColor kNothing = -1;

// What a pixel of the output must show: its colour where it is covered at least half; where it is
// covered less, nothing, or its colour when a decoder showed it opaque already (a transparent
// pixel would leave an older picture there).
struct Expected {
  TColor colour;
  bool halfCovered;
};
using ExpectedScene = std::vector<Expected>;

// ---- The source: a 24 x 18 animation with a transparent border and every disposal method

constexpr int kWidth = 24, kHeight = 18;
constexpr uint8_t kClear = 3;  // the transparent index

std::unique_ptr<TGIFImage> SourceAnimation() {
  auto image = MakeImage(kWidth, kHeight, {RGB(200, 40, 120), RGB(20, 230, 90), RGB(125, 175, 25), RGB(9, 9, 9)});
  NewFrame first;  // a checker of colours 0 and 1 inside a 2-pixel transparent border, kept
  first.width = kWidth;
  first.height = kHeight;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool border = x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2;
      first.pixels.push_back(border ? kClear : static_cast<uint8_t>((x / 3 + y / 2) % 2));
    }
  first.transparent = kClear;
  first.disposal = 1;
  first.delay = 10;
  first.loop = 3;
  AddFrame(*image, first);
  const auto add = [&](int left, int top, int width, int height, uint8_t index, int disposal, int delay) {
    NewFrame f;
    f.left = left, f.top = top, f.width = width, f.height = height;
    for (int i = 0; i < width * height; ++i) f.pixels.push_back(i % 5 == 2 ? kClear : index);  // with holes
    f.transparent = kClear;
    f.disposal = disposal;
    f.delay = delay;
    AddFrame(*image, f);
  };
  add(4, 3, 8, 6, 2, 2, 20);     // cleared to nothing afterwards
  add(10, 8, 7, 6, 1, 3, 30);    // taken back afterwards
  add(0, 0, 5, 5, 2, 0, 40);     // over the border's corner
  add(15, 2, 9, 16, 0, 2, 50);   // down the right edge, cleared
  add(13, 10, 4, 3, 1, 1, 60);
  return image;
}

// ---- What a decoder shows

std::vector<Scene> ComposedScenes(TGIFImage& image) {
  std::vector<Scene> scenes;
  TFrameComposer composer(image);
  for (int i = 0; i < image.Frames().ItemCount(); ++i) {
    composer.ComposeNext();
    Scene scene;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        scene.push_back(composer.Coverage().Row(y)[x] == kCovered ? composer.Picture().Pixel(x, y) : kNothing);
    scenes.push_back(scene);
  }
  return scenes;
}

// ---- What it must show: the source's picture after each frame, transformed whole

enum class Work { Fast, Quality, TurnRight, TurnLeft, UpsideDown };

// The picture (colours multiplied by coverage) or its coverage, as a 24-bit bitmap transformed
// whole by the plain means of each command.
std::unique_ptr<TBitmap> Transformed(TBitmap& picture, Work work, int target) {
  switch (work) {
    case Work::TurnRight: return RotateBitmap(270, picture);
    case Work::TurnLeft: return RotateBitmap(90, picture);
    case Work::UpsideDown: return RotateBitmap(180, picture);
    default: break;
  }
  const ScaledDimensions size = ScaledSize(picture.Width(), picture.Height(), target);
  auto out = koda::NewBitmap(size);
  if (work == Work::Quality) koda::StretchWithFilter(picture, *out, koda::kLanczos3FilterIndex);
  else out->Canvas().StretchDraw(out->Canvas().ClipRect(), picture);
  return out;
}

uint8_t CubeLevel(int value) { return static_cast<uint8_t>((value + 3) / 51 * 51); }

// The composer's coverage as a grey 24-bit bitmap, for the plain means of each command.
std::unique_ptr<TBitmap> CoverageBitmap(const TFrameComposer& composer) {
  const Dib& values = composer.Coverage();
  auto coverage = std::make_unique<TBitmap>();
  coverage->SetPixelFormat(pf24bit);
  coverage->SetSize(values.width, values.height);
  for (int y = 0; y < values.height; ++y)
    for (int x = 0; x < values.width; ++x) {
      const uint8_t a = values.Row(y)[x];
      coverage->SetPixel(x, y, RGB(a, a, a));
    }
  return coverage;
}

std::vector<ExpectedScene> ExpectedScenes(TGIFImage& source, Work work, int target) {
  std::vector<ExpectedScene> scenes;
  TFrameComposer composer(source);
  for (int i = 0; i < source.Frames().ItemCount(); ++i) {
    composer.ComposeNext();
    const auto colours = Transformed(composer.Picture(), work, target);
    const auto covered = Transformed(*CoverageBitmap(composer), work, target);
    ExpectedScene scene;
    for (int y = 0; y < colours->Height(); ++y)
      for (int x = 0; x < colours->Width(); ++x) {
        const int a = GetRValue(covered->Pixel(x, y));
        const TColor c = colours->Pixel(x, y);
        // The colour divided by its coverage, in the cube.
        const auto level = [a](int v) {
          return CubeLevel(a == 255 ? v : std::min(255, (v * 255 + a / 2) / std::max(a, 1)));
        };
        scene.push_back({RGB(level(GetRValue(c)), level(GetGValue(c)), level(GetBValue(c))), 2 * a >= 255});
      }
    scenes.push_back(scene);
  }
  return scenes;
}

struct Case {
  const char* name;
  Work work;
  int target;  // for the resizes
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Runs the command on anim.gif of the folder and loads what it wrote.
std::unique_ptr<TGIFImage> RunCommand(const testing::TempDir& folder, Work work, int target) {
  const std::string in = folder.File("anim.gif");
  const GifOptions keep{true, false};
  switch (work) {
    case Work::Fast: ResizeGifFast(in, {std::to_string(target), 5, 89, "out-", keep}); break;
    case Work::Quality: ResizeGifQuality(in, {std::to_string(target), 5, 89, "out-", keep}); break;
    case Work::TurnRight: RotateImageFile(in, 0, 89, "out-", keep); break;
    case Work::TurnLeft: RotateImageFile(in, 1, 89, "out-", keep); break;
    case Work::UpsideDown: RotateImageFile(in, 2, 89, "out-", keep); break;
  }
  auto out = std::make_unique<TGIFImage>();
  out->LoadFromFile(folder.File("out-anim.gif"));
  return out;
}

class KeepAnimation : public ::testing::TestWithParam<Case> {
 protected:
  std::unique_ptr<TGIFImage> Run(TGIFImage& source) {
    source.SaveToFile(folder.File("anim.gif"));
    return RunCommand(folder, GetParam().work, GetParam().target);
  }
  testing::TempDir folder;
};

// Compares what a decoder shows after each frame of the output with what it must show.
void ExpectScenes(const std::vector<Scene>& shown, const std::vector<ExpectedScene>& expected) {
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "after frame " << i);
    size_t wrong = 0;
    for (size_t p = 0; p < shown[i].size(); ++p) {
      const Expected& e = expected[i][p];
      const bool shownBefore = i > 0 && shown[i - 1][p] != kNothing;
      wrong += e.halfCovered ? shown[i][p] != e.colour
                             : shown[i][p] != kNothing && !(shownBefore && shown[i][p] == e.colour);
    }
    EXPECT_EQ(wrong, 0u) << "of " << shown[i].size() << " pixels";
  }
}

TEST_P(KeepAnimation, EveryFrameShowsTheSourcesPictureTransformed) {
  const Case& c = GetParam();
  auto source = SourceAnimation();
  auto out = Run(*source);
  // The source as it was saved and read again, as the worker reads it.
  TGIFImage saved;
  saved.LoadFromFile(folder.File("anim.gif"));
  ExpectScenes(ComposedScenes(*out), ExpectedScenes(saved, c.work, c.target));
}

TEST_P(KeepAnimation, FramesKeepDelayDisposalAndTheLoopCount) {
  auto source = SourceAnimation();
  auto out = Run(*source);
  const std::vector<ExpectedScene> expected = ExpectedScenes(*source, GetParam().work, GetParam().target);
  ASSERT_EQ(out->Frames().ItemCount(), source->Frames().ItemCount());
  EXPECT_EQ(out->GlobalColors().EntryCount(), 0);
  for (int i = 0; i < out->Frames().ItemCount(); ++i) {
    SCOPED_TRACE(i);
    TGIFSubImage& frame = *out->Frames().ItemAt(i);
    const TGIFGraphicControlExtension& want = *source->Frames().ItemAt(i)->ControlBlock();
    ASSERT_NE(frame.ControlBlock(), nullptr);
    EXPECT_EQ(frame.ControlBlock()->FrameDelay(), want.FrameDelay());
    EXPECT_EQ(frame.ControlBlock()->DisposalMethod(), want.DisposalMethod());
    EXPECT_EQ(frame.LocalColors().EntryCount(), 256);
    // A transparent index where the frame's rectangle shows anything uncovered, and only there.
    bool uncovered = false;
    for (int y = frame.Top(); y < frame.Top() + frame.Height(); ++y)
      for (int x = frame.Left(); x < frame.Left() + frame.Width(); ++x)
        uncovered = uncovered || !expected[size_t(i)][size_t(y * out->Width() + x)].halfCovered;
    EXPECT_EQ(frame.ControlBlock()->TransparentFlag(), uncovered);
    int loops = 0;
    for (int j = 0; j < frame.ExtensionBlocks().ItemCount(); ++j)
      if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(frame.ExtensionBlocks().ItemAt(j))) {
        ++loops;
        EXPECT_EQ(loop->RepeatCount, 3);
      }
    EXPECT_EQ(loops, i == 0 ? 1 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, KeepAnimation,
                         ::testing::Values(Case{"FastSmaller", Work::Fast, 16},
                                           Case{"QualitySmaller", Work::Quality, 16},
                                           Case{"FastLarger", Work::Fast, 37}, Case{"QualityLarger", Work::Quality, 37},
                                           Case{"TurnRight", Work::TurnRight, 0}, Case{"TurnLeft", Work::TurnLeft, 0},
                                           Case{"UpsideDown", Work::UpsideDown, 0}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A random animation on a screen of 16 to 63 by 12 to 47 pixels: 2 to 7 frames anywhere on it or
// partly beyond it, of every disposal, their pixels in four colours with transparent holes.
std::unique_ptr<TGIFImage> RandomAnimation(std::mt19937& random) {
  const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int width = 16 + below(48), height = 12 + below(36);
  auto image = MakeImage(width, height, {RGB(200, 40, 120), RGB(20, 230, 90), RGB(125, 175, 25), RGB(9, 9, 9)});
  const int frames = 2 + below(6);
  for (int i = 0; i < frames; ++i) {
    NewFrame f;
    f.left = below(width), f.top = below(height);
    f.width = 1 + below(width), f.height = 1 + below(height);
    const int holes = below(3);  // none, some or many transparent pixels
    for (int p = 0; p < f.width * f.height; ++p)
      f.pixels.push_back(below(4) < holes ? kClear : static_cast<uint8_t>(below(3)));
    f.transparent = kClear;
    f.disposal = below(4);
    f.delay = 1 + below(50);
    AddFrame(*image, f);
  }
  image->ScreenHeader().ScreenRecord.LogicalWidth = static_cast<uint16_t>(width);
  image->ScreenHeader().ScreenRecord.LogicalHeight = static_cast<uint16_t>(height);
  return image;
}

TEST(KeepAnimationFrames, RandomAnimationsShowTheSourcesPictureTransformed) {
  // The resampler's ringing takes pixels next to opaque ones under half covered where nothing was
  // uncovered; a transparent pixel there would leave an older picture.
  testing::TempDir folder;
  std::mt19937 random(20261213);
  for (int i = 0; i < 40; ++i) {
    auto source = RandomAnimation(random);
    source->SaveToFile(folder.File("anim.gif"));
    TGIFImage saved;
    saved.LoadFromFile(folder.File("anim.gif"));
    const int target = 8 + static_cast<int>(random() % 90);
    for (const Work work : {Work::Quality, Work::Fast, Work::TurnRight}) {
      SCOPED_TRACE(::testing::Message() << "animation " << i << ", " << saved.Width() << " x " << saved.Height()
                                        << " to " << target << ", work " << static_cast<int>(work));
      ExpectScenes(ComposedScenes(*RunCommand(folder, work, target)), ExpectedScenes(saved, work, target));
    }
  }
}

TEST(KeepAnimationFrames, ARectangleIsTransformedAsTheWholePicture) {
  // Each frame is transformed over its own rectangle of the output only: there, colours and
  // coverage are the bytes of the whole picture transformed, for a rectangle small enough to be
  // worked on its own as for the whole output.
  std::mt19937 random(7);
  auto source = RandomAnimation(random);
  const ScaledDimensions size{source->Width(), source->Height()};
  const int target = std::max(size.width, size.height) * 3 / 2;
  const struct {
    Work work;
    std::unique_ptr<koda::PictureTransform> transform;
  } commands[] = {
      {Work::Fast, koda::ResizeTransform(size, ScaledSize(size.width, size.height, target), Grade::Fast)},
      {Work::Quality, koda::ResizeTransform(size, ScaledSize(size.width, size.height, target), Grade::Quality)},
      {Work::TurnRight, koda::TurnTransform(size, 270)},
      {Work::TurnLeft, koda::TurnTransform(size, 90)},
      {Work::UpsideDown, koda::TurnTransform(size, 180)},
  };
  for (const auto& command : commands) {
    TFrameComposer composer(*source);
    const ScaledDimensions out = command.transform->OutputSize();
    for (int i = 0; i < source->Frames().ItemCount(); ++i) {
      composer.ComposeNext();
      const auto colours = Transformed(composer.Picture(), command.work, target);
      const auto coverage = Transformed(*CoverageBitmap(composer), command.work, target);
      for (const TRect& area : {Rect(3, 2, 9, 7), Rect(0, 0, out.width, out.height)}) {
        SCOPED_TRACE(::testing::Message() << "work " << static_cast<int>(command.work) << ", frame " << i
                                          << ", area " << area.Width() << " x " << area.Height());
        const koda::CoveredPicture picture = command.transform->Apply(composer, area);
        size_t wrong = 0;
        for (int y = area.top; y < area.bottom; ++y)
          for (int x = area.left; x < area.right; ++x) {
            wrong += picture.colours->Pixel(x, y) != colours->Pixel(x, y);
            if (picture.coverage) wrong += picture.coverage->Row(y)[x] != GetRValue(coverage->Pixel(x, y));
          }
        EXPECT_EQ(wrong, 0u);
      }
    }
  }
}

TEST(KeepAnimationFrames, ARectangleCoversOnlyWhatItsFrameCanChange) {
  // A still background and a small frame moving over it, halved by the fast grade (output
  // pixel d takes source pixel 2d + 1): after the first, each frame is written over the
  // rectangle its source frame reaches, and over the frame before it when that one was cleared.
  testing::TempDir folder;
  auto image = MakeImage(40, 20, {RGB(200, 40, 120), RGB(20, 230, 90)});
  NewFrame back;
  back.width = 40, back.height = 20, back.pixels.assign(800, 0), back.disposal = 1;
  AddFrame(*image, back);
  NewFrame moving;
  moving.top = 5, moving.width = 4, moving.height = 4, moving.pixels.assign(16, 1);
  for (const auto& [left, disposal] : {std::pair{10, 1}, std::pair{30, 2}, std::pair{20, 0}}) {
    moving.left = left, moving.disposal = disposal;
    AddFrame(*image, moving);
  }
  image->SaveToFile(folder.File("m.gif"));
  ResizeGifFast(folder.File("m.gif"), {"20", 5, 89, "out-", {true, false}});
  TGIFImage out;
  out.LoadFromFile(folder.File("out-m.gif"));
  ASSERT_EQ(out.Frames().ItemCount(), 4);
  EXPECT_EQ(out.Frames().ItemAt(0)->PlacementRect(), Rect(0, 0, 20, 10));
  EXPECT_EQ(out.Frames().ItemAt(1)->PlacementRect(), Rect(5, 2, 7, 4));
  EXPECT_EQ(out.Frames().ItemAt(2)->PlacementRect(), Rect(15, 2, 17, 4));
  EXPECT_EQ(out.Frames().ItemAt(3)->PlacementRect(), Rect(10, 2, 17, 4));
}

TEST(KeepAnimationFrames, AFrameWhollyOffTheScreenIsLeftOutAndItsDelayKept) {
  // A 6 x 4 screen; the frame at x = 10 shows nothing, whatever its disposal. Its delay goes to
  // the frame written before it (the last one, when it comes first), so the loop lasts as long.
  const struct {
    const char* name;
    int beyondAt;  // the place of the frame beyond the screen among the three
    int disposal;  // its disposal
    std::vector<int> delays;  // of the frames written
  } cases[] = {
      {"BetweenKept", 1, 1, {15, 9}},      {"BetweenCleared", 1, 2, {15, 9}},
      {"BetweenRestored", 1, 3, {15, 9}},  {"FirstCleared", 0, 2, {7, 17}},
      {"LastRestored", 2, 3, {7, 17}},
  };
  testing::TempDir folder;
  for (const auto& c : cases) {
    auto image = MakeImage(6, 4, {RGB(200, 40, 120), RGB(20, 230, 90)});
    NewFrame whole;
    whole.width = 6, whole.height = 4, whole.disposal = 1;
    NewFrame beyond;
    beyond.left = 10, beyond.top = 1, beyond.width = 3, beyond.height = 2, beyond.pixels.assign(6, 1);
    beyond.disposal = c.disposal, beyond.delay = 8;
    int delay = 7;
    for (int i = 0; i < 3; ++i) {
      if (i == c.beyondAt) {
        AddFrame(*image, beyond);
        continue;
      }
      whole.pixels.assign(24, static_cast<uint8_t>(delay % 2)), whole.delay = delay;
      AddFrame(*image, whole);
      delay += 2;
    }
    image->ScreenHeader().ScreenRecord.LogicalWidth = 6;  // adding the frame widened it
    image->SaveToFile(folder.File("e.gif"));
    for (const Work work : {Work::Fast, Work::Quality, Work::TurnLeft}) {
      SCOPED_TRACE(::testing::Message() << c.name << " " << static_cast<int>(work));
      const WorkerSettings settings{"3", 5, 89, "out-", {true, false}};
      if (work == Work::Fast) ResizeGifFast(folder.File("e.gif"), settings);
      else if (work == Work::Quality) ResizeGifQuality(folder.File("e.gif"), settings);
      else RotateImageFile(folder.File("e.gif"), 1, 89, "out-", {true, false});
      TGIFImage out;
      out.LoadFromFile(folder.File("out-e.gif"));
      std::vector<int> delays;
      for (int i = 0; i < out.Frames().ItemCount(); ++i) {
        delays.push_back(out.Frames().ItemAt(i)->ControlBlock()->FrameDelay());
        // Opaque frames need no transparent index.
        EXPECT_FALSE(out.Frames().ItemAt(i)->ControlBlock()->TransparentFlag());
      }
      EXPECT_EQ(delays, c.delays);
    }
  }
}

TEST(KeepAnimationFrames, ALongAnimationOfSmallChangesIsWritten) {
  // A 1920 x 1080 picture, then 599 frames of 16 x 16 pixels: each costs what its own
  // rectangle costs, not a resize of the whole screen.
  testing::TempDir folder;
  auto image = MakeImage(1920, 1080, {RGB(200, 40, 120), RGB(20, 230, 90), RGB(125, 175, 25)});
  test::AddFlatFrame(*image, 0, 1);
  for (int i = 0; i < 599; ++i) {
    NewFrame small;
    small.left = (i * 97) % 1900, small.top = (i * 53) % 1060, small.width = 16, small.height = 16;
    small.pixels.assign(256, static_cast<uint8_t>(1 + i % 2));
    small.disposal = 1, small.delay = 4;
    AddFrame(*image, small);
  }
  image->SaveToFile(folder.File("long.gif"));
  ResizeGifQuality(folder.File("long.gif"), {"480", 5, 89, "out-", {true, false}});
  TGIFImage out;
  out.LoadFromFile(folder.File("out-long.gif"));
  EXPECT_EQ(out.Width(), 480);
  EXPECT_EQ(out.Frames().ItemCount(), 600);
}

TEST(KeepAnimationFrames, ASmallFileCannotAskForEndlessWork) {
  // 1000 frames of 32 x 32 pixels of one colour, each covering the whole screen, enlarged to
  // 2048 x 2048: each is a resize of the whole output.
  testing::TempDir folder;
  auto image = MakeImage(32, 32, {RGB(200, 40, 120), RGB(20, 230, 90)});
  for (int i = 0; i < 1000; ++i) test::AddFlatFrame(*image, i % 2, 1);
  image->SaveToFile(folder.File("flat.gif"));
  ASSERT_LT(std::filesystem::file_size(folder.File("flat.gif")), 100000u);
  try {
    ResizeGifQuality(folder.File("flat.gif"), {"2048", 5, 89, "out-", {true, false}});
    FAIL() << "the animation was composed";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), Format(appmsg::kAnimationTooLarge, "1000", "32 × 32"));
  }
  EXPECT_FALSE(std::filesystem::exists(folder.File("out-flat.gif")));
}

// ---- The adaptive palette

// A 54 x 13 GIF of many colours: a smooth gradient in the octree's 256 colours.
std::string WriteGradientGif(const testing::TempDir& folder, const std::string& name) {
  TBitmap bitmap;
  testing::FillGradient(bitmap, 54, 13);
  TGIFImage gif;
  gif.ReductionMethod = rdOctree;
  gif.Assign(&bitmap);
  gif.SaveToFile(folder.File(name));
  return folder.File(name);
}

bool InTheCube(const TGIFColor& c) { return c.Red % 51 == 0 && c.Green % 51 == 0 && c.Blue % 51 == 0; }

TEST(AdaptivePalette, AStillPictureIsTheSameWithAndWithoutTheAnimationKept) {
  testing::TempDir folder;
  const std::string in = WriteGradientGif(folder, "g.gif");
  for (auto worker : {ResizeGifFast, ResizeGifQuality}) {
    worker(in, {"36", 5, 89, "still-", {false, true}});
    worker(in, {"36", 5, 89, "kept-", {true, true}});
    TGIFImage still, kept;
    still.LoadFromFile(folder.File("still-g.gif"));
    kept.LoadFromFile(folder.File("kept-g.gif"));
    ASSERT_EQ(still.Frames().ItemCount(), 1);
    ASSERT_EQ(kept.Frames().ItemCount(), 1);
    TGIFSubImage& a = *still.Frames().ItemAt(0);
    TGIFSubImage& b = *kept.Frames().ItemAt(0);
    ASSERT_EQ(a.LocalColors().EntryCount(), 256);
    ASSERT_EQ(b.LocalColors().EntryCount(), 256);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(a.LocalColors().Entry(i), b.LocalColors().Entry(i)) << i;
    ASSERT_EQ(a.PixelBufferSize(), b.PixelBufferSize());
    EXPECT_TRUE(std::equal(a.PixelBuffer(), a.PixelBuffer() + a.PixelBufferSize(), b.PixelBuffer()));
  }
}

// Mean absolute difference, per channel, between the GIF's picture and the reference bitmap.
double MeanError(const std::string& gifPath, TBitmap& reference) {
  TGIFImage gif;
  gif.LoadFromFile(gifPath);
  TBitmap shown;
  shown.Assign(&gif);
  double sum = 0;
  for (int y = 0; y < reference.Height(); ++y)
    for (int x = 0; x < reference.Width(); ++x) {
      const TColor a = shown.Pixel(x, y), b = reference.Pixel(x, y);
      sum += std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
             std::abs(GetBValue(a) - GetBValue(b));
    }
  return sum / (3.0 * reference.Width() * reference.Height());
}

TEST(AdaptivePalette, FollowsThePictureFarCloserThanTheCube) {
  testing::TempDir folder;
  TBitmap picture;
  testing::FillGradient(picture, 54, 13);
  picture.SaveToFile(folder.File("p.bmp"));
  BmpToGif(folder.File("p.bmp"), {false, false});
  const double cube = MeanError(folder.File("p.bmp.gif"), picture);
  BmpToGif(folder.File("p.bmp"), {false, true});
  const double adaptive = MeanError(folder.File("p.bmp.gif"), picture);
  EXPECT_GT(cube, 8.0);
  EXPECT_LT(adaptive, cube / 4);
}

// ---- Through the batch: every command that writes GIF files takes both options

TEST(GifOptionsInTheBatch, EveryGifCommandTakesThem) {
  testing::BatchFolder folder;
  const auto write = [&](const char* name) {
    auto image = SourceAnimation();
    image->SaveToFile(name);
  };
  write("a.gif");
  testing::WriteJpeg("p.jpg", 54, 13);
  testing::WriteBmp("p.bmp", 54, 13);
  const struct {
    BatchCommand command;
    const char* item;
    const char* output;
    bool animated;  // the source is an animation, so keeping it shows
  } steps[] = {
      {BatchCommand::MainResize, "a.gif", "mini-a.gif", true},
      {BatchCommand::GifTabResize, "a.gif", "mini-a.gif", true},
      {BatchCommand::Rotate, "a.gif", "right-a.gif", true},
      {BatchCommand::JpgToGif, "p.jpg", "p.jpg.gif", false},
      {BatchCommand::BmpToGif, "p.bmp", "p.bmp.gif", false},
  };
  for (const auto& step : steps) {
    for (const bool fast : {false, true}) {
      SCOPED_TRACE(::testing::Message() << step.output << (fast ? " fast" : " quality"));
      testing::RecordingHost host;
      host.Select({step.item});
      BatchControls controls;
      controls.Radio1 = 0;
      controls.Edit5 = controls.Edit1 = "16";
      controls.TrackBar4 = controls.TrackBar1 = fast ? 0 : 1;
      controls.KeepGifAnimation1 = true;
      controls.AdaptiveGifPalette1 = true;
      BatchState state;
      RunBatch(step.command, host, controls, state);
      TGIFImage out;
      out.LoadFromFile(step.output);
      EXPECT_EQ(out.Frames().ItemCount(), step.animated ? 6 : 1);
      bool beyondTheCube = false;
      for (int i = 0; i < out.Frames().ItemAt(0)->LocalColors().EntryCount(); ++i)
        beyondTheCube = beyondTheCube || !InTheCube(out.Frames().ItemAt(0)->LocalColors().Entry(i));
      EXPECT_TRUE(beyondTheCube);
    }
  }
}

}  // namespace
}  // namespace velto
