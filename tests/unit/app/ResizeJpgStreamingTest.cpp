// The JPEG quality grade decodes its source a strip at a time straight into the resampler. These
// tests hold that to the whole-picture way, byte for byte: real files of odd sizes in every
// sampling, progressive, CMYK, arithmetic-coded and truncated; reduced and enlarged; with every
// filter the JPEG worker can select; on the reference and the fast path with one and several
// threads. Then the worker's own output, the pictures that must take the whole-picture way, and
// failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/workers/koda.h"
#include "app/workers/koda_support.h"
#include "tests/unit/app/GifCorpus.h"
#include "tests/unit/resample/ResampleTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/jpeg/JPEGImage.h"
#include "resample/StretchPaths.h"
#include "resample/resample.h"
#include "support/TempDir.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

const fs::path kJpegCorpus = fs::path(VELTO_CORPORA_DIR) / "jpeg" / "generated";

using testing::Bytes;
using testing::Differences;

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<StretchOptions> Paths() {
  const SimdLevel best = BestSimdLevel();
  return {{StretchPath::Reference, SimdLevel::Sse2, 1}, {StretchPath::Fast, best, 1}, {StretchPath::Fast, best, 2},
          {StretchPath::Fast, SimdLevel::Sse2, 3}};
}

struct StreamCase {
  const char* file;
  int reduceTo, enlargeTo;  // the longer side's target; 0: not tried
};

const StreamCase kStreamCases[] = {
    {"baseline_420_q89.jpg", 61, 331},       {"baseline_422_q89.jpg", 101, 0},
    {"baseline_411_q89.jpg", 101, 0},        {"baseline_440_q89.jpg", 0, 229},
    {"progressive_420_q89.jpg", 61, 331},    {"restart_every_3_mcus.jpg", 77, 0},
    {"ycck_adobe_im.jpg", 61, 0},            {"arithmetic_420_q89.jpg", 0, 300},
    {"bad_truncated_half_scan.jpg", 61, 0},  {"large_1816x1192_q89.jpg", 640, 0},
};

class StreamedJpeg : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamedJpeg, SameBytesAsTheWholePicture) {
  const StreamCase c = GetParam();
  const std::string file = (kJpegCorpus / c.file).string();
  TJPEGImage whole;
  whole.LoadFromFile(file);
  TBitmap decoded;
  decoded.Assign(&whole.Bitmap());

  for (const int target : {c.reduceTo, c.enlargeTo}) {
    if (target == 0) continue;
    const ScaledDimensions size = ScaledSize(decoded.Width(), decoded.Height(), target);
    for (const FilterEntry& filter : FilterTable) {
      SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height << ", " << filter.Name);
      TBitmap expected;
      expected.SetSize(size.width, size.height);
      StretchWith(decoded, expected, filter.Kernel, filter.Support, {StretchPath::Reference, SimdLevel::Sse2, 1});
      const std::vector<uint8_t> want = Bytes(expected);

      for (const StretchOptions& path : Paths()) {
        SCOPED_TRACE(::testing::Message() << (path.path == StretchPath::Reference ? "reference" : "fast") << ", "
                                          << path.threads << " threads");
        TJPEGImage jpeg;
        jpeg.LoadFromFile(file);
        const std::unique_ptr<TJPEGRowReader> reader = jpeg.RowReader();
        ASSERT_TRUE(reader);
        ASSERT_EQ(reader->Width(), decoded.Width());
        ASSERT_EQ(reader->Height(), decoded.Height());
        koda::JpegRows rows(*reader);
        TBitmap streamed;
        streamed.SetSize(size.width, size.height);
        StretchWith(rows, streamed, filter.Kernel, filter.Support, path);
        EXPECT_EQ(Differences(Bytes(streamed), want), "");
      }
    }
  }
}

std::string CaseName(const ::testing::TestParamInfo<StreamCase>& info) {
  std::string name = fs::path(info.param.file).stem().string();
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, StreamedJpeg, ::testing::ValuesIn(kStreamCases), CaseName);

// What the worker did before it streamed: decode the whole picture, resample it, save.
void ResizeWhole(const std::string& source, const std::string& output, int target, int filterIndex) {
  TJPEGImage jpeg;
  jpeg.LoadFromFile(source);
  const ScaledDimensions size = ScaledSize(jpeg.Width(), jpeg.Height(), target);
  TBitmap resized;
  resized.SetSize(size.width, size.height);
  const FilterEntry& filter = FilterTable[size_t(filterIndex)];
  Stretch(jpeg.Bitmap(), resized, filter.Kernel, filter.Support);
  jpeg.Assign(&resized);
  jpeg.SetCompressionQuality(89);
  jpeg.SaveToFile(output);
}

// The written file is the one the whole-picture way writes, for streamed pictures and for a grey
// one, which is decoded whole.
TEST(ResizeJpgQualityStreaming, WritesTheFileOfTheWholePicture) {
  const testing::TempDir folder;
  const struct {
    const char* file;
    int target, filterIndex;
  } cases[] = {{"large_1816x1192_q89.jpg", 640, 5}, {"progressive_420_q89.jpg", 331, 6},
               {"ycck_adobe_im.jpg", 97, 0},        {"grayscale_q89.jpg", 61, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path source = folder.Path() / c.file;
    fs::copy_file(kJpegCorpus / c.file, source, fs::copy_options::overwrite_existing);
    ResizeJpgQuality(source.string(), {std::to_string(c.target), c.filterIndex, 89, "mini-", {}});
    const fs::path expected = folder.Path() / "expected.jpg";
    ResizeWhole(source.string(), expected.string(), c.target, c.filterIndex);
    const std::string got = ReadFile(folder.Path() / ("mini-" + std::string(c.file)));
    EXPECT_FALSE(got.empty());
    EXPECT_TRUE(got == ReadFile(expected)) << "the outputs differ";
  }
}

// What the fast grade did before it streamed: decode the whole picture and draw it.
void DrawWhole(const std::string& source, const std::string& output, int target) {
  TJPEGImage jpeg;
  koda::LoadJpeg(jpeg, source);
  auto drawn = std::make_unique<TBitmap>();
  const ScaledDimensions size = ScaledSize(jpeg.Width(), jpeg.Height(), target);
  drawn->SetSize(size.width, size.height);
  drawn->Canvas().StretchDraw(drawn->Canvas().ClipRect(), jpeg);
  koda::SaveJpeg(jpeg, std::move(drawn), 89, output);
}

// The fast grade writes the file the whole picture drawn gives, or fails with its message: every
// JPEG of the suites and the EXIF-oriented ones, to 1, 2, 3, 17 and 1031 pixels.
TEST(ResizeJpgFastStreaming, WritesTheFileOfTheWholePictureDrawn) {
  const testing::TempDir folder;
  std::vector<fs::path> sources;
  for (const fs::path& dir : {kJpegCorpus, kJpegCorpus.parent_path() / "jpegsuite",
                             kJpegCorpus.parent_path() / "libjpeg-turbo-testimages", fs::path(VELTO_TEST_DATA_DIR) / "orientation"})
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (entry.path().extension() == ".jpg") sources.push_back(entry.path());
  std::sort(sources.begin(), sources.end());
  ASSERT_GT(sources.size(), 100u);
  for (const fs::path& original : sources) {
    SCOPED_TRACE(original.string());
    const fs::path source = folder.Path() / "source.jpg";
    fs::copy_file(original, source, fs::copy_options::overwrite_existing);
    for (const int target : {1, 2, 3, 17, 1031}) {
      SCOPED_TRACE(target);
      const fs::path output = folder.Path() / "mini-source.jpg";
      const fs::path expected = folder.Path() / "expected.jpg";
      fs::remove(output);
      fs::remove(expected);
      const std::string got =
          testing::Outcome([&] { ResizeJpgFast(source.string(), {std::to_string(target), 5, 89, "mini-", {}}); }, output);
      const std::string want = testing::Outcome([&] { DrawWhole(source.string(), expected.string(), target); }, expected);
      ASSERT_TRUE(got == want) << got.substr(0, 80) << " instead of " << want.substr(0, 80);
    }
  }
}

// Only 24-bit pictures that have not been decoded yet are read a strip at a time; anything else
// has its pixels already, or needs them whole.
TEST(JpegRowReader, OnlyForUndecodedTwentyFourBitPictures) {
  const std::string colour = (kJpegCorpus / "baseline_420_q89.jpg").string();
  TJPEGImage jpeg;
  jpeg.LoadFromFile(colour);
  EXPECT_TRUE(jpeg.RowReader());

  TJPEGImage grey;
  grey.LoadFromFile((kJpegCorpus / "grayscale_q89.jpg").string());
  EXPECT_FALSE(grey.RowReader()) << "grey output is colour-map indices";

  TJPEGImage eightBit;
  eightBit.LoadFromFile(colour);
  eightBit.SetPixelFormat(jf8Bit);
  EXPECT_FALSE(eightBit.RowReader());

  TJPEGImage decoded;
  decoded.LoadFromFile(colour);
  decoded.DIBNeeded();
  EXPECT_FALSE(decoded.RowReader());

  TJPEGImage assigned;
  TBitmap pixels;
  pixels.SetSize(5, 3);
  assigned.Assign(&pixels);
  EXPECT_FALSE(assigned.RowReader());
}

// The library's error when the file is decoded whole; empty when it decodes.
std::string WholeDecodeError(const fs::path& file) {
  try {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(file.string());
    jpeg.DIBNeeded();
  } catch (const EJPEG& e) {
    return e.Message();
  }
  return "";
}

// A picture the library refuses while decoding fails the worker with the library's error, as the
// whole-picture decode does, and writes nothing.
TEST(ResizeJpgQualityStreaming, DecodeErrorIsTheLibrarysError) {
  const testing::TempDir folder;
  const fs::path source = folder.Path() / "bad.jpg";
  fs::copy_file(kJpegCorpus / "bad_undefined_quant_table.jpg", source);
  const std::string wholeMessage = WholeDecodeError(source);
  ASSERT_FALSE(wholeMessage.empty()) << "the file no longer fails to decode";
  try {
    ResizeJpgQuality(source.string(), {"61", 5, 89, "mini-", {}});
    ADD_FAILURE() << "no exception";
  } catch (const EJPEG& e) {
    EXPECT_EQ(e.Message(), wholeMessage);
  }
  EXPECT_FALSE(fs::exists(folder.Path() / "mini-bad.jpg"));
}

// The source with a second copy of its frame header before its end marker: the picture decodes
// row for row, and the library's error comes only once the data after the last row is read.
std::string WithSecondFrameHeader(const std::string& jpeg) {
  const size_t sof = jpeg.find("\xFF\xC0");
  const size_t length = 256 * static_cast<unsigned char>(jpeg[sof + 2]) + static_cast<unsigned char>(jpeg[sof + 3]);
  return jpeg.substr(0, jpeg.size() - 2) + jpeg.substr(sof, 2 + length) + "\xFF\xD9";
}

// A file whose error lies after the rows the fast grade keeps fails both grades with the whole
// decode's message, at every target, and nothing is written.
TEST(ResizeJpgStreaming, AnErrorAfterTheRowsKeptFailsTheFile) {
  const testing::TempDir folder;
  const fs::path source = folder.Path() / "second-frame.jpg";
  for (const char* file : {"baseline_420_q89.jpg", "restart_every_3_mcus.jpg"}) {
    {
      std::ofstream out(source, std::ios::binary);
      out << WithSecondFrameHeader(ReadFile(kJpegCorpus / file));
    }
    const std::string wholeMessage = WholeDecodeError(source);
    ASSERT_FALSE(wholeMessage.empty()) << file << " decodes whole";
    for (const auto worker : {ResizeJpgFast, ResizeJpgQuality}) {
      for (const int target : {1, 17, 1031}) {
        SCOPED_TRACE(::testing::Message() << file << " to " << target << (worker == ResizeJpgFast ? ", fast" : ""));
        fs::remove(folder.Path() / "mini-second-frame.jpg");
        try {
          worker(source.string(), {std::to_string(target), 5, 89, "mini-", {}});
          ADD_FAILURE() << "no exception";
        } catch (const EJPEG& e) {
          EXPECT_EQ(e.Message(), wholeMessage);
        }
        EXPECT_FALSE(fs::exists(folder.Path() / "mini-second-frame.jpg"));
      }
    }
  }
}

}  // namespace
}  // namespace velto
