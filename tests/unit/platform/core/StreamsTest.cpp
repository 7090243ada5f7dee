#include <gtest/gtest.h>

#include <fstream>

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
  for (int i = 0; i < 100000; ++i) {
    const uint8_t b = static_cast<uint8_t>(i * 7);
    out.WriteBuffer(&b, 1);
  }
  out.SaveToFile(dir.File("bytes.bin"));
  TMemoryStream in;
  in.LoadFromFile(dir.File("bytes.bin"));
  EXPECT_EQ(in.Bytes(), out.Bytes());
}

}  // namespace
}  // namespace velto
