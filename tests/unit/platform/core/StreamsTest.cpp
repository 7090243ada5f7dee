/*
 * Checks the stream classes. ReadBuffer and WriteBuffer raise on a short transfer, and a read-only
 * byte stream refuses writes. Open and create failures carry messages naming the path.
 * TMemoryStream saves to and loads from a file unchanged. TFileStream, which reads ahead, must
 * agree with a TMemoryStream over the same bytes through thousands of random reads and seeks in
 * every origin.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <vector>

#include "support/TempDir.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace velto {
namespace {

TEST(Streams, ExactTransfersRaiseOnShortCounts) {
  TMemoryStream stream;
  const char text[] = "abcdef";
  stream.WriteBuffer(text, 6);
  stream.SetPosition(2);
  char buffer[4] = {};
  stream.ReadBuffer(buffer, 4);
  EXPECT_EQ(std::string(buffer, 4), "cdef");
  stream.SetPosition(4);
  // At position 4 of 6 only 2 bytes remain, so asking for exactly 3 raises.
  EXPECT_THROW(stream.ReadBuffer(buffer, 3), EReadError);

  TBytesStream readOnly(reinterpret_cast<const uint8_t*>(text), 6);
  EXPECT_THROW(readOnly.WriteBuffer(text, 1), EWriteError);
}

TEST(Streams, FileErrorsNameTheFile) {
  testing::TempDir dir;
  const std::string missing = dir.File("missing file.jpg");
  try {
    TFileStream stream(missing, TFileMode::fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "无法打开文件 " + missing);
  }
  // A folder is not a file, whichever way it is opened.
  EXPECT_THROW(TFileStream(dir.Path().string(), TFileMode::fmOpenRead), EFOpenError);
  try {
    TFileStream stream(dir.File("no/such/folder.bmp"), TFileMode::fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "无法创建文件 " + dir.File("no/such/folder.bmp"));
  }
}

TEST(Streams, MemoryStreamLoadsAndSavesFiles) {
  testing::TempDir dir;
  TMemoryStream out;
  // 100000 bytes of i * 7, which cycles through all 256 byte values, so any byte lost or reordered
  // on the way to disk shows up.
  for (int i = 0; i < 100000; ++i) {
    const uint8_t b = static_cast<uint8_t>(i * 7);
    out.WriteBuffer(&b, 1);
  }
  out.SaveToFile(dir.File("bytes.bin"));
  TMemoryStream in;
  in.LoadFromFile(dir.File("bytes.bin"));
  EXPECT_EQ(in.Bytes(), out.Bytes());
}

// A file stream reads ahead; whatever the mix of small and large reads and seeks, it must hand
// out the same bytes and positions as a memory stream over the same content.
TEST(Streams, FileStreamReadingAheadBehavesAsTheFile) {
  testing::TempDir dir;
  std::vector<uint8_t> content(300000);
  // The i / 251 term shifts the pattern as it goes, so the content does not repeat every 256 bytes
  // and a read from the wrong offset gives different bytes.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 131 + i / 251);
  TMemoryStream(content).SaveToFile(dir.File("content.bin"));

  TFileStream file(dir.File("content.bin"), TFileMode::fmOpenRead);
  TMemoryStream memory(content);
  std::mt19937 random(7);
  const int64_t size = static_cast<int64_t>(content.size());
  for (int step = 0; step < 3000; ++step) {
    const int kind = static_cast<int>(random() % 6);
    if (kind < 3) {
      // Small reads mostly, now and then one larger than the read-ahead block.
      const int64_t count = kind == 2 ? static_cast<int64_t>(random() % 200000) : static_cast<int64_t>(random() % 300);
      std::vector<uint8_t> a(static_cast<size_t>(count)), b(static_cast<size_t>(count));
      ASSERT_EQ(file.Read(a.data(), count), memory.Read(b.data(), count)) << "step " << step;
      ASSERT_EQ(a, b) << "step " << step;
    } else {
      const TSeekOrigin origin = kind == 3 ? TSeekOrigin::soBeginning : kind == 4 ? TSeekOrigin::soCurrent : TSeekOrigin::soEnd;
      // The target is an absolute position in [0, size], turned into an offset from the chosen
      // origin. With soEnd and target 100 the offset is 100 - 300000 = -299900. soCurrent uses the
      // memory stream's position, which the last step checked equal to the file's.
      const int64_t base = kind == 3 ? 0 : kind == 4 ? memory.Position() : size;
      const int64_t target = static_cast<int64_t>(random() % static_cast<uint64_t>(size + 1));
      ASSERT_EQ(file.Seek(target - base, origin), memory.Seek(target - base, origin)) << "step " << step;
    }
    ASSERT_EQ(file.Position(), memory.Position()) << "step " << step;
  }
  EXPECT_EQ(file.Size(), size);
  // Seeking before the start returns -1, and the next line checks the position did not move.
  EXPECT_EQ(file.Seek(-1, TSeekOrigin::soBeginning), -1);
  EXPECT_EQ(file.Position(), memory.Position());
}

}  // namespace
}  // namespace velto
