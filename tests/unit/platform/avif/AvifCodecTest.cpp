// The AVIF reader, header facts and writer, on files made by libavif's avifenc, with avifdec and
// libheif's heif-convert as the reference decoders.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

#include "platform/avif/AvifCodec.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/Streams.h"
#include "platform/graphics/RowSource.h"
#include "support/Tools.h"
#include "unit/platform/heif/PictureFileSupport.h"
#include "unit/platform/webp/WebpTestSupport.h"

namespace velto::test {
namespace {

using velto::testing::ShellQuoted;

class AvifFiles : public PictureFiles {
 protected:
  Dib ReadAvif(const std::string& name) const { return Read<AvifReader>(name); }
};

TEST_F(AvifFiles, HeaderFactsAndRowsOfTheKindsOfFile) {
  struct Case {
    const char* name;
    const char* source;
    PixelKind kind;
  };
  const Case cases[] = {{"opaque", "opaque.png", PixelKind::Rgb}, {"alpha", "alpha.png", PixelKind::Rgba}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(std::string("avifenc -s 10 ") + c.source + " f.avif && avifdec f.avif f.png");
    const std::optional<PictureInfo> info = ReadAvifInfo(File("f.avif"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 54);
    EXPECT_EQ(info->height, 13);
    EXPECT_EQ(info->kind, c.kind);
    EXPECT_EQ(info->orientation, 1);
    EXPECT_EQ(ComparePixels(ReadAvif("f.avif"), ReadPngFile(File("f.png"))), "");
  }
}

// libavif leaves rotation and mirror to the reader, which applies them once: the rows match
// heif-convert's, which libheif turns upright, and the facts give the upright size.
TEST_F(AvifFiles, RotationAndMirrorAreAppliedOnce) {
  for (int angle = 0; angle < 4; ++angle)
    for (const char* mirror : {"", "--imir 0", "--imir 1"}) {
      const std::string options = "--irot " + std::to_string(angle) + " " + mirror;
      SCOPED_TRACE(options);
      Make("avifenc -s 10 -l " + options + " opaque.png f.avif && heif-convert f.avif f.png");
      const Dib expected = ReadPngFile(File("f.png"));
      const std::optional<PictureInfo> info = ReadAvifInfo(File("f.avif"));
      ASSERT_TRUE(info);
      EXPECT_EQ(info->width, expected.width);
      EXPECT_EQ(info->height, expected.height);
      EXPECT_EQ(info->orientation, 1);
      // Lossless RGB: both decoders give the source's pixels, whatever their YUV arithmetic.
      EXPECT_LE(MaxDifference(ReadAvif("f.avif"), expected), 1);
    }
}

// avifenc turns a JPEG's EXIF Orientation 6 into irot 3 and keeps the EXIF block: the rotation
// decides, once, and the EXIF Orientation is only carried.
TEST_F(AvifFiles, ExifOrientationIsOnlyCarried) {
  Make("convert opaque.png -quality 95 o.jpg && exiftool -q -overwrite_original -Orientation#=6 o.jpg && "
       "avifenc -s 10 o.jpg f.avif");
  const std::optional<PictureInfo> info = ReadAvifInfo(File("f.avif"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->orientation, 1);
  EXPECT_EQ(info->width, 13);
  EXPECT_EQ(info->height, 54);
  AvifReader reader(File("f.avif"));
  EXPECT_EQ(ReadWholePicture(reader).width, 13);
  EXPECT_EQ(reader.Finish().Orientation(), 6);
}

// Ten bits a sample come out rounded to the nearest 8-bit value, not cut by a shift. The file is
// lossless RGB of 10 bits (avifenc takes each 16-bit sample to the nearest 10-bit one), so the
// expected values follow from the source.
TEST_F(AvifFiles, TenBitSamplesAreRoundedToEightBits) {
  DeepPicture source{64, 16, {}};
  std::vector<int> tenBits;
  for (int i = 0; i < 64 * 16; ++i)
    for (int c = 0; c < 3; ++c) {
      tenBits.push_back((i * (c + 1)) % 1024);
      source.samples.push_back(static_cast<uint16_t>(std::lround(tenBits.back() * 65535.0 / 1023.0)));
    }
  WritePpm16(source, File("deep.ppm"));
  Make("convert deep.ppm deep.png && avifenc -s 10 -l -d 10 deep.png f.avif");
  const Dib rows = ReadAvif("f.avif");
  ASSERT_EQ(rows.width, 64);
  int roundedDiffersFromShift = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c) {
        const int sample = tenBits[(y * 64 + x) * 3 + c];
        const int expected = static_cast<int>(std::lround(sample * 255.0 / 1023.0));
        roundedDiffersFromShift += expected != sample >> 2;
        ASSERT_EQ(rows.Row(y)[x * 3 + 2 - c], expected) << "pixel " << x << ", " << y << " channel " << c;
      }
  EXPECT_GT(roundedDiffersFromShift, 100) << "the picture must tell rounding from a shift";
}

// A file whose colours are multiplied by alpha gives them straight again: within what the
// premultiplied 8 bits kept of them.
TEST_F(AvifFiles, PremultipliedAlphaIsMadeStraight) {
  Make("avifenc -s 10 -l --premultiply alpha.png f.avif");
  const Dib source = Gradient(54, 13, DibFormat::Bgra32), rows = ReadAvif("f.avif");
  ASSERT_EQ(rows.format, DibFormat::Bgra32);
  ASSERT_EQ(rows.width, 54);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 54; ++x) {
      const uint8_t* s = source.Row(y) + 4 * x;
      const uint8_t* r = rows.Row(y) + 4 * x;
      ASSERT_LE(std::abs(r[3] - s[3]), 1);
      // Premultiplying to 8 bits loses up to half a step of colour * alpha / 255.
      const double allowed = 127.5 / std::max<int>(s[3], 1) + 1.5;
      for (int c = 0; c < 3; ++c) ASSERT_LE(std::abs(r[c] - s[c]), allowed) << x << ", " << y << " channel " << c;
    }
}

TEST_F(AvifFiles, DamagedAndForeignFilesRaise) {
  Make("avifenc -s 10 --min 10 --max 10 opaque.png f.avif && heif-enc -q 50 opaque.png -o f.heic");
  const std::vector<uint8_t> good = ReadBytes(File("f.avif"));
  std::vector<uint8_t> huge = good;
  // ispe: version and flags, then width and height of 32 bits each.
  const auto ispe = std::search(huge.begin(), huge.end(), "ispe", "ispe" + 4) - huge.begin();
  for (const int at : {8, 12}) std::copy_n(std::array<uint8_t, 4>{0, 0, 0x4E, 0x20}.begin(), 4, huge.begin() + ispe + at);
  WriteBytes(File("huge.avif"), huge);
  WriteBytes(File("cut.avif"), {good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() * 3 / 4)});

  EXPECT_FALSE(ReadAvifInfo(File("opaque.png")));
  EXPECT_FALSE(ReadAvifInfo(File("f.heic"))) << "HEIF is the same container with other brands";
  EXPECT_FALSE(ReadAvifInfo(File("missing.avif")));
  EXPECT_THROW(AvifReader reader(File("missing.avif")), EFOpenError);
  for (const char* name : {"opaque.png", "f.heic"}) {
    try {
      AvifReader reader(File(name));
      FAIL() << name << " was read as AVIF";
    } catch (const EInvalidGraphic& error) {
      EXPECT_STREQ(error.what(), msg::kAvifNotAvif) << name;
    }
  }
  // libavif's own limit, the pixel ceiling, refuses it while the boxes are parsed.
  EXPECT_THROW(AvifReader reader(File("huge.avif")), EInvalidGraphic) << "20000 x 20000 declared";
  EXPECT_FALSE(ReadAvifInfo(File("huge.avif")));
  try {
    AvifReader reader(File("cut.avif"));
    ReadWholePicture(reader);
    FAIL() << "a file cut short was read";
  } catch (const EInvalidGraphic& error) {
    EXPECT_STREQ(error.what(), msg::kAvifTruncated);
  }
}

// What the writer writes, avifdec reads: the pixels close to the source, alpha kept, no
// rotation or mirror, and the quality deciding the size.
TEST_F(AvifFiles, WrittenFilesDecodeElsewhere) {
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
    PictureWriteOptions options;
    options.kind = c.kind;
    options.quality = 92;
    WritePictureFile(WriteAvif, Gradient(54, 13, c.format), options, File("w.avif"));
    Make("avifdec w.avif w.png");
    const Dib decoded = ReadPngFile(File("w.png"));
    ASSERT_EQ(decoded.format, c.alphaInFile ? DibFormat::Bgra32 : DibFormat::Bgr24);
    EXPECT_LE(MaxDifference(decoded, Gradient(54, 13, c.alphaInFile ? DibFormat::Bgra32 : DibFormat::Bgr24)), 24);
    EXPECT_EQ(RunShell("avifdec --info " + ShellQuoted(File("w.avif"))).find("irot"), std::string::npos);
  }
  const Dib noise = Noise(64, 48, DibFormat::Bgr24, 3);
  EXPECT_LT(WrittenBytes(WriteAvif, noise, 30), WrittenBytes(WriteAvif, noise, 90));
}

TEST_F(AvifFiles, MetadataRoundTrip) { ExpectMetadataRoundTrip<AvifReader>(WriteAvif, File("m.avif")); }

}  // namespace
}  // namespace velto::test
