// The row reader against the whole-file reader, on every corpus file and the hand-made awkward
// ones: the same size, format and colour table, the same pixels row for row in the file's order
// whether rows come one at a time, in odd-sized chunks or with rows passed over, and for a file
// the whole-file reader refuses, the same exception with the same message.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "AwkwardBmps.h"
#include "BmpTestSupport.h"
#include "platform/bmp/BmpFile.h"
#include "platform/bmp/BmpRowReader.h"
#include "platform/core/Exceptions.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;

// The exception a call raised, as its type and message; empty when it raised none.
std::string FailureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Exception& e) {
    return std::string(typeid(e).name()) + ": " + e.Message();
  }
  return "";
}

// How rows are asked for: chunk sizes in turn, a negative size passing over that many rows.
struct ReadPattern {
  const char* name;
  std::vector<int> steps;
  bool negativeStride;
};

const ReadPattern kPatterns[] = {
    {"all at once", {1 << 20}, false},
    {"odd chunks, upside down", {1, 3, 7, 16}, true},
    {"every third row", {-2, 1}, false},
    {"runs of passed-over rows", {2, -5, 1, -1}, true},
};

// Reads the file with the pattern and compares every row read with the whole-file Dib's row.
void ExpectSameRows(const fs::path& file, const Dib& whole, const ReadPattern& pattern) {
  SCOPED_TRACE(pattern.name);
  bmp::BmpRowReader reader(file.string());
  const bmp::BmpLayout& layout = reader.Layout();
  ASSERT_EQ(layout.width, whole.width);
  ASSERT_EQ(layout.height, whole.height);
  ASSERT_EQ(layout.format, whole.format);
  ASSERT_EQ(layout.colorTable, whole.colorTable);

  const size_t pixelBytes = Dib::PixelBytesFor(whole.width, whole.format);
  // One byte of room after each row: a reader that writes its padding shows there.
  const size_t stride = pixelBytes + 1;
  std::vector<uint8_t> buffer;
  int position = 0;  // rows read or passed over, in the file's order
  for (size_t step = 0; position < whole.height; ++step) {
    const int wanted = pattern.steps[step % pattern.steps.size()];
    const int count = std::min(std::abs(wanted), whole.height - position);
    if (wanted < 0) {
      reader.SkipRows(count);
      position += count;
      continue;
    }
    buffer.assign(stride * size_t(count), 0xA5);
    uint8_t* first = pattern.negativeStride ? buffer.data() + stride * size_t(count - 1) : buffer.data();
    const ptrdiff_t signedStride = pattern.negativeStride ? -ptrdiff_t(stride) : ptrdiff_t(stride);
    reader.ReadRows(first, signedStride, count);
    for (int i = 0; i < count; ++i, ++position) {
      const int y = layout.topDown ? position : whole.height - 1 - position;
      const uint8_t* got = first + i * signedStride;
      ASSERT_EQ(std::memcmp(got, whole.Row(y), pixelBytes), 0) << "row " << y;
      ASSERT_EQ(got[pixelBytes], 0xA5) << "row " << y << " wrote past its pixels";
    }
  }
}

void ExpectReadAsWhole(const fs::path& file) {
  SCOPED_TRACE(file.string());
  const std::vector<uint8_t> bytes = ReadBytes(file);
  Dib whole;
  const std::string wholeFailure = FailureOf([&] { whole = ReadBmp(bytes.data(), bytes.size()); });
  const std::string rowFailure = FailureOf([&] { bmp::BmpRowReader reader(file.string()); });
  ASSERT_EQ(rowFailure, wholeFailure);
  if (!wholeFailure.empty()) return;
  for (const ReadPattern& pattern : kPatterns) ExpectSameRows(file, whole, pattern);
}

TEST(BmpRowReader, CorpusFilesReadAsWhole) {
  const std::vector<fs::path> files = CorpusBmps();
  ASSERT_GT(files.size(), 80u);
  for (const fs::path& file : files) ExpectReadAsWhole(file);
}

TEST(BmpRowReader, AwkwardFilesReadAsWhole) {
  const TempDir folder;
  for (const MadeBmp& made : AwkwardBmps()) {
    const fs::path file = folder.Path() / (made.name + ".bmp");
    WriteBytes(file, made.bytes);
    ExpectReadAsWhole(file);
    // The refused ones must be refused for their pixels, not for being unreadable at all.
    if (made.name.starts_with("bad-")) {
      EXPECT_NE(FailureOf([&] { ReadBmp(made.bytes.data(), made.bytes.size()); }), "") << made.name;
    }
  }
}

TEST(BmpRowReader, MissingFileFailsAsAStreamDoes) {
  const TempDir folder;
  const std::string missing = folder.File("missing.bmp");
  const std::string expected = FailureOf([&] { TFileStream stream(missing, TFileMode::fmOpenRead); });
  EXPECT_NE(expected, "");
  EXPECT_EQ(FailureOf([&] { bmp::BmpRowReader reader(missing); }), expected);
}

}  // namespace
}  // namespace velto::test
