// Broken, truncated and lying PNG files: each fails with its message where it is met (opening,
// rows or Finish), a declared size beyond the pixel ceiling costs nothing, and a small file that
// inflates to a huge picture streams within a few rows' memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "PngFixtures.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"
#include "platform/png/PngCodec.h"
#include "support/AddressSpaceLimit.h"
#include "support/TempDir.h"

namespace velto::test {
namespace {

using testing::TempDir;

enum class FailsIn { Opening, Rows, Finish };

// A valid 13 x 11 RGB picture with a tEXt chunk after its pixels, and where its chunks lie.
struct ValidFile {
  std::string bytes;
  size_t idatAt = 0;  // the IDAT chunk's length field
  size_t textAt = 0;  // the tEXt chunk's length field
  size_t iendAt = 0;
};

ValidFile MakeValidFile() {
  std::string rows;
  for (int y = 0; y < 11; ++y) {
    rows += '\0';
    for (int x = 0; x < 13 * 3; ++x) rows += char(x * 7 + y * 13);
  }
  ValidFile file;
  file.bytes = PngHead(13, 11, 8, 2, false);
  file.idatAt = file.bytes.size();
  file.bytes += Chunk("IDAT", Deflate(rows));
  file.textAt = file.bytes.size();
  file.bytes += Chunk("tEXt", std::string("Comment\0after the pixels", 24));
  file.iendAt = file.bytes.size();
  file.bytes += Chunk("IEND", "");
  return file;
}

// Bytes that deflate cannot shrink.
std::string Noise(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 1;
  for (char& byte : bytes) byte = char((state = state * 1664525u + 1013904223u) >> 24);
  return bytes;
}

std::string WithByteFlipped(std::string bytes, size_t at) {
  bytes[at] = char(bytes[at] ^ 0x55);
  return bytes;
}

struct BrokenCase {
  const char* name;
  std::function<std::string(const ValidFile&)> make;
  FailsIn failsIn;
  std::string message;  // the whole message, or its start when it ends in "…"
};

std::string PngError(const std::string& text) { return Format(msg::kPngError, text); }

const std::vector<BrokenCase>& BrokenCases() {
  static const std::vector<BrokenCase> cases = {
      {"Empty", [](const ValidFile&) { return std::string(); }, FailsIn::Opening, msg::kNotPng},
      {"AGif", [](const ValidFile&) { return std::string("GIF89a\x01\0\x01\0\0\0\0;", 14); }, FailsIn::Opening,
       msg::kNotPng},
      {"SignatureOnly", [](const ValidFile& f) { return f.bytes.substr(0, 8); }, FailsIn::Opening, msg::kPngTruncated},
      {"CutInIhdr", [](const ValidFile& f) { return f.bytes.substr(0, 20); }, FailsIn::Opening, msg::kPngTruncated},
      {"CutInIdat", [](const ValidFile& f) { return f.bytes.substr(0, f.idatAt + 30); }, FailsIn::Rows,
       msg::kPngTruncated},
      {"NoIend", [](const ValidFile& f) { return f.bytes.substr(0, f.iendAt); }, FailsIn::Finish, msg::kPngTruncated},
      {"IdatCrc", [](const ValidFile& f) { return WithByteFlipped(f.bytes, f.textAt - 1); }, FailsIn::Rows,
       PngError("IDAT: CRC error")},
      {"TextCrcAfterPixels", [](const ValidFile& f) { return WithByteFlipped(f.bytes, f.iendAt - 1); }, FailsIn::Finish,
       PngError("tEXt: CRC error")},
      {"BadColourType", [](const ValidFile& f) { return PngHead(13, 11, 8, 5, false) + f.bytes.substr(f.idatAt); },
       FailsIn::Opening, PngError("Invalid IHDR data")},
      {"BrokenDeflateData",
       [](const ValidFile&) {
         return PngHead(13, 11, 8, 2, false) + Chunk("IDAT", std::string("\x78\x9c\xff\xff\xff\xff", 6)) +
                Chunk("IEND", "");
       },
       FailsIn::Rows, PngError("…")},
  };
  return cases;
}

class PngBrokenFileTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(PngBrokenFileTest, FailsWithItsMessageWhereItIsMet) {
  const BrokenCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("b.png");
  WriteBytes(path, c.make(MakeValidFile()));
  FailsIn failedIn = FailsIn::Opening;
  std::string message;
  try {
    PngReader reader(path);
    failedIn = FailsIn::Rows;
    std::vector<uint8_t> rows(size_t(reader.Width()) * 3 * reader.Height());
    reader.ReadRows(rows.data(), reader.Width() * 3, reader.Height());
    failedIn = FailsIn::Finish;
    reader.Finish();
    FAIL() << "read without an error";
  } catch (const EInvalidGraphic& e) {
    message = e.what();
  }
  EXPECT_EQ(failedIn, c.failsIn);
  if (c.message.ends_with("…")) {
    EXPECT_EQ(message.substr(0, c.message.size() - 3), c.message.substr(0, c.message.size() - 3)) << message;
  } else {
    EXPECT_EQ(message, c.message);
  }
  // The header look never raises: a file it cannot read has no facts.
  if (c.failsIn == FailsIn::Opening) {
    EXPECT_FALSE(ReadPngInfo(path));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, PngBrokenFileTest, ::testing::ValuesIn(BrokenCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngReader, MissingFileFailsToOpen) {
  TempDir dir;
  EXPECT_THROW(PngReader(dir.File("none.png")), EFOpenError);
  EXPECT_FALSE(ReadPngInfo(dir.File("none.png")));
}

// A picture beyond the ceiling, by a side or by its pixels, is refused before libpng reads it,
// naming the bytes its rows would take.
TEST(PngReader, RefusesADeclaredSizeBeyondTheCeilingAtOnce) {
  struct Case {
    uint32_t width, height;
    int colorType;
    long long bytes;
  };
  for (const Case& c :
       {Case{100000, 100000, 2, 30000000000LL}, Case{20000, 20000, 6, 1600000000LL}, Case{70000, 1, 0, 210000LL}}) {
    SCOPED_TRACE(c.width);
    TempDir dir;
    const std::string path = dir.File("huge.png");
    WriteBytes(path, PngHead(c.width, c.height, 8, c.colorType, false) +
                         Chunk("IDAT", Deflate(std::string(1000, '\0'))) + Chunk("IEND", ""));
    try {
      PngReader reader(path);
      ADD_FAILURE() << "opened";
    } catch (const EOutOfMemory& e) {
      EXPECT_EQ(std::string(e.what()), Format(msg::kOutOfMemory, c.bytes));
    }
  }
}

// An interlaced picture is decoded whole, so above 16 megapixels its file must be able to hold
// it. Deflate makes at most 1032 bytes of one, and a picture of more than 4096 pixels a byte of
// its file is mostly blank; the same pictures without interlacing stream and are read.
TEST(PngReader, AnInterlacedPictureMustFitItsFile) {
  struct Case {
    const char* name;
    std::function<std::string(bool interlaced)> make;
    bool refused;  // when interlaced; without interlacing each is opened, as it streams
    int width;
  };
  const auto blank = [](uint32_t side) { return [side](bool interlaced) { return BlankPng(side, interlaced); }; };
  const Case cases[] = {
      // Every row there, but 8000 pixels a byte of its file.
      {"BlankOneBit", blank(8192), true, 8192},
      // 50 MB of rows in 10 KB: 1700 pixels a byte, but 5000 bytes of rows.
      {"TooShortForItsRows",
       [](bool interlaced) {
         return PngHead(4100, 4100, 8, 2, interlaced) + Chunk("IDAT", Noise(10000)) + Chunk("IEND", "");
       },
       true, 4100},
      {"SixteenMegapixels", blank(4096), false, 4096},
  };
  for (const Case& c : cases) {
    for (bool interlaced : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (interlaced ? " interlaced" : ""));
      TempDir dir;
      const std::string path = dir.File("i.png");
      WriteBytes(path, c.make(interlaced));
      if (interlaced && c.refused) {
        EXPECT_THROW(PngReader reader(path), EOutOfMemory);
        continue;
      }
      PngReader reader(path);
      EXPECT_EQ(reader.Width(), c.width);
    }
  }
}

// 31 KB of deflated zeros that a 16000 x 16000 picture is: read row by row under an address-space
// limit a few hundred rows would pass, where the whole picture needs 768 MB.
TEST(PngReader, StreamsAHugePictureOfZerosRowByRow) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's runtime reserves more address space than any limit allows";
#endif
  constexpr uint32_t kSide = 16000;
  TempDir dir;
  const std::string path = dir.File("zeros.png");
  WriteBytes(path, BlankPng(kSide, false));
  ASSERT_LT(std::filesystem::file_size(path), 64u << 10);

  std::vector<uint8_t> row(size_t(kSide) * 3, 0xAB);
  int rowsRead = 0;
  bool allZero = true;
  const std::string failure = testing::RunWithinAddressSpace(uint64_t(24) << 20, [&] {
    PngReader reader(path);
    for (; rowsRead < reader.Height(); ++rowsRead) {
      reader.ReadRows(row.data(), 0, 1);
      allZero = allZero && std::all_of(row.begin(), row.end(), [](uint8_t v) { return v == 0; });
    }
    reader.Finish();
  });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(rowsRead, int(kSide));
  EXPECT_TRUE(allZero);
}

}  // namespace
}  // namespace velto::test
