// The worker of the formats read and written through a codec, on PNG and WebP files: the same
// pixels as the 24-bit path for a picture without alpha or with every pixel opaque, the file's
// kind and metadata kept, the EXIF orientation applied once, and the quarter turns.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/formats/CodecGraphic.h"
#include "app/formats/PictureCodec.h"
#include "app/formats/PictureFormats.h"
#include "platform/core/AtomicFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/metadata/ExifParser.h"
#include "support/Tools.h"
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

// Writes pixels as the file's format says, lossless.
void Save(const std::string& path, const Dib& pixels, PixelKind kind, PictureMetadata metadata = {}) {
  PictureWriteOptions options;
  options.kind = kind;
  options.lossless = true;
  options.metadata = std::move(metadata);
  SaveFileAtomically(path, [&](TStream& stream) { FormatOfFile(path)->codec->write(pixels, options, stream); });
}

struct ReadPicture {
  PictureInfo info;
  Dib pixels;
  PictureMetadata metadata;
};
ReadPicture LoadPicture(const std::string& path) {
  const std::unique_ptr<PictureReader> reader = FormatOfFile(path)->codec->open(path);
  ReadPicture picture{reader->Info(), {}, {}};
  picture.pixels.Allocate(reader->Width(), reader->Height(),
                          reader->Channels() == 4 ? DibFormat::Bgra32 : DibFormat::Bgr24);
  reader->ReadRows(picture.pixels.Row(0), static_cast<ptrdiff_t>(picture.pixels.RowBytes()), picture.pixels.height);
  picture.metadata = reader->Finish();
  return picture;
}

// The pixels' colours, 3 bytes each, without row padding or alpha.
std::vector<uint8_t> Colours(const Dib& dib) {
  const int channels = dib.format == DibFormat::Bgra32 ? 4 : 3;
  std::vector<uint8_t> colours;
  for (int y = 0; y < dib.height; ++y)
    for (int x = 0; x < dib.width; ++x)
      colours.insert(colours.end(), dib.Row(y) + x * channels, dib.Row(y) + x * channels + 3);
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

// RGB files, and an RGBA file whose every pixel is opaque, which goes the premultiplied path. A
// WebP's fast grade is libwebp's own scaling, so only its quality grade is the 24-bit path's.
TEST(CodecWorker, APictureWithoutAlphaGivesTheBytesOfTheBmpPath) {
  testing::BatchFolder folder;
  const Dib pixels = Noise(97, 61, DibFormat::Bgr24);
  TBitmap bitmap;
  bitmap.LoadFromDib(pixels);
  bitmap.SaveToFile("a.bmp");
  const struct {
    const char* name;
    DibFormat format;
    PixelKind kind;
    bool fastToo;
  } sources[] = {{"rgb.png", DibFormat::Bgr24, PixelKind::Rgb, true},
                 {"opaque.png", DibFormat::Bgra32, PixelKind::Rgba, true},
                 {"lossless.webp", DibFormat::Bgr24, PixelKind::Rgb, false}};
  for (const auto& source : sources) Save(source.name, Noise(97, 61, source.format), source.kind);
  for (const Grade grade : {Grade::Quality, Grade::Fast}) {
    for (const char* size : {"40", "200"}) {
      Resize("a.bmp", size, grade);
      TBitmap bmp;
      bmp.LoadFromFile("mini-a.bmp");
      for (const auto& source : sources) {
        if (grade == Grade::Fast && !source.fastToo) continue;
        Resize(source.name, size, grade);
        const ReadPicture output = LoadPicture(std::string("mini-") + source.name);
        EXPECT_EQ(output.info.kind, source.kind) << source.name;
        EXPECT_EQ(Colours(output.pixels), Colours(bmp.Image()))
            << source.name << " " << size << (grade == Grade::Fast ? " fast" : " quality");
      }
    }
  }
}

TEST(CodecWorker, KeepsTheKindOfTheSource) {
  testing::BatchFolder folder;
  Save("grey.png", Noise(50, 30, DibFormat::Bgr24, true), PixelKind::Grey);
  Dib translucent = Noise(50, 30, DibFormat::Bgra32);
  for (int y = 0; y < translucent.height; ++y)
    for (int x = 0; x < 25; ++x) translucent.Row(y)[4 * x + 3] = 0;  // the left half clear
  Save("alpha.png", translucent, PixelKind::Rgba);
  Resize("grey.png", "20", Grade::Quality);
  Resize("alpha.png", "20", Grade::Fast);
  EXPECT_EQ(LoadPicture("mini-grey.png").info.kind, PixelKind::Grey);
  const ReadPicture alpha = LoadPicture("mini-alpha.png");
  EXPECT_EQ(alpha.info.kind, PixelKind::Rgba);
  EXPECT_EQ(alpha.pixels.Row(0)[3], 0) << "the fast grade keeps the clear left half";
  EXPECT_EQ(alpha.pixels.Row(0)[4 * 19 + 3], 255);
}

// Stored 40 x 80, red above black, with orientation 6 (the stored top belongs on the right):
// upright it is 80 x 40 with red on the right, and the output says orientation 1.
TEST(CodecWorker, TurnsUprightByTheExifOrientationOnceAndResetsIt) {
  testing::BatchFolder folder;
  Dib stored;
  stored.Allocate(40, 80, DibFormat::Bgr24);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 40; ++x) stored.Row(y)[3 * x + 2] = y < 40 ? 255 : 0;  // red above, black below
  test::ExifBuilder exif;
  exif.ifd0.push_back(exif.Short(0x0112, 6));
  PictureMetadata metadata;
  metadata.exif = exif.Build();
  Save("turned.png", stored, PixelKind::Rgb, metadata);
  ASSERT_EQ(ReadPictureHeader("turned.png", *FormatOfFile("turned.png"))->orientation, 6);

  Resize("turned.png", "40", Grade::Quality);
  const ReadPicture upright = LoadPicture("mini-turned.png");
  ASSERT_EQ(upright.pixels.width, 40);
  ASSERT_EQ(upright.pixels.height, 20);
  // Orientation 6: the stored top (red) is on the right when shown.
  EXPECT_GE(upright.pixels.Row(10)[3 * 35 + 2], 250);
  EXPECT_LE(upright.pixels.Row(10)[3 * 4 + 2], 5);
  EXPECT_EQ(exif::ReadOrientation(upright.metadata.exif), 1);
  EXPECT_EQ(upright.info.orientation, 1);

  SetHonourPhotoMetadata(false);
  Resize("turned.png", "40", Grade::Quality);
  SetHonourPhotoMetadata(true);
  const ReadPicture exact = LoadPicture("mini-turned.png");
  EXPECT_EQ(exact.pixels.width, 20);
  EXPECT_EQ(exact.pixels.height, 40);
  EXPECT_TRUE(exact.metadata.Empty());
}

TEST(CodecWorker, TurnsAPngAQuarterOrAHalfTurn) {
  testing::BatchFolder folder;
  Dib pixels;
  pixels.Allocate(3, 2, DibFormat::Bgra32);
  pixels.Row(0)[3] = 255;  // only the top left pixel is opaque (black)
  Save("t.png", pixels, PixelKind::Rgba);
  const PictureFormat& png = *FormatOfFile("t.png");
  const struct {
    int turn;
    int width, height, opaqueX, opaqueY;
  } cases[] = {{0, 2, 3, 1, 0}, {1, 2, 3, 0, 2}, {2, 3, 2, 2, 1}};
  for (const auto& c : cases) {
    TurnWithCodec(*png.codec, "t.png", c.turn, 89, "r-");
    const ReadPicture turned = LoadPicture("r-t.png");
    ASSERT_EQ(turned.pixels.width, c.width) << c.turn;
    ASSERT_EQ(turned.pixels.height, c.height) << c.turn;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(turned.pixels.Row(y)[4 * x + 3], x == c.opaqueX && y == c.opaqueY ? 255 : 0)
            << "turn " << c.turn << " at " << x << "," << y;
  }
}

// Two frames of 40 x 30, 100 and 250 ms, looping three times: with the animation option both grades
// and the turn keep every frame with its duration and the loop count; without it the first frame
// is a still picture.
TEST(CodecWorker, KeepsAWebpAnimationWithTheAnimationOption) {
  testing::BatchFolder folder;
  ASSERT_EQ(testing::RunTool("convert -size 40x30 xc:red f1.png && convert -size 40x30 xc:blue f2.png && "
                             "img2webp -loop 3 -lossless -d 100 f1.png -d 250 f2.png -o anim.webp")
                .status,
            0);
  const auto info = [](const std::string& name) { return testing::RunTool("webpmux -info " + name).output; };
  for (const Grade grade : {Grade::Quality, Grade::Fast}) {
    WorkerSettings settings = Settings("20");
    settings.gif.keepAnimation = true;
    FormatOfFile("anim.webp")->resize("anim.webp", settings, grade);
    const std::string kept = info("mini-anim.webp");
    EXPECT_NE(kept.find("Canvas size: 20 x 15"), std::string::npos) << kept;
    EXPECT_NE(kept.find("Loop Count : 3"), std::string::npos) << kept;
    EXPECT_NE(kept.find("Number of frames: 2"), std::string::npos) << kept;
    EXPECT_NE(kept.find(" 100 "), std::string::npos) << kept;
    EXPECT_NE(kept.find(" 250 "), std::string::npos) << kept;
  }
  TurnWithCodec(*FormatOfFile("anim.webp")->codec, "anim.webp", 0, 89, "r-", GifOptions{true, false});
  const std::string turned = info("r-anim.webp");
  EXPECT_NE(turned.find("Canvas size: 30 x 40"), std::string::npos) << turned;
  EXPECT_NE(turned.find("Number of frames: 2"), std::string::npos) << turned;

  Resize("anim.webp", "20", Grade::Quality);
  const ReadPicture still = LoadPicture("mini-anim.webp");
  EXPECT_EQ(still.info.frames, 1);
  EXPECT_GE(still.pixels.Row(5)[3 * 5 + 2], 240) << "the first frame, red";
  EXPECT_LE(still.pixels.Row(5)[3 * 5], 15);
}

// The window's preview and viewer load pictures by extension through the picture registry.
TEST(CodecPictures, LoadAsTheViewerShowsThemOverWhite) {
  testing::BatchFolder folder;
  RegisterCodecPictures();
  Dib pixels;
  pixels.Allocate(4, 2, DibFormat::Bgra32);
  for (int x = 0; x < 4; ++x) pixels.Row(0)[4 * x + 3] = pixels.Row(1)[4 * x + 3] = x < 2 ? 0 : 255;
  Save("half.png", pixels, PixelKind::Rgba);
  Save("half.WEBP", pixels, PixelKind::Rgba);
  for (const char* name : {"half.png", "half.WEBP"}) {
    TPicture picture;
    picture.LoadFromFile(name);
    ASSERT_NE(picture.Graphic(), nullptr) << name;
    const Dib& shown = dynamic_cast<TBitmap&>(*picture.Graphic()).Image();
    EXPECT_EQ(shown.width, 4);
    EXPECT_EQ(shown.format, DibFormat::Bgr24);
    EXPECT_EQ(shown.Row(1)[0], 255) << name << ": clear is white";
    EXPECT_EQ(shown.Row(1)[3 * 3], 0) << name << ": opaque black stays black";
  }
}

TEST(CodecWorker, ABrokenFileFailsAndLeavesNoOutput) {
  testing::BatchFolder folder;
  Save("cut.png", Noise(300, 200, DibFormat::Bgr24), PixelKind::Rgb);
  std::filesystem::resize_file("cut.png", std::filesystem::file_size("cut.png") / 2);
  for (const Grade grade : {Grade::Quality, Grade::Fast}) {
    EXPECT_THROW(Resize("cut.png", "50", grade), Exception);
    EXPECT_FALSE(folder.Exists("mini-cut.png"));
  }
}

}  // namespace
}  // namespace velto
