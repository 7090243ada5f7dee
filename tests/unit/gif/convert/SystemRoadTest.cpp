// A true-colour bitmap assigned to a GIF image under the defaults: one frame on the 216-colour
// cube, and the same indices after a save read back by giflib.

#include <gtest/gtest.h>

#include "ConvertTestSupport.h"
#include "gif/GIFImage.h"
#include "support/TempDir.h"
#include "unit/gif/model/GiflibReader.h"

namespace velto::test {
namespace {

// 54 x 13 catches a transposed index; the first row walks the boundaries of the cube's rounding.
constexpr int kWidth = 54, kHeight = 13;
// Row 0 raises red in steps of 5 (clamped at 255 from x = 51) while green falls. This samples
// around the cube's rounding points: v = 45 rounds to level 0 and v = 50 to level 1. The other
// rows are Scatter.
TColor RoadColor(int x, int y) {
  if (y == 0) {
    const uint8_t v = static_cast<uint8_t>(std::min(255, x * 5));
    return RGB(v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>((x * 47) % 256));
  }
  return Scatter(x, y);
}

// A default import gives one frame covering the source, with no global table, no extensions and no
// transparency. Its 256-entry local table is the 216-colour cube followed by 40 black entries.
// Entry 43 is 43 / 36 = 1, 43 / 6 % 6 = 1, 43 % 6 = 1, so it is (51, 51, 51).
void ExpectRoadFrame(TGIFImage& image, TBitmap& source) {
  ASSERT_EQ(image.Frames().ItemCount(), 1);
  TGIFSubImage& frame = *image.Frames().ItemAt(0);
  const int width = source.Width(), height = source.Height();
  EXPECT_EQ(frame.PlacementRect(), Rect(0, 0, width, height));
  EXPECT_EQ(image.Width(), width);
  EXPECT_EQ(image.Height(), height);
  EXPECT_EQ(image.GlobalColors().EntryCount(), 0);
  EXPECT_EQ(frame.ControlBlock(), nullptr);
  EXPECT_EQ(frame.ExtensionBlocks().ItemCount(), 0);
  EXPECT_FALSE(frame.HasTransparency());

  const TGIFColorMap& colors = frame.LocalColors();
  ASSERT_EQ(colors.EntryCount(), 256);
  for (int i = 0; i < 256; ++i) {
    const TGIFColor expected =
        i < 216 ? TGIFColor{uint8_t(i / 36 * 51), uint8_t(i / 6 % 6 * 51), uint8_t(i % 6 * 51)} : TGIFColor{0, 0, 0};
    ASSERT_EQ(colors.Entry(i), expected) << "entry " << i;
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const TColor c = source.Pixel(x, y);
      // Each index must be the one CubeIndex computes from the pixel's colour.
      ASSERT_EQ(frame.PixelAt(x, y), CubeIndex(c)) << x << "," << y << " colour " << std::hex << c;
    }
}

TEST(SystemRoad, TrueColourBitmapBecomesOneCubeFrame) {
  // Device, 24-bit and 32-bit sources all end up 24-bit.
  for (TPixelFormat format : {pfDevice, pf24bit, pf32bit}) {
    SCOPED_TRACE(::testing::Message() << "source format " << format);
    TBitmap source;
    FillBitmap(source, format, kWidth, kHeight, RoadColor);
    TGIFImage image;
    image.Assign(&source);
    EXPECT_EQ(source.PixelFormat(), pf24bit) << "the source is converted in place";
    ExpectRoadFrame(image, source);
  }
}

// (v + 3) / 51 rounds each component: 47 gives 0 and 48 gives 1, so grey 48 is 36 + 6 + 1 = 43.
// (0, 48, 47) is 0 + 6 + 0 = 6.
TEST(SystemRoad, CubeRoundingAtTheDocumentedColours) {
  const struct {
    TColor color;
    int index;
  } cases[] = {{RGB(255, 255, 255), 215}, {RGB(0, 0, 0), 0},   {RGB(47, 47, 47), 0}, {RGB(48, 48, 48), 43},
               {RGB(255, 0, 0), 180},     {RGB(0, 0, 255), 5}, {RGB(0, 48, 47), 6}};
  TBitmap source;
  FillBitmap(source, pf24bit, std::size(cases), 1, [&](int x, int) { return cases[x].color; });
  TGIFImage image;
  image.Assign(&source);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(image.Frames().ItemAt(0)->PixelAt(i, 0), cases[i].index) << i;
}

TEST(SystemRoad, PictureAboveHalfAMillionPixelsGivesTheSameFrame) {
  TBitmap source;
  source.SetPixelFormat(pf24bit);
  // 1000 x 501 is 501,000 pixels. The rows are written byte by byte in blue, green, red order.
  source.SetSize(1000, 501);
  for (int y = 0; y < 501; ++y) {
    uint8_t* row = source.ScanLine(y);
    for (int x = 0; x < 1000; ++x) {
      const TColor c = Scatter(x, y);
      row[3 * x] = GetBValue(c);
      row[3 * x + 1] = GetGValue(c);
      row[3 * x + 2] = GetRValue(c);
    }
  }
  TGIFImage image;
  image.Assign(&source);
  ExpectRoadFrame(image, source);
}

TEST(SystemRoad, SavedImageReadsBackWithTheSameIndicesInGiflib) {
  TBitmap source;
  FillBitmap(source, pf24bit, kWidth, kHeight, RoadColor);
  TGIFImage image;
  image.Assign(&source);
  testing::TempDir folder;
  const std::string path = folder.File("road.gif");
  image.SaveToFile(path);

  const GiflibResult read = ReadWithGiflib(path);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.screenWidth, kWidth);
  EXPECT_EQ(read.screenHeight, kHeight);
  EXPECT_TRUE(read.globalColors.empty());
  ASSERT_EQ(read.frames.size(), 1u);
  const GiflibFrame& frame = read.frames[0];
  EXPECT_EQ(frame.width, kWidth);
  EXPECT_EQ(frame.height, kHeight);
  ASSERT_EQ(frame.localColors.size(), 256u);
  // Index 43 is cube grey (51, 51, 51), and the last entry is one of the black entries after the
  // cube.
  EXPECT_EQ(frame.localColors[43], (GiflibColor{51, 51, 51}));
  EXPECT_EQ(frame.localColors[255], (GiflibColor{0, 0, 0}));
  // giflib gives indices row by row, so (x, y) is at y * width + x.
  ASSERT_EQ(frame.indices.size(), size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(frame.indices[y * kWidth + x], CubeIndex(source.Pixel(x, y))) << x << "," << y;
}

TEST(SystemRoad, ImportReportsConvertingEvery32Rows) {
  TBitmap source;
  FillBitmap(source, pf24bit, 3, 70, Scatter);
  TGIFImage image;
  ProgressLog log(image);
  image.Assign(&source);
  // 70 rows give reports at start (stage 0), at rows 0, 32 and 64 (stage 1), and at the end (stage
  // 2). 32 and 64 of 70 are 45.7 and 91.4 percent, reported as 46 and 91. Every report carries the
  // same message.
  ASSERT_EQ(log.records.size(), 5u);
  const int expected[][2] = {{0, 0}, {1, 0}, {1, 46}, {1, 91}, {2, 100}};  // stage, percent
  for (size_t i = 0; i < log.records.size(); ++i) {
    EXPECT_EQ(static_cast<int>(log.records[i].stage), expected[i][0]) << i;
    EXPECT_EQ(log.records[i].percent, expected[i][1]) << i;
    EXPECT_EQ(log.records[i].message, "正在转换...");
  }
}

}  // namespace
}  // namespace velto::test
