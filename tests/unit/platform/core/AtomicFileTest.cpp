/*
 * Tests SaveFileAtomically, which hands the target's output stream to a writer callback. The
 * target changes only when the writer finishes; a throwing writer or a write cut short by a
 * file-size limit leaves the old content in place. A file count of one in the folder shows no
 * temporary file is left behind. A missing folder, a folder as target and a refused write all
 * surface as EFCreateError naming the target path.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"

namespace velto {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts every entry in the folder, so a leftover temporary file beside the target shows up as 2.
size_t EntriesIn(const std::filesystem::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(SaveFileAtomically, ReplacesTheTargetAndKeepsItsPermissions) {
  testing::TempDir dir;
  const std::string target = dir.File("photo.jpg");
  std::ofstream(target) << "old";
  ::chmod(target.c_str(), 0640);
  SaveFileAtomically(target, [](TStream& s) { s.WriteBuffer("new content", 11); });
  EXPECT_EQ(ReadFile(target), "new content");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(SaveFileAtomically, AFailingWriterLeavesTheOriginalAndNoTemporaryFile) {
  testing::TempDir dir;
  const std::string target = dir.File("photo.jpg");
  std::ofstream(target) << "original";
  EXPECT_THROW(SaveFileAtomically(target,
                                  [](TStream& s) {
                                    s.WriteBuffer("half", 4);
                                    // The throw comes after 4 bytes have gone out, so the partial
                                    // output must be discarded, not renamed over the target.
                                    throw EWriteError("disk full");
                                  }),
               EWriteError);
  EXPECT_EQ(ReadFile(target), "original");
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(SaveFileAtomically, AFullDiskLeavesTheOriginal) {
  testing::TempDir dir;
  const std::string target = dir.File("big.bmp");
  const std::string big(5000, 'x');
  // A writer that raises on the short write, and one that does not look and goes on.
  const std::function<void(TStream&)> writers[] = {
      [&](TStream& s) { s.WriteBuffer(big.data(), 5000); },
      [&](TStream& s) {
        // Write returns a count rather than raising. This writer ignores the short count and keeps
        // writing, yet the save must still fail.
        s.Write(big.data(), 5000);
        s.Write("end", 3);
      },
  };
  for (const auto& writer : writers) {
    std::ofstream(target) << "original";
    std::string message;
    {
      // Files may grow to only 1000 bytes while fullDisk is in scope, and Set reports whether that
      // limit took effect. The inner block ends before ReadFile, so the check reads without the
      // limit.
      const testing::ScopedFileSizeLimit fullDisk(1000);
      ASSERT_TRUE(fullDisk.Set());
      try {
        SaveFileAtomically(target, writer);
      } catch (const EFCreateError& e) {
        message = e.Message();
      }
    }
    // The refused write is the output's failure and names it, as a file that cannot be made does.
    EXPECT_EQ(message, "无法创建文件 " + target);
    EXPECT_EQ(ReadFile(target), "original");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
  }
}

TEST(SaveFileAtomically, AMissingFolderOrAFolderTargetIsACreateError) {
  testing::TempDir dir;
  EXPECT_THROW(SaveFileAtomically(dir.File("nowhere/x.bmp"), [](TStream&) {}), EFCreateError);
  std::filesystem::create_directory(dir.File("sub"));
  try {
    // The target names an existing directory, which cannot be replaced by a file.
    SaveFileAtomically(dir.File("sub"), [](TStream&) {});
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "无法创建文件 " + dir.File("sub"));
  }
}

}  // namespace
}  // namespace velto
