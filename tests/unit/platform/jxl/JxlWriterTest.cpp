// The JPEG XL writer: kinds read back lossless or within a lossy bound, the quality's distance,
// and the metadata boxes and profile as jxlinfo and the reader find them.

#include <gtest/gtest.h>

#include "platform/core/Streams.h"
#include "unit/platform/jpeg/ExifTestSupport.h"
#include "unit/platform/jxl/JxlTestSupport.h"

namespace velto::test {
namespace {

// The stream is a local, so it goes out of scope when Write returns, before any caller opens the
// same path to read it back.
void Write(const Dib& pixels, const PictureWriteOptions& options, const std::string& path) {
  TFileStream out(path, TFileMode::fmCreate);
  WriteJxl(pixels, options, out);
}

// Runs four kinds, each lossless and lossy, which makes eight encodes into the same scratch file,
// each overwriting the last. A lossless picture must come back with a difference of 0; a lossy one
// at quality 90 may be off by at most 32.
TEST(JxlWriter, EveryKindReadsBack) {
  TempDir scratch;
  for (const PixelKind kind : {PixelKind::Rgb, PixelKind::Rgba, PixelKind::Grey, PixelKind::GreyAlpha})
    for (const bool lossless : {true, false}) {
      // The kind is printed as its integer, and the same file name is reused on every pass, so
      // this trace is how a failure shows which run broke.
      SCOPED_TRACE(::testing::Message() << "kind " << int(kind) << (lossless ? " lossless" : " lossy"));
      PictureWriteOptions options;
      options.kind = kind;
      options.lossless = lossless;
      options.quality = 90;
      const Dib picture = SmoothPicture(kind);
      Write(picture, options, scratch.File("w.jxl"));
      const std::optional<PictureInfo> info = ReadJxlInfo(scratch.File("w.jxl"));
      ASSERT_TRUE(info);
      EXPECT_EQ(info->kind, kind);
      EXPECT_EQ(info->lossless, lossless);
      JxlReader reader(scratch.File("w.jxl"));
      const int difference = MaxDifference(ReadAllRows(reader), picture);
      EXPECT_GE(difference, 0);
      EXPECT_LE(difference, lossless ? 0 : 32);
    }
}

TEST(JxlWriter, QualityMapsToTheReferenceEncodersDistance) {
  const struct {
    int quality;
    float distance;
  } cases[] = {{100, 0.1f}, {90, 1.0f}, {89, 1.09f}, {30, 6.4f}, {1, 38.92f}};
  for (const auto& c : cases) EXPECT_NEAR(JxlDistanceOfQuality(c.quality), c.distance, 0.05f) << c.quality;
  // A lower quality makes a smaller file.
  TempDir scratch;
  PictureWriteOptions options;
  options.quality = 95;
  // The same picture and options are used for both files, with only the quality changed, so any
  // difference in size comes from the quality alone.
  Write(SmoothPicture(PixelKind::Rgb), options, scratch.File("95.jxl"));
  options.quality = 40;
  Write(SmoothPicture(PixelKind::Rgb), options, scratch.File("40.jxl"));
  EXPECT_LT(std::filesystem::file_size(scratch.File("40.jxl")), std::filesystem::file_size(scratch.File("95.jxl")));
}

TEST(JxlWriter, CarriesTheExifThePacketAndTheProfile) {
  TempDir scratch;
  // A profile the library knows to be valid: the one it makes for a grey picture of gamma 2.2.
  WritePnm(SmoothPicture(PixelKind::Rgb), PixelKind::Rgb, scratch.File("in.pnm"));
  RunIn(scratch, "convert in.pnm -gamma 1 -define png:include-chunk=gAMA in.png && cjxl -d 0 in.png gamma.jxl");
  std::vector<uint8_t> profile;
  {
    // The reader lives only inside this block. The profile is copied out of what Finish returns
    // before the reader goes away.
    JxlReader reader(scratch.File("gamma.jxl"));
    profile = reader.Finish().icc;
  }
  ASSERT_FALSE(profile.empty()) << "a picture in gamma 2.2 is not plain sRGB";

  ExifBuilder builder;
  // IFD0 holds an ASCII tag and the orientation tag 0x0112 set to 1. The built bytes must come
  // back from the reader exactly as they went in.
  builder.ifd0 = {builder.Ascii(0x010F, "Velto"), builder.Short(0x0112, 1)};
  PictureWriteOptions options;
  options.lossless = true;
  options.metadata.exif = builder.Build();
  options.metadata.xmp = {'<', 'x', ':', 'x', 'm', 'p', 'm', 'e', 't', 'a', '/', '>'};
  options.metadata.icc = profile;
  Write(SmoothPicture(PixelKind::Rgb), options, scratch.File("m.jxl"));

  // jxlinfo -v lists the box types in quotes. The XMP box type is "xml " with a trailing space, so
  // the search includes the space.
  const std::string boxes = RunIn(scratch, "jxlinfo -v m.jxl");
  EXPECT_NE(boxes.find("\"Exif\""), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("\"xml \""), std::string::npos) << boxes;
  JxlReader reader(scratch.File("m.jxl"));
  const PictureMetadata& metadata = reader.Finish();
  EXPECT_EQ(metadata.exif, options.metadata.exif);
  EXPECT_EQ(metadata.xmp, options.metadata.xmp);
  EXPECT_EQ(metadata.icc, profile);
}

}  // namespace
}  // namespace velto::test
