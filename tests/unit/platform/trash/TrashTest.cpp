// The freedesktop.org Trash: where a file goes, what its record says, and that a file that cannot go stays
// where it was with nothing left behind.

#include "platform/trash/Trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>

#include "platform/core/Exceptions.h"
#include "support/SettingsSandbox.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using testing::SettingsSandbox;

// The names in a folder, sorted, so that a test can say "nothing else is here".
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct TrashTest : ::testing::Test {
  SettingsSandbox sandbox;
  fs::path pictures = sandbox.Root() / "pictures";
  TrashTest() { fs::create_directories(pictures); }
  std::string Picture(const std::string& name, const std::string& bytes = "picture") {
    SettingsSandbox::WriteFile(pictures / name, bytes);
    return (pictures / name).string();
  }
};

// A fresh account has no ~/.local/share: the home Trash is made, private to the user, and the file goes
// there, never into a folder beside it.
TEST_F(TrashTest, FreshAccountGetsItsHomeTrash) {
  sandbox.Set("XDG_DATA_HOME", nullptr);
  const std::string path = Picture("a.jpg");
  const TrashedFile trashed = MoveFileToTrash(path);

  const fs::path trash = sandbox.Home() / ".local/share/Trash";
  EXPECT_EQ(trashed.file, (trash / "files/a.jpg").string());
  EXPECT_EQ(trashed.info, (trash / "info/a.jpg.trashinfo").string());
  EXPECT_EQ(SettingsSandbox::ReadFile(trashed.file), "picture");
  EXPECT_TRUE(Names(pictures).empty());
  for (const fs::path& folder : {trash, trash / "files", trash / "info"}) {
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0) << folder;
    EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
  }
  // The date in local time, "2026-12-13T14:05:09": a digit wherever the shape has one.
  const std::string record = SettingsSandbox::ReadFile(trashed.info);
  const std::string head = "[Trash Info]\nPath=" + path + "\nDeletionDate=";
  const std::string shape = "0000-00-00T00:00:00\n";
  ASSERT_EQ(record.size(), head.size() + shape.size()) << record;
  EXPECT_EQ(record.substr(0, head.size()), head);
  const std::string date = record.substr(head.size());
  for (size_t i = 0; i < shape.size(); ++i) {
    const bool fits = shape[i] == '0' ? std::isdigit(static_cast<unsigned char>(date[i])) != 0 : date[i] == shape[i];
    EXPECT_TRUE(fits) << record;
  }
}

// XDG_DATA_HOME decides when it is absolute; a relative one is ignored, as the base directory rules say.
TEST_F(TrashTest, DataHomeDecidesWhenAbsolute) {
  sandbox.Set("XDG_DATA_HOME", (sandbox.Root() / "data").string());
  EXPECT_EQ(MoveFileToTrash(Picture("a.jpg")).file, (sandbox.Root() / "data/Trash/files/a.jpg").string());
  sandbox.Set("XDG_DATA_HOME", "relative/data");
  EXPECT_EQ(MoveFileToTrash(Picture("b.jpg")).file, (sandbox.Home() / ".local/share/Trash/files/b.jpg").string());
}

// Names already in the Trash are never overwritten, and the record's path is percent-encoded.
TEST_F(TrashTest, SecondFileOfTheSameNameIsNumbered) {
  sandbox.Set("XDG_DATA_HOME", (sandbox.Root() / "data").string());
  const fs::path files = sandbox.Root() / "data/Trash/files";
  struct Case {
    const char* name;
    const char* second;
  };
  for (const Case& c : {Case{"a.jpg", "a.2.jpg"}, Case{"noext", "noext.2"}, Case{".hidden", ".hidden.2"}}) {
    SCOPED_TRACE(c.name);
    MoveFileToTrash(Picture(c.name, "first"));
    const TrashedFile second = MoveFileToTrash(Picture(c.name, "second"));
    EXPECT_EQ(second.file, (files / c.second).string());
    EXPECT_EQ(SettingsSandbox::ReadFile(files / c.name), "first");
    EXPECT_EQ(SettingsSandbox::ReadFile(second.file), "second");
  }
  const TrashedFile odd = MoveFileToTrash(Picture("b c 图%.jpg"));
  EXPECT_NE(SettingsSandbox::ReadFile(odd.info).find("/pictures/b%20c%20%E5%9B%BE%25.jpg\n"), std::string::npos);
}

// Restoring puts the file back under its name and drops its record; a file that took the name
// meanwhile is never replaced, and the trashed one waits in the Trash with its record.
TEST_F(TrashTest, RestoreNeverReplaces) {
  const std::string path = Picture("a.jpg", "original");
  const TrashedFile trashed = MoveFileToTrash(path);
  SettingsSandbox::WriteFile(path, "newcomer");
  EXPECT_THROW(RestoreFromTrash(trashed, path), Exception);
  EXPECT_EQ(SettingsSandbox::ReadFile(path), "newcomer");
  EXPECT_EQ(SettingsSandbox::ReadFile(trashed.file), "original");
  EXPECT_TRUE(fs::exists(trashed.info));

  fs::remove(path);
  RestoreFromTrash(trashed, path);
  EXPECT_EQ(SettingsSandbox::ReadFile(path), "original");
  EXPECT_FALSE(fs::exists(trashed.file));
  EXPECT_FALSE(fs::exists(trashed.info));
  // Gone from the Trash (emptied by the user): nothing to restore.
  EXPECT_THROW(RestoreFromTrash(trashed, (pictures / "b.jpg").string()), Exception);
}

// A link goes to the Trash itself; what it points to stays.
TEST_F(TrashTest, LinkGoesNotItsTarget) {
  sandbox.Set("XDG_DATA_HOME", (sandbox.Root() / "data").string());
  Picture("target.jpg");
  fs::create_symlink("target.jpg", pictures / "link.jpg");
  const TrashedFile trashed = MoveFileToTrash((pictures / "link.jpg").string());
  EXPECT_TRUE(fs::is_symlink(trashed.file));
  EXPECT_EQ(Names(pictures), std::vector<std::string>{"target.jpg"});
}

// No Trash can be made (its place is taken by a file): the picture stays and no record is left.
TEST_F(TrashTest, FileStaysWhenNoTrashCanBeMade) {
  SettingsSandbox::WriteFile(sandbox.Root() / "blocked", "");
  sandbox.Set("XDG_DATA_HOME", (sandbox.Root() / "blocked/data").string());
  const std::string path = Picture("a.jpg");
  try {
    MoveFileToTrash(path);
    FAIL() << "moved without a Trash";
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.Message(), "无法将 " + path + " 移到回收站");
  }
  EXPECT_EQ(SettingsSandbox::ReadFile(path), "picture");
  EXPECT_EQ(Names(pictures), std::vector<std::string>{"a.jpg"});
}

// A file on another file system than the home folder goes to that file system's own Trash at its top, with a
// path relative to the top. Runs where /dev/shm is such a file system.
TEST_F(TrashTest, OtherFileSystemUsesItsTopTrash) {
  struct stat shm {
  }, home{};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(sandbox.Root().c_str(), &home) != 0 || shm.st_dev == home.st_dev ||
      ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "/dev/shm is not a writable file system of its own here";
  struct stat top {};
  if (::stat("/", &top) == 0 && top.st_dev == shm.st_dev) GTEST_SKIP() << "/dev/shm is the root file system";
  sandbox.Set("XDG_DATA_HOME", (sandbox.Root() / "data").string());
  const fs::path trash = "/dev/shm/.Trash-" + std::to_string(::getuid());
  const bool trashExisted = fs::exists(trash);
  char pattern[] = "/dev/shm/velto-trash-XXXXXX";
  const fs::path folder = ::mkdtemp(pattern);
  SettingsSandbox::WriteFile(folder / "a.jpg", "shm");

  const TrashedFile trashed = MoveFileToTrash((folder / "a.jpg").string());
  const std::string record = SettingsSandbox::ReadFile(trashed.info);
  fs::remove(trashed.file);
  fs::remove(trashed.info);
  fs::remove(folder);
  if (!trashExisted) fs::remove_all(trash);

  EXPECT_EQ(fs::path(trashed.file).parent_path(), trash / "files");
  EXPECT_NE(record.find("\nPath=" + folder.filename().string() + "/a.jpg\n"), std::string::npos) << record;
  EXPECT_FALSE(fs::exists(sandbox.Root() / "data/Trash"));
}

}  // namespace
}  // namespace velto
