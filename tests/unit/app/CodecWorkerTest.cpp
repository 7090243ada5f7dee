// The worker of the formats read and written through a codec, on PNG files: the same pixels as
// the 24-bit path for a picture without alpha, the file's kind and metadata kept, the EXIF
// orientation applied once, and the quarter turns.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/formats/PictureFormats.h"
#include "platform/core/AtomicFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/metadata/ExifParser.h"
#include "platform/png/PngCodec.h"
#include "unit/app/BatchFixture.h"
#include "unit/platform/jpeg/ExifTestSupport.h"

namespace velto {
namespace {

// Random pixels of the format: noise is where a resampler's rounding shows.
Dib Noise(int width, int height, DibFormat format, bool grey = false, uint32_t seed = 7) {
  std::mt19937 random(seed);
  Dib dib;
  dib.Allocate(width, height, format);
  const int channels = format == DibFormat::Bgra32 ? 4 : 3;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = dib.Row(y);
    for (int x = 0; x < width; ++x) {
      const uint8_t level = static_cast<uint8_t>(random());
      for (int c = 0; c < 3; ++c) row[x * channels + c] = grey ? level : static_cast<uint8_t>(random());
      if (channels == 4) row[x * channels + 3] = 255;
    }
  }
  return dib;
}

void SavePng(const std::string& path, const Dib& pixels, PixelKind kind, PictureMetadata metadata = {}) {
  PictureWriteOptions options;
  options.kind = kind;
  options.metadata = std::move(metadata);
  SaveFileAtomically(path, [&](TStream& stream) { WritePng(pixels, options, stream); });
}

struct ReadPng {
  PictureInfo info;
  Dib pixels;
  PictureMetadata metadata;
};
ReadPng LoadPng(const std::string& path) {
  PngReader reader(path);
  ReadPng png{reader.Info(), {}, {}};
  png.pixels.Allocate(reader.Width(), reader.Height(), reader.Channels() == 4 ? DibFormat::Bgra32 : DibFormat::Bgr24);
  reader.ReadRows(png.pixels.Row(0), static_cast<ptrdiff_t>(png.pixels.RowBytes()), png.pixels.height);
  png.metadata = reader.Finish();
  return png;
}

// The pixels' colours, 3 bytes each, without row padding or alpha.
std::vector<uint8_t> Colours(const Dib& dib) {
  const int channels = dib.format == DibFormat::Bgra32 ? 4 : 3;
  std::vector<uint8_t> colours;
  for (int y = 0; y < dib.height; ++y)
    for (int x = 0; x < dib.width; ++x) colours.insert(colours.end(), dib.Row(y) + x * channels, dib.Row(y) + x * channels + 3);
  return colours;
}

WorkerSettings Settings(const std::string& size) {
  WorkerSettings settings;
  settings.sizeText = size;
  settings.outputPrefix = "mini-";
  return settings;
}

void Resize(const std::string& name, const std::string& size, Grade grade) {
  const PictureFormat* format = FormatOfFile(name);
  ASSERT_NE(format, nullptr) << name;
  format->resize(name, Settings(size), grade);
}

TEST(CodecWorker, APictureWithoutAlphaGivesTheBytesOfTheBmpPath) {
  testing::BatchFolder folder;
  const Dib pixels = Noise(97, 61, DibFormat::Bgr24);
  SavePng("a.png", pixels, PixelKind::Rgb);
  TBitmap bitmap;
  bitmap.LoadFromDib(pixels);
  bitmap.SaveToFile("a.bmp");
  for (const Grade grade : {Grade::Quality, Grade::Fast}) {
    for (const char* size : {"40", "200"}) {
      Resize("a.png", size, grade);
      Resize("a.bmp", size, grade);
      TBitmap bmp;
      bmp.LoadFromFile("mini-a.bmp");
      const ReadPng png = LoadPng("mini-a.png");
      EXPECT_EQ(png.info.kind, PixelKind::Rgb);
      EXPECT_EQ(Colours(png.pixels), Colours(bmp.Image())) << size << (grade == Grade::Fast ? " fast" : " quality");
    }
  }
}

TEST(CodecWorker, KeepsTheKindOfTheSource) {
  testing::BatchFolder folder;
  SavePng("grey.png", Noise(50, 30, DibFormat::Bgr24, true), PixelKind::Grey);
  Dib translucent = Noise(50, 30, DibFormat::Bgra32);
  for (int y = 0; y < translucent.height; ++y) translucent.Row(y)[3] = 0;  // one clear pixel per row
  SavePng("alpha.png", translucent, PixelKind::Rgba);
  Resize("grey.png", "20", Grade::Quality);
  Resize("alpha.png", "20", Grade::Fast);
  EXPECT_EQ(LoadPng("mini-grey.png").info.kind, PixelKind::Grey);
  const ReadPng alpha = LoadPng("mini-alpha.png");
  EXPECT_EQ(alpha.info.kind, PixelKind::Rgba);
  EXPECT_EQ(alpha.pixels.Row(0)[3], 0) << "the fast grade keeps the clear pixel of the top left corner";
}

// Stored 40 x 80, red above black, with orientation 6 (the stored top belongs on the right):
// upright it is 80 x 40 with red on the right, and the output says orientation 1.
TEST(CodecWorker, TurnsUprightByTheExifOrientationOnceAndResetsIt) {
  testing::BatchFolder folder;
  Dib stored;
  stored.Allocate(40, 80, DibFormat::Bgr24);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 40; ++x) stored.Row(y)[3 * x + 2] = y < 40 ? 255 : 0;  // red above, black below
  testing::ExifBuilder exif;
  exif.ifd0.push_back(exif.Short(0x0112, 6));
  PictureMetadata metadata;
  metadata.exif = exif.Build();
  SavePng("turned.png", stored, PixelKind::Rgb, metadata);
  ASSERT_EQ(ReadPictureHeader("turned.png", *FormatOfFile("turned.png"))->orientation, 6);

  Resize("turned.png", "40", Grade::Quality);
  const ReadPng upright = LoadPng("mini-turned.png");
  ASSERT_EQ(upright.pixels.width, 40);
  ASSERT_EQ(upright.pixels.height, 20);
  // Orientation 6: the stored top (red) is on the right when shown.
  EXPECT_EQ(upright.pixels.Row(10)[3 * 35 + 2], 255);
  EXPECT_EQ(upright.pixels.Row(10)[3 * 4 + 2], 0);
  EXPECT_EQ(exif::ReadOrientation(upright.metadata.exif), 1);
  EXPECT_EQ(upright.info.orientation, 1);

  SetHonourPhotoMetadata(false);
  Resize("turned.png", "40", Grade::Quality);
  SetHonourPhotoMetadata(true);
  const ReadPng exact = LoadPng("mini-turned.png");
  EXPECT_EQ(exact.pixels.width, 20);
  EXPECT_EQ(exact.pixels.height, 40);
  EXPECT_TRUE(exact.metadata.Empty());
}

TEST(CodecWorker, TurnsAPngAQuarterOrAHalfTurn) {
  testing::BatchFolder folder;
  Dib pixels;
  pixels.Allocate(3, 2, DibFormat::Bgra32);
  pixels.Row(0)[3] = 255;  // only the top left pixel is opaque (black)
  SavePng("t.png", pixels, PixelKind::Rgba);
  const PictureFormat& png = *FormatOfFile("t.png");
  const struct {
    int turn;
    int width, height, opaqueX, opaqueY;
  } cases[] = {{0, 2, 3, 1, 0}, {1, 2, 3, 0, 2}, {2, 3, 2, 2, 1}};
  for (const auto& c : cases) {
    TurnWithCodec(*png.codec, "t.png", c.turn, 89, "r-");
    const ReadPng turned = LoadPng("r-t.png");
    ASSERT_EQ(turned.pixels.width, c.width) << c.turn;
    ASSERT_EQ(turned.pixels.height, c.height) << c.turn;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(turned.pixels.Row(y)[4 * x + 3], x == c.opaqueX && y == c.opaqueY ? 255 : 0)
            << "turn " << c.turn << " at " << x << "," << y;
  }
}

TEST(CodecWorker, ABrokenFileFailsAndLeavesNoOutput) {
  testing::BatchFolder folder;
  SavePng("cut.png", Noise(300, 200, DibFormat::Bgr24), PixelKind::Rgb);
  std::filesystem::resize_file("cut.png", std::filesystem::file_size("cut.png") / 2);
  for (const Grade grade : {Grade::Quality, Grade::Fast}) {
    EXPECT_THROW(Resize("cut.png", "50", grade), Exception);
    EXPECT_FALSE(folder.Exists("mini-cut.png"));
  }
}

}  // namespace
}  // namespace velto
