// The JPEG XL reader on files made by cjxl: kinds, lossless or not, the picture turned upright
// once, metadata boxes, and broken or lying files.

#include <gtest/gtest.h>

#include <optional>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/metadata/PictureMetadata.h"
#include "support/AddressSpaceLimit.h"
#include "unit/platform/jxl/JxlTestSupport.h"

namespace velto::test {
namespace {

TEST(JxlReader, KindsAndCodingsReadBack) {
  struct Case {
    const char* name;
    PixelKind kind;
    const char* options;  // cjxl's
    bool lossless;
    int tolerance;
  };
  const Case cases[] = {
      {"rgb lossless", PixelKind::Rgb, "-d 0", true, 0},
      {"rgba lossless", PixelKind::Rgba, "-d 0", true, 0},
      {"grey lossless", PixelKind::Grey, "-d 0", true, 0},
      {"grey and alpha lossless", PixelKind::GreyAlpha, "-d 0", true, 0},
      {"rgb lossy", PixelKind::Rgb, "-d 1", false, 24},
      {"rgba lossy", PixelKind::Rgba, "-d 1", false, 24},
  };
  TempDir scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Dib picture = SmoothPicture(c.kind);
    WritePnm(picture, c.kind, scratch.File(HasAlpha(c.kind) ? "in.pam" : "in.pnm"));
    RunIn(scratch, std::string("cjxl ") + c.options + (HasAlpha(c.kind) ? " in.pam" : " in.pnm") + " f.jxl");
    const std::optional<PictureInfo> info = ReadJxlInfo(scratch.File("f.jxl"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, c.kind);
    EXPECT_EQ(info->lossless, c.lossless);
    EXPECT_EQ(info->width, 54);
    EXPECT_EQ(info->height, 13);
    JxlReader reader(scratch.File("f.jxl"));
    EXPECT_EQ(reader.Info().kind, c.kind);
    const int difference = MaxDifference(ReadAllRows(reader), picture);
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, c.tolerance);
    // Pixels in sRGB need no profile.
    EXPECT_TRUE(reader.Finish().icc.empty());
  }
}

// A JPEG stored sideways (EXIF Orientation 6) and recompressed: the header's orientation is
// applied by the decoder, so the facts are the upright picture's, with orientation 1, and the
// rows are upright: the source's left half (red) on top. Its reconstruction data make it no
// lossless source, though the codestream keeps the JPEG's colours.
TEST(JxlReader, TurnsThePictureUprightOnceAndKnowsARecompressedJpeg) {
  TempDir scratch;
  RunIn(scratch, "convert -size 54x13 xc:red -fill blue -draw 'rectangle 27,0 53,12' -quality 95 two.jpg && "
                 "exiftool -q -Orientation#=6 -o side.jpg two.jpg && cjxl side.jpg side.jxl");
  const std::optional<PictureInfo> info = ReadJxlInfo(scratch.File("side.jxl"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 13);
  EXPECT_EQ(info->height, 54);
  EXPECT_EQ(info->orientation, 1);
  JxlReader reader(scratch.File("side.jxl"));
  EXPECT_EQ(reader.Info().orientation, 1);
  const Dib rows = ReadAllRows(reader);
  ASSERT_EQ(rows.width, 13);
  const uint8_t* top = rows.Row(6) + 6 * 3;
  const uint8_t* bottom = rows.Row(47) + 6 * 3;
  EXPECT_GT(top[2], 200);  // red
  EXPECT_LT(top[0], 60);
  EXPECT_GT(bottom[0], 200);  // blue
  EXPECT_LT(bottom[2], 60);
  const PictureMetadata& metadata = reader.Finish();
  EXPECT_FALSE(reader.Info().lossless);
  // The Exif box (compressed by cjxl) still says 6: it is informational in this format.
  EXPECT_EQ(metadata.Orientation(), 6);
}

TEST(JxlReader, BrokenFilesFailWithTheProgramsError) {
  TempDir scratch;
  WritePnm(SmoothPicture(PixelKind::Rgb), PixelKind::Rgb, scratch.File("in.pnm"));
  RunIn(scratch, "cjxl -d 0 in.pnm good.jxl");
  std::ifstream in(scratch.File("good.jxl"), std::ios::binary);
  const std::string good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string garbled = good;
  for (size_t i = garbled.size() / 3; i < garbled.size(); ++i) garbled[i] = char(i * 131);
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"not jpeg xl", "GIF89a and so on", msg::kNotJxl},
      {"header cut", good.substr(0, 5), msg::kJxlCorrupt},
      {"cut in half", good.substr(0, good.size() / 2), msg::kJxlTruncated},
      {"garbled", garbled, msg::kJxlCorrupt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(scratch.File("bad.jxl"), std::ios::binary) << c.bytes;
    std::string failure;
    try {
      JxlReader reader(scratch.File("bad.jxl"));
      ReadAllRows(reader);
      reader.Finish();
    } catch (const EInvalidGraphic& e) {
      failure = e.what();
    }
    EXPECT_EQ(failure, c.message);
  }
}

// 8192 x 4096 white pixels in a file of a few hundred bytes: refused when it is opened, before
// the picture's memory is taken.
TEST(JxlReader, AFileFarTooSmallForItsSizeIsRefusedAtOnce) {
  TempDir scratch;
  RunIn(scratch, "convert -size 8192x4096 xc:white white.png && cjxl -d 0 -e 1 white.png white.jxl");
  bool outOfMemory = false;
  const std::string failure = velto::testing::RunWithinAddressSpace(uint64_t(64) << 20, [&] {
    try {
      JxlReader reader(scratch.File("white.jxl"));
    } catch (const EOutOfMemory&) {
      outOfMemory = true;
    }
  });
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(outOfMemory);
}

}  // namespace
}  // namespace velto::test
