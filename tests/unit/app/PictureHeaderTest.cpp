// The header reader against the loaders the resize workers use, and the "never
// enlarge" rule.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/formats/PictureFormats.h"
#include "app/ResizePlan.h"
#include "gif/GIFImage.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/jpeg/JPEGImage.h"
#include "unit/app/BatchFixture.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

struct Size {
  int width, height;
  bool operator==(const Size&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Size& size) { return out << size.width << " x " << size.height; }

// The size the worker's loader sees; nothing when it refuses the file.
std::optional<Size> LoadedSize(const fs::path& file, std::string_view format, bool honourPhotoMetadata) {
  try {
    if (format == "JPEG") {
      TJPEGImage jpeg;
      jpeg.SetUseMetadata(honourPhotoMetadata);
      jpeg.LoadFromFile(file);
      return Size{jpeg.Width(), jpeg.Height()};
    }
    if (format == "GIF") {
      TGIFImage gif;
      gif.LoadFromFile(file);
      return Size{gif.Width(), gif.Height()};
    }
    TBitmap bitmap;
    bitmap.LoadFromFile(file);
    return Size{bitmap.Width(), bitmap.Height()};
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::optional<Size> HeaderSize(const fs::path& file, std::string_view format, bool honourPhotoMetadata) {
  const std::optional<PictureHeader> header = ReadPictureHeader(file, FormatNamed(format));
  if (!header) return std::nullopt;
  const PictureHeader upright = header->Upright(honourPhotoMetadata);
  return Size{upright.width, upright.height};
}

// Every file of the conformance corpora that its loader reads: the header tells
// the same size, with photos upright and as stored.
TEST(PictureHeader, TellsTheSizeTheLoaderSeesOnTheCorpora) {
  RegisterJPEGImage();
  const struct {
    const char* folder;
    std::string_view format;
  } corpora[] = {{"jpeg", "JPEG"}, {"gif", "GIF"}, {"bmp", "BMP"}};
  for (const auto& corpus : corpora) {
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(VELTO_CORPORA_DIR) / corpus.folder)) {
      if (!entry.is_regular_file() || entry.path().extension() == ".tsv" || entry.path().extension() == ".md") continue;
      for (const bool upright : {true, false}) {
        const std::optional<Size> loaded = LoadedSize(entry.path(), corpus.format, upright);
        if (!loaded) continue;
        EXPECT_EQ(HeaderSize(entry.path(), corpus.format, upright), loaded)
            << entry.path() << (upright ? " upright" : "");
        ++compared;
      }
    }
    EXPECT_GT(compared, 20) << corpus.folder;
  }
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const fs::path file =
        fs::path(VELTO_TEST_DATA_DIR) / "orientation" / ("orientation-" + std::to_string(orientation) + ".jpg");
    for (const bool upright : {true, false})
      EXPECT_EQ(HeaderSize(file, "JPEG", upright), LoadedSize(file, "JPEG", upright)) << file;
  }
}

// The frame header comes after 180 KB of comments, beyond the first read.
TEST(PictureHeader, FindsAJpegFrameHeaderBehindLargeSegments) {
  testing::BatchFolder folder;
  TBitmap bitmap;
  testing::FillGradient(bitmap, 54, 13);
  JpegMetadata metadata;
  const std::vector<uint8_t> comment(60000, 'x');
  for (int i = 0; i < 3; ++i) metadata.Add(kMarkerCom, comment);
  TJPEGImage jpeg;
  jpeg.SetUseMetadata(true);
  jpeg.SetMetadata(metadata);
  jpeg.Assign(&bitmap);
  jpeg.SaveToFile("big.jpg");
  ASSERT_GT(fs::file_size("big.jpg"), 180000u);
  EXPECT_EQ(HeaderSize("big.jpg", "JPEG", true), (Size{54, 13}));
}

TEST(PictureHeader, NothingForAFileItsReaderRefuses) {
  testing::BatchFolder folder;
  testing::WriteJpeg("a.jpg", 54, 13);
  testing::WriteBmp("b.bmp", 54, 13);
  EXPECT_FALSE(ReadPictureHeader("missing.jpg", FormatNamed("JPEG")));
  EXPECT_FALSE(ReadPictureHeader("a.jpg", FormatNamed("GIF")));
  EXPECT_FALSE(ReadPictureHeader("a.jpg", FormatNamed("BMP")));
  EXPECT_FALSE(ReadPictureHeader("b.bmp", FormatNamed("JPEG")));
  fs::resize_file("a.jpg", 100);  // cut before its frame header
  EXPECT_FALSE(ReadPictureHeader("a.jpg", FormatNamed("JPEG")));
}

// Bytes this process has read from files so far.
uint64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}

// The read grows only while the data run out inside a header libjpeg accepts, and never beyond
// 16 MiB: a large file that is no JPEG, or one whose header would not end, costs little to refuse.
TEST(PictureHeader, AJpegHeaderReadStopsAtWhatCannotBeAHeader) {
  testing::BatchFolder folder;
  constexpr uintmax_t kMiB = 1 << 20;
  {
    std::ofstream zeros("zeros.jpg", std::ios::binary);
  }
  fs::resize_file("zeros.jpg", 64 * kMiB);
  {
    // A JPEG start followed by 20 MiB of comment segments, then a frame.
    std::ofstream endless("endless.jpg", std::ios::binary);
    endless << "\xFF\xD8";
    const std::string comment = "\xFF\xFE\xFF\xFF" + std::string(0xFFFD, 'x');
    for (uintmax_t written = 0; written < 20 * kMiB; written += comment.size()) endless << comment;
    testing::WriteJpeg("small.jpg", 54, 13);
    std::ifstream small("small.jpg", std::ios::binary);
    small.ignore(2);
    endless << small.rdbuf();
  }
  // The counter also sees its own reads, a few hundred bytes.
  const struct {
    const char* name;
    uint64_t mostRead;
  } cases[] = {{"zeros.jpg", kMiB}, {"endless.jpg", 17 * kMiB}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t before = BytesRead();
    EXPECT_FALSE(ReadPictureHeader(c.name, FormatNamed("JPEG")));
    EXPECT_LE(BytesRead() - before, c.mostRead);
  }
}

TEST(ResizePlan, NeverEnlargePassesOverPicturesNoLargerThanTheTarget) {
  const struct {
    int width, height, target;
    bool noEnlarge;
    bool passedOver;
    int outWidth, outHeight;
  } cases[] = {
      {4000, 3000, 640, true, false, 640, 480}, {4000, 3000, 640, false, false, 640, 480},
      {300, 200, 800, true, true, 300, 200},    {300, 200, 800, false, false, 800, 533},
      {200, 300, 300, true, true, 200, 300},    {200, 301, 300, true, false, 199, 300},
      {800, 800, 800, true, true, 800, 800},    {1, 1, 1, true, true, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " to " << c.target
                                      << (c.noEnlarge ? " -n" : ""));
    const ResizePlan plan = PlanResize({c.width, c.height}, ParseSize(std::to_string(c.target)), c.noEnlarge);
    EXPECT_EQ(plan.passedOver, c.passedOver);
    EXPECT_EQ(plan.output.width, c.outWidth);
    EXPECT_EQ(plan.output.height, c.outHeight);
  }
  // A picture without pixels is the worker's to report, never passed over.
  EXPECT_FALSE(PassedOver({0, 0}, ParseSize("800"), true));
  EXPECT_THROW(PlanResize({0, 0}, ParseSize("800"), true), Exception);
}

TEST(ResizePlan, EachResizeCommandReadsItsFormat) {
  const auto name = [](BatchCommand command, const std::string& item) -> std::string_view {
    const PictureFormat* format = ResizedFormat(command, item);
    return format ? format->name : "none";
  };
  EXPECT_EQ(name(BatchCommand::MainResize, "a/b.JPG"), "JPEG");
  EXPECT_EQ(name(BatchCommand::MainResize, "b.gif"), "GIF");
  EXPECT_EQ(name(BatchCommand::MainResize, "b.Bmp"), "BMP");
  EXPECT_EQ(name(BatchCommand::MainResize, "c.PNG"), "PNG");
  EXPECT_EQ(name(BatchCommand::MainResize, "c.webp"), "WebP");
  EXPECT_EQ(name(BatchCommand::MainResize, "b.jpeg"), "none");
  EXPECT_EQ(name(BatchCommand::GifTabResize, "b.jpg"), "GIF");
  EXPECT_EQ(name(BatchCommand::BmpTabResize, "b.png"), "BMP");
  EXPECT_EQ(name(BatchCommand::Rotate, "b.jpg"), "none");
}

}  // namespace
}  // namespace velto
