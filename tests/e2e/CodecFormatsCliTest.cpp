// velto-resize on the formats read and written through their own libraries, checked with each
// format's own decoder: both grades give the asked size, upright once, and the output's EXIF says
// Orientation 1.

#include <gtest/gtest.h>

#include <string>

#include "support/Tools.h"
#include "unit/app/BatchFixture.h"

namespace velto {
namespace {

struct FormatCase {
  const char* name;
  // Makes a.EXT, 120 x 60 as stored, from a.png (120 x 60) and o.jpg (the same with EXIF Orientation 6).
  const char* make;
  const char* file;
  // Prints the width and height of out.EXT as the format's own decoder makes it.
  const char* decodedSize;
  const char* upright;  // "WxH" of a 50-pixel output
};

class CodecFormatsCli : public ::testing::TestWithParam<FormatCase> {
 protected:
  testing::BatchFolder folder;
};

TEST_P(CodecFormatsCli, BothGradesResizeUprightOnce) {
  const FormatCase& c = GetParam();
  const testing::ToolResult made =
      testing::RunInFolder(folder.Path(), std::string("convert -size 120x60 gradient:navy-orange a.png && convert a.png o.jpg && "
                                          "exiftool -q -overwrite_original -Orientation#=6 o.jpg && ") + c.make);
  ASSERT_EQ(made.status, 0) << made.output;
  for (const char* grade : {"fast", "quality"}) {
    SCOPED_TRACE(grade);
    const std::string out = std::string("mini-") + c.file;
    const testing::ToolResult run = testing::RunInFolder(
        folder.Path(), testing::ShellQuoted(VELTO_RESIZE_PROGRAM) + " -m prefix -s 50 -g " + grade + " " + c.file);
    ASSERT_EQ(run.status, 0) << run.output;
    const testing::ToolResult size =
        testing::RunInFolder(folder.Path(), "cp " + out + " out." + std::string(c.file).substr(2) + " && " + c.decodedSize);
    EXPECT_EQ(size.output, c.upright);
    const testing::ToolResult orientation = testing::RunInFolder(folder.Path(), "exiftool -s3 -n -Orientation " + out);
    EXPECT_TRUE(orientation.output.empty() || orientation.output == "1\n") << orientation.output;
  }
}

// heif-enc keeps the JPEG's EXIF block and writes no rotation: the EXIF Orientation 6 inside is
// only carried, and the picture stays as stored. avifenc keeps the block too, but turns its
// Orientation 6 into a rotation (irot 3) that the reader applies: turned once, 25 x 50, where
// applying the EXIF Orientation as well would turn it on to 50 x 25.
INSTANTIATE_TEST_SUITE_P(
    Formats, CodecFormatsCli,
    ::testing::Values(FormatCase{"heif", "heif-enc -q 80 o.jpg -o a.heic", "a.heic",
                                 "heif-convert out.heic out.png >/dev/null && identify -format %wx%h out.png", "50x25"},
                      FormatCase{"avif", "avifenc -s 10 o.jpg a.avif >/dev/null", "a.avif",
                                 "avifdec out.avif out.png >/dev/null && identify -format %wx%h out.png", "25x50"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// The libraries of HEIF, AVIF, JPEG XL and TIFF come with the first picture of their format, in
// that format's module beside the program, not with every start: a JPEG run maps none of them.
TEST(CodecModules, LoadWithTheFirstPictureOfTheirFormat) {
  testing::BatchFolder folder;
  const testing::ToolResult made = testing::RunInFolder(folder.Path(), "convert -size 60x40 gradient:navy-orange a.jpg && convert a.jpg b.tif");
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string run = "LD_DEBUG=files " + testing::ShellQuoted(VELTO_RESIZE_PROGRAM) + " -m prefix -s 30 ";

  const testing::ToolResult jpeg = testing::RunInFolder(folder.Path(), run + "a.jpg");
  ASSERT_EQ(jpeg.status, 0) << jpeg.output;
  EXPECT_NE(jpeg.output.find("file=libjpeg"), std::string::npos) << "the loader's report names what loads";
  for (const char* library : {"libheif", "libavif", "libjxl", "libtiff", "velto-heif.so", "velto-avif.so",
                              "velto-jxl.so", "velto-tiff.so"})
    EXPECT_EQ(jpeg.output.find(library), std::string::npos) << library;

  const testing::ToolResult tiff = testing::RunInFolder(folder.Path(), run + "b.tif");
  ASSERT_EQ(tiff.status, 0) << tiff.output;
  EXPECT_NE(tiff.output.find("lib/velto-image-resizer/velto-tiff.so"), std::string::npos) << tiff.output;
  EXPECT_NE(tiff.output.find("file=libtiff"), std::string::npos);
  EXPECT_EQ(tiff.output.find("libheif"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "mini-b.tif"));

  // A program without its modules still does everything else, and says why it cannot read a TIFF.
  std::filesystem::copy_file(VELTO_RESIZE_PROGRAM, folder.Path() / "alone");
  const testing::ToolResult alone = testing::RunInFolder(folder.Path(), "./alone -m subfolder -k -s 20 a.jpg b.tif");
  EXPECT_EQ(alone.status, 1) << alone.output;
  EXPECT_NE(alone.output.find("无法载入图片格式模块 velto-tiff.so"), std::string::npos) << alone.output;
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "resized" / "a.jpg"));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "resized" / "b.tif"));
}

}  // namespace
}  // namespace velto
