// velto-resize -s with the forms of the size grammar: the output sizes, a trailing ">", several
// sizes' outputs and a later run over them, and the texts it refuses.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/Tools.h"
#include "unit/app/BatchFixture.h"
#include "VeltoResizeRun.h"

namespace velto {
namespace {

using testing::JpegSize;
using testing::Size2;
using testing::VeltoResize;

class SizesCli : public ::testing::Test {
 protected:
  testing::BatchFolder folder;
};

// On a 100 x 47 JPEG, written into the subfolder.
TEST_F(SizesCli, EachFormGivesItsOutputSize) {
  const struct {
    const char* size;
    Size2 output;
  } cases[] = {
      {"50", {50, 24}},     {"60x20", {43, 20}},  {"30x", {30, 14}},     {"x20", {43, 20}},
      {"50%", {50, 24}},    {"10^", {21, 10}},    {"40x40^", {40, 40}},  {"50x10!", {50, 10}},
      {"50>", {50, 24}},    {"60 × 20", {43, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    testing::WriteJpeg("a.jpg", 100, 47);
    std::filesystem::remove_all("resized");
    const testing::ToolResult run = VeltoResize(folder.Path(), std::string("-s ") + testing::ShellQuoted(c.size) + " a.jpg");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(JpegSize("resized/a.jpg"), c.output);
  }
}

TEST_F(SizesCli, OnlySmallerPassesOverAPictureAlreadyWithin) {
  testing::WriteJpeg("a.jpg", 100, 47);
  testing::WriteJpeg("b.jpg", 300, 200);
  const testing::ToolResult run = VeltoResize(folder.Path(), "-s '200>' a.jpg b.jpg");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(std::filesystem::exists("resized/a.jpg"));
  EXPECT_EQ(JpegSize("resized/b.jpg"), (Size2{200, 133}));
}

// Several sizes: an output of each, named after the size; a second run over the folder, or a
// recursive one, takes none of them as a source.
TEST_F(SizesCli, SeveralSizesNameTheirOutputsAndALaterRunLeavesThemOut) {
  const struct {
    const char* mode;
    const char* first;   // the 50 output
    const char* second;  // the 40x40^ output
  } cases[] = {
      {"-m prefix", "mini-50-a.jpg", "mini-40x40fill-a.jpg"},
      {"-m subfolder -r", "resized/50/a.jpg", "resized/40x40fill/a.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::filesystem::path place = folder.Path() / (std::string(c.mode).substr(3, 6));
    std::filesystem::create_directory(place);
    testing::WriteJpeg((place / "a.jpg").string(), 100, 47);
    for (int run = 0; run < 2; ++run) {
      const testing::ToolResult result = VeltoResize(place, std::string(c.mode) + " -s '50, 40x40^' .");
      EXPECT_EQ(result.status, 0) << result.output;
      EXPECT_EQ(JpegSize((place / c.first).string()), (Size2{50, 24}));
      EXPECT_EQ(JpegSize((place / c.second).string()), (Size2{40, 40}));
      // Only a.jpg and its two outputs, in the folders they lie in.
      int files = 0;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(place))
        files += entry.is_regular_file() && entry.path().filename().string()[0] != '.';
      EXPECT_EQ(files, 3) << result.output;
    }
  }
}

TEST_F(SizesCli, ATextThatIsNoSizeAndSeveralSizesInOverwriteModeExitWithTwo) {
  testing::WriteJpeg("a.jpg", 100, 47);
  const struct {
    const char* arguments;
    const char* said;
  } cases[] = {
      {"-s 640px a.jpg", "'640px' 不是可用的尺寸"},
      {"-s '640,,320' a.jpg", "1200x1200^"},
      {"-s '800x!' a.jpg", "300x100!"},
      {"-m overwrite -y -s 640,320 a.jpg", "覆写原文件时只能用一个尺寸：'640,320'"},
      {"-s 640,320 -m overwrite --trash a.jpg", "'640,320'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const testing::ToolResult run = VeltoResize(folder.Path(), c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    EXPECT_EQ(JpegSize("a.jpg"), (Size2{100, 47}));
    EXPECT_FALSE(std::filesystem::exists("resized"));
  }
}

}  // namespace
}  // namespace velto
