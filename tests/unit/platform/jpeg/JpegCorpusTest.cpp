// Every JPEG of the conformance corpora against what libjpeg itself does with it (the corpus's
// DECODER-RESULTS.tsv): accepted files decode to exactly djpeg's pixels at our settings
// (floating-point IDCT; grey output through a 236-level map), refused files raise EJPEG
// carrying the library's own message, and damaged files never crash.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "JpegTestSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/jpeg/JPEGImage.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;

struct CorpusCase {
  std::string file;      // under the corpus's jpeg folder
  std::string outcome;   // ok, warning or error
  std::string messages;  // what djpeg printed, " / " between messages
  std::string size;      // "WxH"
};

void PrintTo(const CorpusCase& c, std::ostream* out) { *out << c.file; }

std::vector<CorpusCase> LoadDecoderResults() {
  std::vector<CorpusCase> cases;
  std::ifstream in(JpegCorpusDir() / "DECODER-RESULTS.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream columns(line);
    for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
    // libjpeg decodes the file that claims 65500 x 65500 (at 1/8 scale); it has its own test below.
    if (fields.size() >= 4 && fields[0].find("bad_huge_dimensions") == std::string::npos)
      cases.push_back({fields[0], fields[1], fields[2], fields[3]});
  }
  return cases;
}

std::string LastMessage(const std::string& messages) {
  const size_t separator = messages.rfind(" / ");
  return separator == std::string::npos ? messages : messages.substr(separator + 3);
}

bool IsGreyFile(const fs::path& path) { return ReadFrame(ReadBytes(path)).components == 1; }

class CorpusFile : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(CorpusFile, DoesWhatLibjpegDoes) {
  const CorpusCase& c = GetParam();
  const fs::path path = JpegCorpusDir() / c.file;
  TJPEGImage image;
  if (c.outcome == "error") {
    try {
      image.LoadFromFile(path.string());
      image.DIBNeeded();
      ADD_FAILURE() << "decoded, but libjpeg refuses it with: " << c.messages;
    } catch (const EJPEG& e) {
      EXPECT_EQ(e.Message(), "JPEG 错误 #" + std::to_string(e.MessageCode()));
      EXPECT_EQ(e.LibraryMessage(), LastMessage(c.messages));
    }
    return;
  }

  image.LoadFromFile(path.string());
  const TBitmap& bitmap = image.Bitmap();
  EXPECT_EQ(std::to_string(bitmap.Width()) + "x" + std::to_string(bitmap.Height()), c.size);
  TempDir scratch;
  const bool grey = IsGreyFile(path);
  EXPECT_EQ(bitmap.PixelFormat(), grey ? pf8bit : pf24bit);
  const RgbImage expected = DecodeWithDjpeg(path, grey ? "-dct float -colors 236" : "-dct float", scratch);
  EXPECT_EQ(CompareRgb(RenderRgb(bitmap), expected), "");
}

std::string CaseName(const ::testing::TestParamInfo<CorpusCase>& info) {
  std::string name;
  for (char ch : info.param.file) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(DecoderResults, CorpusFile, ::testing::ValuesIn(LoadDecoderResults()), CaseName);

TEST(JpegCorpus, ResultsTableIsRead) {
  // Guards the table-driven test above against an empty or misparsed table.
  const std::vector<CorpusCase> cases = LoadDecoderResults();
  EXPECT_GT(cases.size(), 400u);
  size_t errors = 0;
  for (const CorpusCase& c : cases) errors += c.outcome == "error";
  EXPECT_GT(errors, 170u);
}

long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// bad_huge_dimensions_65500.jpg has a valid header claiming 65500 x 65500 (12 GB of pixels)
// over a 227 x 149 scan: the header loads, the decode is refused before any large allocation.
TEST(JpegCorpus, HugeDimensionsAreRefusedWithoutAllocating) {
  TJPEGImage image;
  image.LoadFromFile((JpegCorpusDir() / "generated/bad_huge_dimensions_65500.jpg").string());
  EXPECT_EQ(image.Width(), 65500);
  EXPECT_EQ(image.Height(), 65500);
  const long before = PeakResidentKilobytes();
  EXPECT_THROW(image.DIBNeeded(), EOutOfMemory);
  EXPECT_LT(PeakResidentKilobytes() - before, 64 * 1024) << "kilobytes of peak growth";
  EXPECT_EQ(image.Width(), 65500);
}

// libjpeg's "premature end of file" is a warning: what is missing decodes as mid-grey and the
// image loads. Warnings are not failures, and this test pins that.
TEST(JpegCorpus, TruncatedScanFillsGrey) {
  TJPEGImage image;
  image.LoadFromFile((JpegCorpusDir() / "generated/bad_truncated_half_scan.jpg").string());
  const RgbImage rgb = RenderRgb(image.Bitmap());
  ASSERT_EQ(rgb.height, 149);
  const auto pixelAt = [&](int x, int y) { return &rgb.rgb[3 * (static_cast<size_t>(y) * rgb.width + x)]; };
  for (int x = 0; x < rgb.width; ++x) {
    const uint8_t* bottom = pixelAt(x, rgb.height - 1);
    ASSERT_EQ(bottom[0], 128);
    ASSERT_EQ(bottom[1], 128);
    ASSERT_EQ(bottom[2], 128);
  }
  int greyTopPixels = 0;
  for (int x = 0; x < rgb.width; ++x) greyTopPixels += pixelAt(x, 0)[0] == 128 && pixelAt(x, 0)[1] == 128;
  EXPECT_LT(greyTopPixels, rgb.width / 2) << "the top half holds the picture";
}

}  // namespace
}  // namespace velto::test
