// The TIFF reader on every layout it converts, against the rows its rules give, and the header
// facts it reports without decoding.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <optional>

#include "platform/tiff/TiffCodec.h"
#include "support/TempDir.h"
#include "unit/platform/tiff/TiffFixtures.h"

namespace velto::test {
namespace {

using velto::testing::TempDir;

// A fixture layout, the PixelKind that both header reading and TiffReader must report for it, and
// the largest channel difference allowed.
struct KindCase {
  TiffLayoutSpec spec;
  PixelKind kind;
  int tolerance;  // 0 but for JPEG
};

TEST(TiffReader, EveryLayoutGivesTheRowsItsRulesSay) {
  // Specs are filled by position (name, photometric, bits, samples, extra, compression, separate
  // planes, tile), leaving the default size of 54 × 13; palette and CMYK files report Rgb.
  const KindCase cases[] = {
      {{"rgb 8", PHOTOMETRIC_RGB, 8, 3}, PixelKind::Rgb, 0},
      {{"rgb 16 lzw", PHOTOMETRIC_RGB, 16, 3, -1, COMPRESSION_LZW}, PixelKind::Rgb, 0},
      {{"rgba 8 straight", PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_UNASSALPHA}, PixelKind::Rgba, 0},
      {{"rgba 8 premultiplied", PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_ASSOCALPHA}, PixelKind::Rgba, 0},
      {{"rgba 16 premultiplied", PHOTOMETRIC_RGB, 16, 4, EXTRASAMPLE_ASSOCALPHA, COMPRESSION_ADOBE_DEFLATE},
       PixelKind::Rgba, 0},
      {{"rgba 16 straight", PHOTOMETRIC_RGB, 16, 4, EXTRASAMPLE_UNASSALPHA}, PixelKind::Rgba, 0},
      {{"grey 8", PHOTOMETRIC_MINISBLACK, 8, 1, -1, COMPRESSION_PACKBITS}, PixelKind::Grey, 0},
      {{"grey 16", PHOTOMETRIC_MINISBLACK, 16, 1}, PixelKind::Grey, 0},
      {{"white is zero", PHOTOMETRIC_MINISWHITE, 8, 1}, PixelKind::Grey, 0},
      {{"grey with alpha", PHOTOMETRIC_MINISBLACK, 8, 2, EXTRASAMPLE_UNASSALPHA}, PixelKind::GreyAlpha, 0},
      {{"grey 4 bits", PHOTOMETRIC_MINISBLACK, 4, 1}, PixelKind::Grey, 0},
      {{"palette 8", PHOTOMETRIC_PALETTE, 8, 1}, PixelKind::Rgb, 0},
      {{"palette 4", PHOTOMETRIC_PALETTE, 4, 1, -1, COMPRESSION_LZW}, PixelKind::Rgb, 0},
      {{"cmyk 8", PHOTOMETRIC_SEPARATED, 8, 4}, PixelKind::Rgb, 0},
      {{"cmyk 16", PHOTOMETRIC_SEPARATED, 16, 4}, PixelKind::Rgb, 0},
      {{"tiles of 16", PHOTOMETRIC_RGB, 8, 3, -1, COMPRESSION_ADOBE_DEFLATE, false, 16}, PixelKind::Rgb, 0},
      {{"tiles with alpha", PHOTOMETRIC_RGB, 16, 4, EXTRASAMPLE_UNASSALPHA, COMPRESSION_NONE, false, 16},
       PixelKind::Rgba, 0},
      {{"palette tiles", PHOTOMETRIC_PALETTE, 8, 1, -1, COMPRESSION_NONE, false, 16}, PixelKind::Rgb, 0},
      {{"separate planes", PHOTOMETRIC_RGB, 8, 3, -1, COMPRESSION_NONE, true}, PixelKind::Rgb, 0},
      {{"jpeg ycbcr", PHOTOMETRIC_YCBCR, 8, 3, -1, COMPRESSION_JPEG}, PixelKind::Rgb, 6},
      {{"jpeg rgb", PHOTOMETRIC_RGB, 8, 3, -1, COMPRESSION_JPEG}, PixelKind::Rgb, 6},
      {{"jpeg grey", PHOTOMETRIC_MINISBLACK, 8, 1, -1, COMPRESSION_JPEG}, PixelKind::Grey, 6},
  };
  TempDir scratch;
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.spec.name);
    // Every case overwrites the same file, so each check sees only its own fixture.
    const std::string path = scratch.File("f.tif");
    WriteTiffFixture(c.spec, path);
    // Header facts only, with no decoding of pixels.
    const std::optional<PictureInfo> info = ReadTiffInfo(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, c.kind);
    EXPECT_EQ(info->width, 54);
    EXPECT_EQ(info->height, 13);
    EXPECT_EQ(info->compression, c.spec.compression);
    EXPECT_EQ(info->lossless, c.spec.compression != COMPRESSION_JPEG);
    TiffReader reader(path);
    EXPECT_EQ(reader.Info().kind, c.kind);
    // A negative difference is how a size or format mismatch shows here; JPEG cases allow up to 6.
    const int difference = MaxDifference(ReadTiffRows(path), ExpectedRows(c.spec));
    EXPECT_GE(difference, 0) << "size or format";
    EXPECT_LE(difference, c.tolerance);
  }
}

// The pixels come as stored; the tag says how to turn them, in both facts alike.
TEST(TiffReader, ReportsTheOrientationTagAndTheStoredSize) {
  TempDir scratch;
  // Covers all eight orientation values; the pixels must match the unturned expected rows each
  // time.
  for (uint16_t orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    TiffLayoutSpec spec{"oriented", PHOTOMETRIC_RGB, 8, 3};
    spec.orientation = orientation;
    WriteTiffFixture(spec, scratch.File("o.tif"));
    const std::optional<PictureInfo> info = ReadTiffInfo(scratch.File("o.tif"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->orientation, orientation);
    TiffReader reader(scratch.File("o.tif"));
    EXPECT_EQ(reader.Info().orientation, orientation);
    // The width is the stored 54 even for orientations that swap the axes.
    EXPECT_EQ(reader.Width(), 54);
    EXPECT_EQ(MaxDifference(ReadTiffRows(scratch.File("o.tif")), ExpectedRows(spec)), 0);
  }
}

// Only the first picture of a file of several pages is read.
TEST(TiffReader, ReadsTheFirstPageOfSeveral) {
  TempDir scratch;
  const TiffLayoutSpec first{"first", PHOTOMETRIC_RGB, 8, 3};
  TiffLayoutSpec second{"second", PHOTOMETRIC_MINISBLACK, 8, 1};
  second.width = 20;
  WriteTiffFixture(first, scratch.File("1.tif"));
  WriteTiffFixture(second, scratch.File("2.tif"));
  // tiffcp joins the two files into one with two pages; the second page has a different width and
  // kind, so reading it would fail the checks below.
  ASSERT_EQ(std::system(("tiffcp " + scratch.File("1.tif") + " " + scratch.File("2.tif") + " " + scratch.File("both.tif"))
                            .c_str()),
            0);
  const std::optional<PictureInfo> info = ReadTiffInfo(scratch.File("both.tif"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 54);
  // The whole decode is compared with the first fixture only.
  EXPECT_EQ(MaxDifference(ReadTiffRows(scratch.File("both.tif")), ExpectedRows(first)), 0);
}

}  // namespace
}  // namespace velto::test
