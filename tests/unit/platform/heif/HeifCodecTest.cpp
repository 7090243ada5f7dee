// The HEIF reader, header facts and writer, on files made by libheif's heif-enc, with
// heif-convert as the reference decoder.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/Streams.h"
#include "platform/graphics/RowSource.h"
#include "platform/heif/HeifCodec.h"
#include "platform/jpeg/Orientation.h"
#include "support/AddressSpaceLimit.h"
#include "support/Tools.h"
#include "unit/platform/heif/PictureFileSupport.h"
#include "unit/platform/webp/WebpTestSupport.h"

namespace velto::test {
namespace {

using velto::testing::ShellQuoted;

class HeifFiles : public PictureFiles {
 protected:
  Dib ReadHeif(const std::string& name) const { return Read<HeifReader>(name); }
};

TEST_F(HeifFiles, HeaderFactsAndRowsOfTheKindsOfFile) {
  struct Case {
    const char* name;
    const char* command;  // makes f.heic
    int width, height;
    PixelKind kind;
  };
  const Case cases[] = {
      {"opaque", "heif-enc -q 80 opaque.png -o f.heic", 54, 13, PixelKind::Rgb},
      {"alpha", "heif-enc -q 80 alpha.png -o f.heic", 54, 13, PixelKind::Rgba},
      {"with a thumbnail", "heif-enc -q 80 -t 20 opaque.png -o f.heic", 54, 13, PixelKind::Rgb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(std::string(c.command) + " && heif-convert f.heic f.png");
    const std::optional<PictureInfo> info = ReadHeifInfo(File("f.heic"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_EQ(info->kind, c.kind);
    EXPECT_EQ(info->orientation, 1);
    EXPECT_EQ(info->frames, 1);
    EXPECT_EQ(ComparePixels(ReadHeif("f.heic"), ReadPngFile(File("f.png"))), "");
  }
}

// The file's rotation and mirror decide, once: the rows come upright (the stored picture turned
// as the EXIF orientation of the same turn would), and the facts give the upright size. heif-enc
// writes neither box, so the test puts one in place of the colour image's pixi property.
TEST_F(HeifFiles, RotationAndMirrorAreAppliedOnce) {
  Make("heif-enc -q 90 opaque.png -o plain.heic");
  const Dib stored = ReadHeif("plain.heic");
  struct Case {
    const char* box;
    uint8_t value;
    int orientation;  // the EXIF orientation that turns the same way
  };
  // irot turns counter-clockwise by quarter turns; imir 0 mirrors top to bottom, 1 left to right.
  const Case cases[] = {{"irot", 1, 8}, {"irot", 2, 3}, {"irot", 3, 6}, {"imir", 0, 4}, {"imir", 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.value));
    std::vector<uint8_t> bytes = ReadBytes(File("plain.heic"));
    ASSERT_TRUE(ReplaceBox(bytes, "pixi", c.box, {c.value}));
    WriteBytes(File("turned.heic"), bytes);
    const Dib upright = UprightDib(stored, c.orientation);
    const std::optional<PictureInfo> info = ReadHeifInfo(File("turned.heic"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, upright.width);
    EXPECT_EQ(info->height, upright.height);
    EXPECT_EQ(info->orientation, 1);
    EXPECT_EQ(ComparePixels(ReadHeif("turned.heic"), upright), "");
  }
}

// An EXIF Orientation inside the file is what the camera noted; the pixels are as stored.
TEST_F(HeifFiles, ExifOrientationIsOnlyCarried) {
  Make("convert opaque.png -quality 95 o.jpg && exiftool -q -overwrite_original -Orientation#=6 o.jpg && "
       "heif-enc -q 90 o.jpg -o f.heic && heif-enc -q 90 opaque.png -o plain.heic");
  const std::optional<PictureInfo> info = ReadHeifInfo(File("f.heic"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->orientation, 1);
  EXPECT_EQ(info->width, 54);
  HeifReader reader(File("f.heic"));
  EXPECT_EQ(reader.Width(), 54);
  EXPECT_EQ(reader.Finish().Orientation(), 6);
}

// Ten bits a sample come out rounded to the nearest 8-bit value, not cut by a shift. The
// reference is heif-convert's 16-bit output, which holds the 10-bit samples shifted left by 6.
TEST_F(HeifFiles, TenBitSamplesAreRoundedToEightBits) {
  DeepPicture source{64, 16, {}};
  for (int i = 0; i < 64 * 16; ++i)
    for (int c = 0; c < 3; ++c) source.samples.push_back(static_cast<uint16_t>(((i * (c + 1)) % 1024) << 6));
  WritePpm16(source, File("deep.ppm"));
  Make("convert deep.ppm deep.png && heif-enc -q 95 -b 10 deep.png -o f.heic && heif-convert f.heic f.png");
  const DeepPicture reference = ReadDeepSamples(File("f.png"));
  const Dib rows = ReadHeif("f.heic");
  ASSERT_EQ(rows.width, 64);
  ASSERT_EQ(reference.samples.size(), size_t(64) * 16 * 3);
  int roundedDiffersFromShift = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c) {
        const int tenBits = reference.samples[(y * 64 + x) * 3 + c] >> 6;
        const int expected = static_cast<int>(std::lround(tenBits * 255.0 / 1023.0));
        roundedDiffersFromShift += expected != tenBits >> 2;
        ASSERT_EQ(rows.Row(y)[x * 3 + 2 - c], expected) << "pixel " << x << ", " << y << " channel " << c;
      }
  EXPECT_GT(roundedDiffersFromShift, 100) << "the picture must tell rounding from a shift";
}

// A file that says its colours are multiplied by alpha gives them straight: the same coded
// samples as a plain file, divided by alpha.
TEST_F(HeifFiles, PremultipliedAlphaIsMadeStraight) {
  Make("heif-enc -q 95 alpha.png -o plain.heic && heif-enc -q 95 --premultiplied-alpha alpha.png -o pm.heic");
  const Dib plain = ReadHeif("plain.heic"), straight = ReadHeif("pm.heic");
  ASSERT_EQ(straight.format, DibFormat::Bgra32);
  ASSERT_EQ(plain.width, straight.width);
  int changed = 0;
  for (int y = 0; y < plain.height; ++y)
    for (int x = 0; x < plain.width; ++x) {
      const uint8_t* p = plain.Row(y) + 4 * x;
      const uint8_t* s = straight.Row(y) + 4 * x;
      ASSERT_EQ(s[3], p[3]);
      for (int c = 0; c < 3; ++c) {
        const double expected = p[3] == 0 ? 0 : std::min(255.0, p[c] * 255.0 / p[3]);
        EXPECT_LE(std::abs(s[c] - expected), 0.5) << x << ", " << y;
        changed += s[c] != p[c];
      }
    }
  EXPECT_GT(changed, 0);
}

// The fast grade's shortcut: the smallest thumbnail at least as large as asked for.
TEST_F(HeifFiles, ScaledDecodeTakesALargeEnoughThumbnail) {
  WritePngFile(Gradient(160, 80, DibFormat::Bgr24), File("large.png"));
  Make("heif-enc -q 90 -t 64 large.png -o f.heic && heif-enc -q 90 large.png -o none.heic");
  {
    HeifReader reader(File("f.heic"));
    ASSERT_TRUE(reader.DecodeScaledTo(40, 20));
    EXPECT_EQ(reader.Width(), 64);
    EXPECT_EQ(reader.Height(), 32);
    EXPECT_EQ(reader.Info().width, 160);
    const Dib rows = ReadWholePicture(reader);
    // The thumbnail is the picture: its corners have the picture's colours.
    const Dib full = ReadHeif("f.heic");
    for (const auto& [x, y, fx, fy] : {std::array{0, 0, 0, 0}, std::array{63, 31, 159, 79}})
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(rows.Row(y)[3 * x + c], full.Row(fy)[3 * fx + c], 24);
    EXPECT_FALSE(reader.DecodeScaledTo(40, 20)) << "after the rows";
  }
  for (const char* name : {"f.heic", "none.heic"}) {
    SCOPED_TRACE(name);
    HeifReader reader(File(name));
    EXPECT_FALSE(reader.DecodeScaledTo(100, 20)) << "too small or none";
    EXPECT_EQ(reader.Width(), 160);
    EXPECT_EQ(ReadWholePicture(reader).width, 160);
  }
}

TEST_F(HeifFiles, DamagedAndForeignFilesRaise) {
  Make("heif-enc -q 90 opaque.png -o f.heic");
  const std::vector<uint8_t> good = ReadBytes(File("f.heic"));
  std::vector<uint8_t> huge = good;
  // heif-enc writes a picture of a size that is no multiple of 8 as a grid of one coded image
  // with the picture's own ispe last: version and flags, then width and height of 32 bits each.
  const auto ispe = std::find_end(huge.begin(), huge.end(), "ispe", "ispe" + 4) - huge.begin();
  for (const int at : {8, 12}) std::copy_n(std::array<uint8_t, 4>{0, 0, 0x4E, 0x20}.begin(), 4, huge.begin() + ispe + at);
  WriteBytes(File("huge.heic"), huge);
  WriteBytes(File("cut.heic"), {good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() * 3 / 4)});
  WriteBytes(File("empty.heic"), {});

  EXPECT_FALSE(ReadHeifInfo(File("opaque.png")));
  EXPECT_FALSE(ReadHeifInfo(File("empty.heic")));
  EXPECT_FALSE(ReadHeifInfo(File("missing.heic")));
  EXPECT_THROW(HeifReader reader(File("missing.heic")), EFOpenError);
  try {
    HeifReader reader(File("opaque.png"));
    FAIL() << "a PNG file was read as HEIF";
  } catch (const EInvalidGraphic& error) {
    EXPECT_STREQ(error.what(), msg::kHeifNotHeif);
  }
  EXPECT_THROW(HeifReader reader(File("huge.heic")), EOutOfMemory) << "20000 x 20000 declared";
  try {
    HeifReader reader(File("cut.heic"));
    ReadWholePicture(reader);
    FAIL() << "a file cut short was read";
  } catch (const EInvalidGraphic& error) {
    EXPECT_STREQ(error.what(), msg::kHeifTruncated);
  }
}

// A fuzzer's find, 896 bytes: the primary image is made of an image whose size is 53952 x 62756
// (each side under the 65535 limit libheif was once given), while the image shown is 54 x 13.
// libheif took 10 GB and 80 s for it before crashing; it is refused at once now, by the side
// limit every image it decodes is held to.
TEST(HeifRegression, HugeImageInsideASmallPictureIsRefused) {
  const std::string path = VELTO_CORPORA_DIR "/heif/regression/inner-image-53952x62756.heic";
  const std::string failure = velto::testing::RunWithinAddressSpace(uint64_t(1) << 30, [&] {
    HeifReader reader(path);
    EXPECT_EQ(reader.Width(), 54);
    ReadWholePicture(reader);
  });
  EXPECT_EQ(failure.rfind("内存不足", 0), 0u) << failure;
}

// What the writer writes, heif-convert reads: the pixels close to the source, alpha kept, no
// rotation, and the quality deciding the size.
TEST_F(HeifFiles, WrittenFilesDecodeElsewhere) {
  struct Case {
    const char* name;
    DibFormat format;
    PixelKind kind;
    bool alphaInFile;
  };
  const Case cases[] = {{"opaque", DibFormat::Bgr24, PixelKind::Rgb, false},
                        {"alpha", DibFormat::Bgra32, PixelKind::Rgba, true},
                        {"alpha dropped", DibFormat::Bgra32, PixelKind::Rgb, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Dib source = Gradient(54, 13, c.format);
    PictureWriteOptions options;
    options.kind = c.kind;
    options.quality = 92;
    WritePictureFile(WriteHeif, source, options, File("w.heic"));
    Make("heif-convert w.heic w.png");
    const Dib decoded = ReadPngFile(File("w.png"));
    ASSERT_EQ(decoded.format, c.alphaInFile ? DibFormat::Bgra32 : DibFormat::Bgr24);
    EXPECT_EQ(decoded.width, 54);
    EXPECT_LE(MaxDifference(decoded, c.alphaInFile ? source : Gradient(54, 13, DibFormat::Bgr24)), 24);
    const std::optional<PictureInfo> info = ReadHeifInfo(File("w.heic"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, c.kind);
  }
  const Dib noise = Noise(64, 48, DibFormat::Bgr24, 3);
  EXPECT_LT(WrittenBytes(WriteHeif, noise, 30), WrittenBytes(WriteHeif, noise, 90));
}

TEST_F(HeifFiles, MetadataRoundTrip) { ExpectMetadataRoundTrip<HeifReader>(WriteHeif, File("m.heic")); }

}  // namespace
}  // namespace velto::test
