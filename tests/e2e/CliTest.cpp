/*
 * End-to-end tests that run the velto-resize program through VeltoResize on arguments given as one
 * shell-style string, then check its exit status, its combined output and the files it leaves
 * behind. Each test works inside the fixture's BatchFolder, so relative names such as "a.jpg" and
 * "mini-a.jpg" refer to files in that folder. Expected sizes follow from scaling the longer side,
 * or the upright picture when EXIF says it is turned. Some tests also set up stored settings or
 * environment variables through SettingsSandbox, which puts them back when it goes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/reg.h"
#include "support/SettingsSandbox.h"
#include "support/Tools.h"
#include "unit/app/BatchFixture.h"
#include "VeltoResizeRun.h"

namespace velto {
namespace {

using testing::JpegSize;
using testing::Size2;
using testing::VeltoResize;

// gtest builds a new fixture for every test, so each test starts with a BatchFolder of its own and
// sees no files left by another test.
class Cli : public ::testing::Test {
 protected:
  testing::BatchFolder folder;
};

TEST_F(Cli, HelpListsEveryCommandAndOption) {
  const testing::ToolResult run = VeltoResize(folder.Path(), "--help");
  EXPECT_EQ(run.status, 0);
  for (const char* word : {"resize", "resize-jpg", "resize-gif", "resize-bmp", "gif2jpg", "jpg2gif", "bmp2jpg", "bmp2gif",
                           "rotate", "jpeg-quality", "grayscale", "--size", "--grade", "--mode", "--jpeg-quality",
                           "--keep-date", "--turn", "--level", "--yes", "--keep-going", "--jobs", "--exact", "--keep-animation",
                           "--gif-palette", "--recursive", "--no-enlarge", "--trash", "--help",
                           "--version"})
    EXPECT_NE(run.output.find(word), std::string::npos) << word;
}

// Each string is refused before any file is touched: a missing or non-numeric size, a zero size,
// an unknown grade or option, quality 101, an unknown palette, and --trash outside overwrite mode.
// Every one must exit with 2 and print the usage text.
TEST_F(Cli, BadUsageExitsWithTwo) {
  for (const char* arguments : {"", "--size", "--size 0 a.jpg", "--size x a.jpg", "--grade best a.jpg", "--bogus a.jpg",
                                "-q 101 a.jpg", "--turn up a.jpg", "--jobs 0 a.jpg", "--gif-palette octree a.gif",
                                "-a1 a.gif", "--trash a.jpg", "-m prefix --trash a.jpg"}) {
    const testing::ToolResult run = VeltoResize(folder.Path(), arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_NE(run.output.find("Usage:"), std::string::npos) << arguments;
  }
}

// No mode is given, so each output goes into a "resized" folder beside its own input. The longer
// side becomes 50: 100 x 47 scales to 50 x 23.5, which rounds to 24. The quotes keep "photos/a
// b.jpg" as one argument.
TEST_F(Cli, ResizesIntoTheSubfolderOfEachFilesFolder) {
  std::filesystem::create_directory("photos");
  testing::WriteJpeg("photos/a b.jpg", 100, 47);
  testing::WriteJpeg("c.JPG", 47, 100);
  const testing::ToolResult run = VeltoResize(folder.Path(), "-s 50 'photos/a b.jpg' c.JPG");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(JpegSize("photos/resized/a b.jpg"), (Size2{50, 24}));
  EXPECT_EQ(JpegSize("resized/c.JPG"), (Size2{24, 50}));
}

// The messages speak the language the window would: the stored choice, else the environment's.
TEST_F(Cli, MessagesInTheInterfaceLanguage) {
  struct Case {
    const char* lang;    // LANG, with LANGUAGE, LC_ALL and LC_MESSAGES unset
    const char* stored;  // "jezik", or null for none
    const char* said;
  };
  // A stored "jezik" value outranks LANG: with an English LANG, a stored 2 still gives the Chinese
  // text, and a stored 44 gives English with LANG unset. C.UTF-8 and an unset LANG both fall back
  // to Chinese.
  const Case cases[] = {
      {nullptr, nullptr, "velto-resize: 找不到 gone.jpg\n"},
      {"C.UTF-8", nullptr, "velto-resize: 找不到 gone.jpg\n"},
      {"zh_CN.UTF-8", nullptr, "velto-resize: 找不到 gone.jpg\n"},
      {"en_US.UTF-8", nullptr, "velto-resize: Cannot find gone.jpg\n"},
      {"en_US.UTF-8", "2", "velto-resize: 找不到 gone.jpg\n"},
      {nullptr, "44", "velto-resize: Cannot find gone.jpg\n"},
  };
  testing::SettingsSandbox environment;  // HOME and the store of its own, the variables restored
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) environment.Set(variable, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang ? c.lang : "unset") + ", stored " + (c.stored ? c.stored : "nothing"));
    environment.Set("LANG", c.lang);
    // The store file is removed on every pass, so a value written for one case is never read by
    // the next.
    std::filesystem::remove(environment.StoreFile());
    if (c.stored) WriteRegInteger(SettingsKey, "jezik", std::stoi(c.stored));
    const testing::ToolResult run = VeltoResize(folder.Path(), "gone.jpg");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, c.said);
  }
}

// Without a terminal to ask on, the answer is Cancel, said on stderr with exit status 1 so that a
// script sees nothing was done.
TEST_F(Cli, OverwriteWithoutATerminalOrYesIsCancel) {
  testing::WriteJpeg("a.jpg", 100, 47);
  // All three commands would replace a.jpg, and the test has no terminal to confirm on. Each must
  // print the refusal and leave the 100 x 47 original as it was.
  for (const char* arguments : {"-m overwrite -s 50 a.jpg", "rotate -m overwrite a.jpg", "jpeg-quality -m overwrite a.jpg"}) {
    const testing::ToolResult run = VeltoResize(folder.Path(), arguments);
    EXPECT_EQ(run.status, 1) << arguments;
    EXPECT_NE(run.output.find("velto-resize: 没有终端可以确认覆盖原文件，什么也没有做：请用 -y 确认\n"), std::string::npos)
        << arguments << "\n" << run.output;
    EXPECT_EQ(JpegSize("a.jpg"), (Size2{100, 47})) << arguments;
  }
  // With -y the overwrite goes ahead in place, and 100 x 47 becomes 50 x 24.
  EXPECT_EQ(VeltoResize(folder.Path(), "-m overwrite -y -s 50 a.jpg").status, 0);
  EXPECT_EQ(JpegSize("a.jpg"), (Size2{50, 24}));
}

// With --trash each original goes to the desktop Trash, recorded so that a file manager can put it
// back, and the output takes its name; nothing is left under a hidden name.
TEST_F(Cli, TrashKeepsTheOriginalsOfOverwrite) {
  testing::SettingsSandbox trashHome;
  const std::filesystem::path data = trashHome.Root() / "data";
  trashHome.Set("XDG_DATA_HOME", data.string());
  testing::WriteJpeg("a.jpg", 100, 47);
  testing::WriteJpeg("b.jpg", 47, 100);
  const std::string a = testing::SettingsSandbox::ReadFile("a.jpg");
  const testing::ToolResult run = VeltoResize(folder.Path(), "-m overwrite --trash -y -s 50 a.jpg b.jpg");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(JpegSize("a.jpg"), (Size2{50, 24}));
  EXPECT_EQ(JpegSize("b.jpg"), (Size2{24, 50}));
  EXPECT_EQ(testing::SettingsSandbox::ReadFile(data / "Trash/files/a.jpg"), a);
  EXPECT_NE(testing::SettingsSandbox::ReadFile(data / "Trash/info/a.jpg.trashinfo")
                .find("Path=" + (folder.Path() / "a.jpg").string()),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(data / "Trash/files/b.jpg"));
  // Only the two outputs remain in the folder: no resized subfolder and no leftover temporary
  // file.
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

// However often and by whatever path a file is named, it is turned once; a link beside its
// target is the target, and stays a link.
TEST_F(Cli, AFileNamedTwiceIsTurnedOnce) {
  // Each list names D/a.jpg more than once: through its folder and by name, through D and ./D,
  // through the symlink, and with two jobs across four spellings. Turning it twice would bring
  // back 64 x 48, so 48 x 64 proves it was turned exactly once.
  for (const char* arguments : {"D D/a.jpg", "D ./D", "D/a.jpg D/link.jpg", "-j 2 D D/a.jpg D/./a.jpg ./D/"}) {
    SCOPED_TRACE(arguments);
    std::filesystem::remove_all("D");
    std::filesystem::create_directory("D");
    testing::WriteJpeg("D/a.jpg", 64, 48);
    std::filesystem::create_symlink("a.jpg", "D/link.jpg");
    const testing::ToolResult run = VeltoResize(folder.Path(), std::string("rotate -m overwrite -y ") + arguments);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(JpegSize("D/a.jpg"), (Size2{48, 64}));
    // The link must still be a link, which shows the output went to the target and was not written
    // over the link.
    EXPECT_TRUE(std::filesystem::is_symlink("D/link.jpg"));
  }
}

TEST_F(Cli, AFailureIsReportedWithTheFileAndKeepGoingFinishesTheRest) {
  testing::WriteJpeg("1.jpg", 100, 47);
  std::ofstream("2.jpg") << "broken";
  testing::WriteJpeg("3.jpg", 100, 47);
  // Without -k the batch stops at the broken 2.jpg. 1.jpg is already done, 3.jpg is never reached,
  // and the exit status is 1.
  testing::ToolResult run = VeltoResize(folder.Path(), "-m prefix -s 50 1.jpg 2.jpg 3.jpg");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("2.jpg: JPEG 错误 #"), std::string::npos) << run.output;
  EXPECT_TRUE(folder.Exists("mini-1.jpg"));
  EXPECT_FALSE(folder.Exists("mini-3.jpg"));

  // With -k the failure is still reported with status 1, but 3.jpg is resized as well.
  run = VeltoResize(folder.Path(), "-m prefix -s 50 -k 1.jpg 2.jpg 3.jpg");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(folder.Exists("mini-3.jpg"));
}

TEST_F(Cli, ReadsTheStoredSizeAndWritesNoSettings) {
  testing::WriteJpeg("a.jpg", 100, 47);
  EXPECT_EQ(VeltoResize(folder.Path(), "-m prefix a.jpg").status, 0);
  // Without -s the size comes from settings, here 640. 100 x 47 grows to 640 x 300.8, which rounds
  // to 301. The config folder must not appear afterwards, so the run wrote no settings.
  EXPECT_EQ(JpegSize("mini-a.jpg"), (Size2{640, 301}));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "velto-image-resizer"));
}

TEST_F(Cli, PhotosAreResizedUprightUnlessExact) {
  // Stored 24 x 56 with EXIF Orientation 6: 56 x 24 seen upright.
  std::filesystem::copy_file(VELTO_TEST_DATA_DIR "/orientation/orientation-6.jpg", folder.Path() / "o.jpg");
  // The long side of the upright 56 x 24 picture goes to 28, giving 28 x 12. With --exact the
  // stored 24 x 56 is scaled as it is, giving 12 x 28.
  ASSERT_EQ(VeltoResize(folder.Path(), "-m prefix -s 28 o.jpg").status, 0);
  EXPECT_EQ(JpegSize("mini-o.jpg"), (Size2{28, 12}));
  ASSERT_EQ(VeltoResize(folder.Path(), "-m prefix -s 28 --exact o.jpg").status, 0);
  EXPECT_EQ(JpegSize("mini-o.jpg"), (Size2{12, 28}));
}

TEST_F(Cli, EveryGifCommandReadsAndWritesGifFiles) {
  testing::WriteBmp("a.bmp", 40, 30);
  testing::WriteJpeg("b.jpg", 30, 40);
  const struct {
    const char* arguments;
    const char* output;
    Size2 size;
  } steps[] = {
      {"bmp2gif a.bmp", "a.bmp.gif", {40, 30}},
      {"jpg2gif b.jpg", "b.jpg.gif", {30, 40}},
      {"-m prefix -s 20 a.bmp.gif b.jpg.gif", "mini-a.bmp.gif", {20, 15}},
      {"resize-gif -m prefix -s 8 -g fast b.jpg.gif", "mini-b.jpg.gif", {6, 8}},
      {"rotate -m prefix -t left a.bmp.gif", "left-a.bmp.gif", {30, 40}},
  };
  // The steps depend on each other: the GIFs made by bmp2gif and jpg2gif, named by adding ".gif",
  // are what the later steps read. 40 x 30 at 20 gives 20 x 15, 30 x 40 at 8 gives 6 x 8, and
  // "left" swaps 40 x 30 to 30 x 40.
  for (const auto& step : steps) {
    const testing::ToolResult run = VeltoResize(folder.Path(), step.arguments);
    EXPECT_EQ(run.status, 0) << step.arguments << "\n" << run.output;
    EXPECT_EQ(testing::GifSize(step.output), step.size) << step.arguments;
  }
  // gif2jpg also names its output by adding an extension, here ".jpg".
  EXPECT_EQ(VeltoResize(folder.Path(), "gif2jpg left-a.bmp.gif").status, 0);
  EXPECT_EQ(JpegSize("left-a.bmp.gif.jpg"), (Size2{30, 40}));
}

TEST_F(Cli, GifOptionsKeepTheFramesAndTakeEachFramesColours) {
  // Three frames of one colour each, off the web cube.
  TGIFImage animation;
  animation.ReductionMethod = rdNone;
  // The components 200 and 40 are not multiples of 51, so a frame mapped to the web cube changes
  // colour, while an adaptive palette can keep the colour exactly.
  for (const TColor color : {RGB(200, 40, 40), RGB(40, 200, 40), RGB(40, 40, 200)}) {
    TBitmap frame;
    frame.SetPixelFormat(pf24bit);
    frame.SetSize(40, 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) frame.SetPixel(x, y, color);
    animation.AddFrame(frame);
  }
  animation.SaveToFile("a.gif");
  const struct {
    const char* arguments;
    const char* output;
    int frames;
    bool cube;  // the first pixel shows a colour of the web cube
  } runs[] = {
      {"-m prefix -s 20 a.gif", "mini-a.gif", 1, true},
      {"-m prefix -s 20 -a a.gif", "mini-a.gif", 3, true},
      {"-m prefix -s 20 --gif-palette adaptive a.gif", "mini-a.gif", 1, false},
      {"resize-gif -m prefix -s 20 -g fast --keep-animation -p adaptive a.gif", "mini-a.gif", 3, false},
      {"rotate -m prefix -a -p cube a.gif", "right-a.gif", 3, true},
  };
  // By default only the first frame is kept; -a or --keep-animation keeps all three. A rotate
  // without -t writes the "right-" prefix.
  for (const auto& run : runs) {
    SCOPED_TRACE(run.arguments);
    const testing::ToolResult result = VeltoResize(folder.Path(), run.arguments);
    ASSERT_EQ(result.status, 0) << result.output;
    TGIFImage out;
    out.LoadFromFile(run.output);
    EXPECT_EQ(out.Frames().ItemCount(), run.frames);
    TGIFSubImage& first = *out.Frames().ItemAt(0);
    const TGIFColor shown = first.LocalColors().Entry(first.PixelAt(0, 0));
    // Web cube components are multiples of 51 (0, 51, ..., 255), so this tells which palette
    // coloured the first pixel.
    EXPECT_EQ(shown.Red % 51 == 0 && shown.Green % 51 == 0 && shown.Blue % 51 == 0, run.cube);
  }
}

// A TIFF stored sideways (Orientation 6) comes out upright in both grades, as a TIFF that says
// Orientation 1, at the size the upright picture scales to: turned once, by the program.
TEST_F(Cli, ResizesATiffUprightInBothGrades) {
  // Tag 274 is the TIFF Orientation. Value 6 makes the stored 100 x 40 picture 40 x 100 when
  // upright, so -s 50 must give 20 x 50.
  ASSERT_EQ(testing::RunTool("convert -size 100x40 gradient:red-blue -compress lzw side.tif && tiffset -s 274 6 side.tif")
                .status,
            0);
  for (const char* grade : {"fast", "quality"}) {
    SCOPED_TRACE(grade);
    const testing::ToolResult run = VeltoResize(folder.Path(), std::string("-s 50 -m prefix -g ") + grade + " side.tif");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string info = testing::RunTool("tiffinfo mini-side.tif 2>&1").output;
    EXPECT_NE(info.find("Image Width: 20 Image Length: 50"), std::string::npos) << info;
    EXPECT_NE(info.find("Orientation: row 0 top, col 0 lhs"), std::string::npos) << info;
    EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
    // Both grades write the same mini- name, so the output is removed before the next grade runs.
    std::filesystem::remove("mini-side.tif");
  }
}

// A JPEG XL made from a JPEG stored sideways carries the orientation in its header: the decoder
// turns it, and the output is upright once, at the size the upright picture scales to.
TEST_F(Cli, ResizesAJpegXlUprightInBothGrades) {
  // exiftool writes Orientation 6 into the JPEG, and cjxl carries it into the JPEG XL header.
  ASSERT_EQ(testing::RunTool("convert -size 100x40 gradient:red-blue -quality 95 flat.jpg && "
                             "exiftool -q -Orientation#=6 -o side.jpg flat.jpg && cjxl side.jpg side.jxl >/dev/null 2>&1")
                .status,
            0);
  for (const char* grade : {"fast", "quality"}) {
    SCOPED_TRACE(grade);
    const testing::ToolResult run = VeltoResize(folder.Path(), std::string("-s 50 -m prefix -g ") + grade + " side.jxl");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string info = testing::RunTool("jxlinfo -v mini-side.jxl 2>&1").output;
    EXPECT_NE(info.find("JPEG XL image, 20x50"), std::string::npos) << info;
    EXPECT_NE(info.find("Orientation: 1"), std::string::npos) << info;
    // Decoding to PNG checks the pixels themselves as well as the header: a picture turned twice,
    // or not at all, would decode as 50 x 20.
    EXPECT_EQ(testing::RunTool("djxl mini-side.jxl out.png >/dev/null 2>&1 && identify -format %wx%h out.png").output,
              "20x50");
    std::filesystem::remove("mini-side.jxl");
  }
}

}  // namespace
}  // namespace velto
