// velto-resize on folders: a folder stands for the pictures the file list shows
// in it, --recursive walks its tree without taking earlier outputs, links or
// hidden folders, no run takes the outputs written beside their sources,
// --no-enlarge leaves small pictures alone, and a name that gives nothing is
// never a silent success.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/PermissionBits.h"
#include "support/Tools.h"
#include "unit/app/BatchFixture.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using testing::JpegSize;
using testing::Size2;

// Runs velto-resize in folder, stdin from /dev/null, stdout and stderr
// together. As root, the program runs held to the permission bits, so that a
// folder without read permission is one for it too.
testing::ToolResult VeltoResize(const fs::path& folder, const std::string& arguments) {
  const testing::ToolResult run =
      testing::RunTool("cd " + testing::ShellQuoted(folder.string()) + " && " + testing::HeldToPermissionBits() +
                       testing::ShellQuoted(VELTO_RESIZE_PROGRAM) + " " + arguments + " </dev/null 2>&1");
  return {WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1, run.output};
}

constexpr const char* kLockedStayOpen =
    "root here cannot give up passing permissions: the locked folders stay open to it";

// The tree every case starts from:
//
//   top/a.jpg 100 x 47, top/B.GIF 60 x 40, top/c.bmp 30 x 20, top/.hidden.jpg,
//   top/notes.txt top/sub/d.jpg 80 x 80, top/sub/resized/old.jpg (an earlier
//   output) top/resizer/x.jpg (another command's earlier output),
//   top/.cache/h.jpg (a hidden folder) top/sub/loop -> ..   top/sub/out ->
//   ../../outside (outside/z.jpg) top/locked/e.jpg, the folder without read
//   permission top/shut/f.jpg top/shut/deeper/, the folder that may be listed
//   but not entered top/sub/e.jpg -> ../locked/e.jpg (a link that cannot be
//   followed: left out, its folder still read) top/empty/ (a text file only)
class FolderArguments : public ::testing::Test {
 protected:
  FolderArguments() {
    heldToBits = testing::CanHoldProgramsToPermissionBits();
    for (const char* name :
         {"top/sub/resized", "top/resizer", "top/.cache", "top/locked", "top/shut/deeper", "top/empty", "outside"})
      fs::create_directories(name);
    testing::WriteJpeg("top/a.jpg", 100, 47);
    testing::WriteGif("top/B.GIF", 60, 40);
    testing::WriteBmp("top/c.bmp", 30, 20);
    for (const char* name : {"top/.hidden.jpg", "top/sub/resized/old.jpg", "top/resizer/x.jpg", "top/.cache/h.jpg",
                             "top/locked/e.jpg", "top/shut/f.jpg", "outside/z.jpg"})
      testing::WriteJpeg(name, 90, 30);
    testing::WriteJpeg("top/sub/d.jpg", 80, 80);
    std::ofstream("top/notes.txt") << "not a picture";
    std::ofstream("top/empty/notes.txt") << "not a picture";
    fs::create_directory_symlink("..", "top/sub/loop");
    fs::create_directory_symlink("../../outside", "top/sub/out");
    fs::create_symlink("../locked/e.jpg", "top/sub/e.jpg");
    Lock();
  }
  ~FolderArguments() override { Unlock(); }

  void Unlock() const {
    for (const char* name : {"top/locked", "top/shut"}) ::chmod((folder.Path() / name).c_str(), 0755);
  }
  void Lock() const {
    ::chmod((folder.Path() / "top/locked").c_str(), 0);
    ::chmod((folder.Path() / "top/shut").c_str(), 0444);
  }

  // Whether name is there, looked for with the folders open: a user who is not root may not
  // look into them, and their being shut must not pass for the name's absence.
  bool Exists(const char* name) const {
    Unlock();
    const bool there = folder.Exists(name);
    Lock();
    return there;
  }

  testing::BatchFolder folder;
  bool heldToBits = false;  // the program meets the locked folders as any user would
};

TEST_F(FolderArguments, NamesFoldersTreesAndSmallPictures) {
  if (!heldToBits) GTEST_SKIP() << kLockedStayOpen;
  const struct {
    const char* arguments;
    int status;
    std::vector<const char*> written;
    std::vector<const char*> absent;
    std::vector<const char*> reported;  // in the program's output
  } cases[] = {
      // The folder's pictures as the file list shows them; neither hidden files
      // nor subfolders.
      {"-s 50 top",
       0,
       {"top/resized/a.jpg", "top/resized/B.GIF", "top/resized/c.bmp"},
       {"top/resized/.hidden.jpg", "top/resized/notes.txt", "top/sub/resized/d.jpg"},
       {}},
      {"-s 50 top/", 0, {"top/resized/a.jpg"}, {}, {}},
      // The tree: each subfolder's outputs beside its pictures; earlier
      // outputs, hidden folders
      // and links stay out, and the folder that cannot be read is reported, the
      // rest still done.
      {"-s 50 -r top",
       1,
       {"top/resized/a.jpg", "top/sub/resized/d.jpg"},
       {"top/sub/resized/resized", "top/resizer/resized", "top/.cache/resized", "outside/resized",
        "top/locked/resized"},
       {"无法读取 top/locked", "无法读取 top/shut"}},
      // A folder that may be listed but not entered cannot be read either.
      {"-s 50 top/shut", 1, {}, {}, {"无法读取 top/shut"}},
      // Nothing written, nowhere an output folder.
      {"-s 200 -n -r top", 1, {}, {"top/resized", "top/empty/resized"}, {}},
      // Never enlarge: 30 x 20 and 60 x 40 are not above 60; 100 x 47 is.
      {"-s 60 -n top", 0, {"top/resized/a.jpg"}, {"top/resized/c.bmp", "top/resized/B.GIF"}, {}},
      {"resize-bmp -s 60 --no-enlarge top/c.bmp", 0, {}, {"top/resizer/c.bmp"}, {}},
      // Only the resize commands: a turn keeps the size anyway.
      {"rotate -n -s 60 top/c.bmp", 0, {"top/resizer/c.bmp"}, {}, {}},
      // Names that give nothing: each reported, the others still done, the
      // status 1.
      {"-s 50 missing.jpg top/sub", 1, {"top/sub/resized/d.jpg"}, {"top/sub/resized/e.jpg"}, {"找不到 missing.jpg"}},
      {"-s 50 top/empty", 1, {}, {"top/empty/resized"}, {"top/empty 中没有可以调整的图片"}},
      {"-s 50 /dev/null", 1, {}, {"resized"}, {"/dev/null 既不是文件也不是文件夹"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    fs::remove_all("top/resized");
    fs::remove_all("top/resizer/c.bmp");
    fs::remove_all("top/sub/resized/d.jpg");
    const testing::ToolResult run = VeltoResize(folder.Path(), c.arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    for (const char* name : c.written) EXPECT_TRUE(Exists(name)) << name;
    for (const char* name : c.absent) EXPECT_FALSE(Exists(name)) << name;
    for (const char* text : c.reported) EXPECT_NE(run.output.find(text), std::string::npos) << run.output;
    // The walk never went round the loop.
    EXPECT_EQ(run.output.find("loop/"), std::string::npos) << run.output;
  }
}

TEST_F(FolderArguments, ASecondRunOverTheTreeTakesNoneOfTheFirstRunsOutputs) {
  if (!heldToBits) GTEST_SKIP() << kLockedStayOpen;
  fs::remove_all("top/sub/resized");
  fs::remove_all("top/resizer");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(VeltoResize(folder.Path(), "-s 50 -r top").status,
              1);  // the locked folder
    EXPECT_TRUE(folder.Exists("top/resized/a.jpg"));
    EXPECT_EQ(JpegSize("top/sub/resized/d.jpg"), (Size2{50, 50}));
    EXPECT_FALSE(folder.Exists("top/resized/resized"));
    EXPECT_FALSE(folder.Exists("top/sub/resized/resized"));
  }
}

// A folder's earlier outputs in prefix mode, a prefix + the name of a picture
// beside them, are left alone by every later run in every mode; a file that
// only starts like one, with no source beside it, is the user's own and taken.
TEST_F(FolderArguments, ARunLeavesOutTheOutputsBesideTheirSources) {
  testing::WriteJpeg("top/sub/mini-x.jpg", 80, 80);
  const struct {
    const char* arguments;
    std::vector<const char*> written;
    std::vector<const char*> absent;
  } runs[] = {
      {"-m prefix -s 50 top/sub", {"top/sub/mini-d.jpg", "top/sub/mini-mini-x.jpg"}, {}},
      {"-m prefix -s 50 top/sub", {}, {"top/sub/mini-mini-d.jpg", "top/sub/mini-mini-mini-x.jpg"}},
      {"rotate -m prefix top/sub", {"top/sub/right-d.jpg"}, {"top/sub/right-mini-d.jpg"}},
      {"rotate -m prefix -t 180 top/sub", {"top/sub/180-d.jpg"}, {"top/sub/180-right-d.jpg"}},
      {"jpeg-quality -m subfolder top/sub",
       {"top/sub/resizer/d.jpg", "top/sub/resizer/mini-x.jpg"},
       {"top/sub/resizer/mini-d.jpg", "top/sub/resizer/right-d.jpg", "top/sub/resizer/mini-mini-x.jpg"}},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.arguments);
    const testing::ToolResult result = VeltoResize(folder.Path(), run.arguments);
    EXPECT_EQ(result.status, 0) << result.output;
    for (const char* name : run.written) EXPECT_TRUE(folder.Exists(name)) << name;
    for (const char* name : run.absent) EXPECT_FALSE(folder.Exists(name)) << name;
  }
}

std::string Bytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A picture passed over is not touched at all: not re-encoded in overwrite mode
// (a longer side equal to the size included), and its date not rewritten by
// --keep-date, which would round it to two seconds.
TEST_F(FolderArguments, APicturePassedOverKeepsItsBytesAndItsDate) {
  const struct timespec past[2] = {{1000000000, 0}, {1000000001, 500000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "top/c.bmp", past, 0), 0);
  const std::string jpeg = Bytes("top/a.jpg"), bmp = Bytes("top/c.bmp");

  const testing::ToolResult run = VeltoResize(folder.Path(), "-m overwrite -y -d -n -s 100 top/a.jpg top/c.bmp");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Bytes("top/a.jpg"), jpeg);
  EXPECT_EQ(Bytes("top/c.bmp"), bmp);
  struct stat info;
  ASSERT_EQ(::stat("top/c.bmp", &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, past[1].tv_sec);
  EXPECT_EQ(info.st_mtim.tv_nsec, past[1].tv_nsec);
}

}  // namespace
}  // namespace velto
