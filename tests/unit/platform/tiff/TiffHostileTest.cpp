// Broken, truncated and lying TIFF files: each is refused with the program's error, nothing of
// the library reaches standard error, and a declared size beyond the ceilings costs nothing.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/tiff/TiffCodec.h"
#include "support/AddressSpaceLimit.h"
#include "support/TempDir.h"
#include "unit/platform/tiff/TiffFixtures.h"

namespace velto::test {
namespace {

using velto::testing::TempDir;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// What reading the whole file raised; empty when nothing did.
std::string ReadFailure(const std::string& path) {
  try {
    ReadTiffRows(path);
  } catch (const Exception& e) {
    return e.what();
  }
  return {};
}

TEST(TiffHostile, BrokenFilesFailWithTheProgramsErrorAndSayNothingElse) {
  TempDir scratch;
  TiffLayoutSpec spec{"deflate", PHOTOMETRIC_RGB, 8, 3, -1, COMPRESSION_ADOBE_DEFLATE};
  spec.width = 301, spec.height = 97;
  WriteTiffFixture(spec, scratch.File("good.tif"));
  const std::string good = ReadFile(scratch.File("good.tif"));
  ASSERT_EQ(ReadFailure(scratch.File("good.tif")), "");

  std::string garbled = good;  // the strips lie after the 8-byte header, the directory at the end
  for (size_t i = 200; i < garbled.size() / 2; ++i) garbled[i] = char(i * 131);
  const struct {
    const char* name;
    std::string bytes;
    std::string message;  // the start of the error's text
  } cases[] = {
      {"not a tiff", "GIF89a and so on", msg::kNotTiff},
      {"empty", "", msg::kNotTiff},
      {"header only", good.substr(0, 8), "TIFF"},
      {"cut in half", good.substr(0, good.size() / 2), "TIFF"},
      {"garbled strips", garbled, "TIFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(scratch.File("bad.tif"), c.bytes);
    ::testing::internal::CaptureStderr();
    const std::string failure = ReadFailure(scratch.File("bad.tif"));
    const std::optional<PictureInfo> info = ReadTiffInfo(scratch.File("bad.tif"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(failure.rfind(c.message, 0), 0u) << failure;
    EXPECT_EQ(said, "");
    if (c.bytes.size() < good.size() / 2) {
      EXPECT_FALSE(info);
    }
  }
}

// 100000 x 100000 pixels declared in a file of a few hundred bytes: refused when it is opened,
// within a few megabytes of address space; so is a picture of 16 megapixels and more whose file
// is far too small to hold it.
TEST(TiffHostile, AHugeDeclaredSizeIsRefusedBeforeAnyMemoryIsTaken) {
  TempDir scratch;
  TiffLayoutSpec spec{"small", PHOTOMETRIC_RGB, 8, 3, -1, COMPRESSION_ADOBE_DEFLATE};
  WriteTiffFixture(spec, scratch.File("huge.tif"));
  WriteTiffFixture(spec, scratch.File("thin.tif"));
  ASSERT_EQ(std::system(("tiffset -s 256 100000 " + scratch.File("huge.tif") + " && tiffset -s 257 100000 " +
                         scratch.File("huge.tif") + " && tiffset -s 256 8192 " + scratch.File("thin.tif") +
                         " && tiffset -s 257 4096 " + scratch.File("thin.tif"))
                            .c_str()),
            0);
  const std::optional<PictureInfo> info = ReadTiffInfo(scratch.File("huge.tif"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 100000);
  for (const char* name : {"huge.tif", "thin.tif"}) {
    SCOPED_TRACE(name);
    bool outOfMemory = false;
    const std::string failure = velto::testing::RunWithinAddressSpace(uint64_t(64) << 20, [&] {
      try {
        TiffReader reader(scratch.File(name));
      } catch (const EOutOfMemory&) {
        outOfMemory = true;
      }
    });
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(outOfMemory);
  }
}

}  // namespace
}  // namespace velto::test
