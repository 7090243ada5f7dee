// The file list's rule, which the window and velto-resize's folder arguments
// share: which files of a folder it takes and in which order.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/FileListing.h"
#include "app/formats/PictureFormats.h"
#include "support/TempDir.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

// The expected order puts digits before letters and "1" before "10" as its prefix, and folds case
// so "A" and "a" sit together, the upper-case one first on a tie, with letters beyond ASCII after
// Z.
TEST(FileListing, OrdersWithoutRegardToCaseAndFixesTies) {
  std::vector<std::string> names = {"b.jpg", "ä.jpg",  "10.jpg", "a.jpg", "Äb.jpg",
                                    "A.jpg", "äa.jpg", "1.jpg",  "Z.jpg", "Ä.jpg"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NameLessIgnoringCase(a, b); });
  // "äa" before "Äb": letters beyond ASCII are folded too.
  EXPECT_EQ(names, (std::vector<std::string>{"1.jpg", "10.jpg", "A.jpg", "a.jpg", "b.jpg", "Z.jpg", "Ä.jpg", "ä.jpg",
                                             "äa.jpg", "Äb.jpg"}));
}

// Matching goes by the last extension alone, ignoring case: "a.b.jpg" passes, "a.jpeg" and
// "a.jpg.txt" fail, and an empty name matches nothing.
TEST(FileListing, MatchesThePicturesMaskByExtension) {
  const struct {
    const char* name;
    bool matches;
  } cases[] = {{"a.jpg", true},   {"A.JPG", true},      {"photo.Gif", true}, {"x.bmp", true},    {"a.b.jpg", true},
               {"a.png", true},   {"b.WEBP", true},     {"c.heic", true},    {"d.HEIF", true},     {"e.avif", true},
               {"a.tif", true},   {"c.TIFF", true},     {"d.jxl", true},     {"a.jpeg", false},    {"a.jpg.txt", false},
               {"ajpg", false},   {"a.tga", false},     {"", false}};
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, PictureMask()), c.matches) << c.name;
  // A mask holds patterns separated by "; ", where ? stands for exactly one character, so "x1.txt"
  // matches and "x12.txt" does not.
  EXPECT_TRUE(MatchesMask("x1.txt", "*.jpg; x?.txt"));
  EXPECT_FALSE(MatchesMask("x12.txt", "*.jpg; x?.txt"));
}

// Only regular files, or links to them, that fit the mask and whose names don't start with a dot
// are listed, in the case-ignoring order; the folder, broken link and pipe named like pictures are
// left out.
TEST(FileListing, ListsOrdinaryFilesThatAreNotHidden) {
  const testing::TempDir dir;
  const fs::path folder = dir.Path();
  for (const char* name : {"b.jpg", "A.GIF", ".hidden.jpg", "notes.txt", "target.bin"})
    std::ofstream(folder / name) << "x";
  fs::create_directory(folder / "folder.jpg");
  fs::create_symlink("target.bin",
                     folder / "link.bmp");  // a link to an ordinary file counts
  fs::create_symlink("missing.bin",
                     folder / "broken.jpg");  // a broken one does not
  // The named pipe is not an ordinary file, though its name ends in .gif.
  ASSERT_EQ(::mkfifo((folder / "pipe.gif").c_str(), 0644), 0);
  EXPECT_EQ(ListFolderFiles(folder.string(), PictureMask()), (std::vector<std::string>{"A.GIF", "b.jpg", "link.bmp"}));
  // A trailing slash gives the same list, and a folder that does not exist gives nullopt rather
  // than an empty list.
  EXPECT_EQ(ListFolderFiles(folder.string() + "/", PictureMask()), ListFolderFiles(folder.string(), PictureMask()));
  EXPECT_EQ(ListFolderFiles((folder / "absent").string(), PictureMask()), std::nullopt);
}

}  // namespace
}  // namespace velto
