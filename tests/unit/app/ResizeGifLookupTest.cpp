// Both GIF grades read a picture's rows straight from its indices wherever painting it is only a
// colour lookup. On every GIF of the conformance suites, and on a few made to sit on either side
// of that rule, the written file must be the one painting the picture first gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GifCorpus.h"
#include "app/workers/koda.h"
#include "app/workers/koda_support.h"
#include "gif/GIFImage.h"
#include "gif/render/LookupPainting.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "support/TempDir.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using testing::CorpusGifs;
using testing::Outcome;

// The quality grade as it was before it looked anything up: paint, resample, save.
void ResizeByPainting(const std::string& source, const std::string& output, int target) {
  TGIFImage gif;
  gif.LoadFromFile(source);
  const ScaledDimensions size = ScaledSize(gif.Width(), gif.Height(), target);
  TBitmap painted;
  painted.SetSize(gif.Width(), gif.Height());
  painted.Canvas().StretchDraw(painted.Canvas().ClipRect(), gif);
  TBitmap resized;
  resized.SetSize(size.width, size.height);
  koda::StretchWithFilter(painted, resized, koda::kLanczos3FilterIndex);
  gif.Assign(&resized);
  gif.SaveToFile(output);
}

// The fast grade as it was before it looked anything up: draw the picture at the target's size.
void DrawByPainting(const std::string& source, const std::string& output, int target) {
  TGIFImage gif;
  gif.LoadFromFile(source);
  const ScaledDimensions size = ScaledSize(gif.Width(), gif.Height(), target);
  TBitmap drawn;
  drawn.SetSize(size.width, size.height);
  drawn.Canvas().StretchDraw(drawn.Canvas().ClipRect(), gif);
  gif.Assign(&drawn);
  gif.SaveToFile(output);
}

// A single-frame GIF89a of 4x3 pixels over a global table of two colours. extra goes between
// the table and the image (a control block, say); left/top place the image.
std::string SmallGif(const std::string& extra, int left, int top, int width, int height, uint8_t index) {
  std::string gif = "GIF89a";
  gif += {4, 0, 3, 0, char(0x80), 0, 0};
  gif += {char(200), 10, 30, 20, char(220), 90};
  gif += extra;
  gif += {0x2C, char(left), 0, char(top), 0, char(width), 0, char(height), 0, 0};
  // Minimum code size 2; a clear code, then index for every pixel as a literal, then the end
  // code, each 3 bits wide (the table never grows past 8 entries for these few pixels).
  std::vector<int> codes{4};
  for (int i = 0; i < width * height; ++i) codes.push_back(index);
  codes.push_back(5);
  std::string data;
  uint32_t bits = 0;
  int count = 0, next = 6, widthBits = 3;
  for (size_t i = 0; i < codes.size(); ++i) {
    bits |= uint32_t(codes[i]) << count;
    count += widthBits;
    while (count >= 8) {
      data += char(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
    // Every literal after the first defines an entry; widths grow as a decoder expects.
    if (i >= 2 && i + 1 < codes.size() && ++next == (1 << widthBits) && widthBits < 12) ++widthBits;
  }
  if (count > 0) data += char(bits & 0xFF);
  gif += {2, char(data.size())};
  gif += data;
  gif += {0, 0x3B};
  return gif;
}

TEST(ResizeGifLookup, BothGradesWriteTheFileThatPaintingGives) {
  const testing::TempDir folder;
  std::vector<fs::path> sources = CorpusGifs();
  ASSERT_GT(sources.size(), 50u);
  const std::string transparentIndex0 = {0x21, char(0xF9), 4, 1, 0, 0, 0, 0};
  const struct {
    const char* name;
    std::string bytes;
  } made[] = {
      {"whole.gif", SmallGif("", 0, 0, 4, 3, 1)},
      {"beyond-the-table.gif", SmallGif("", 0, 0, 4, 3, 3)},
      {"placed.gif", SmallGif("", 1, 1, 3, 2, 1)},
      {"transparent.gif", SmallGif(transparentIndex0, 0, 0, 4, 3, 0)},
  };
  for (const auto& m : made) {
    std::ofstream(folder.Path() / m.name, std::ios::binary) << m.bytes;
    sources.push_back(folder.Path() / m.name);
  }

  int looked = 0, painted = 0;
  for (const fs::path& original : sources) {
    SCOPED_TRACE(original.string());
    const fs::path source = folder.Path() / "source.gif";
    fs::copy_file(original, source, fs::copy_options::overwrite_existing);
    int longer = 0;
    try {
      TGIFImage gif;
      gif.LoadFromFile(source.string());
      longer = std::max(gif.Width(), gif.Height());
      (FramePaintedByLookup(gif) ? looked : painted) += 1;
    } catch (const Exception&) {
      // A file that does not load fails the same way on both sides, below.
    }
    for (const int target : {1, 2, 3, 17, std::max(1, longer * 2 / 3), longer + 5}) {
      SCOPED_TRACE(target);
      const fs::path output = folder.Path() / "mini-source.gif";
      const fs::path expected = folder.Path() / "expected.gif";
      fs::remove(output);
      fs::remove(expected);
      const WorkerSettings settings{std::to_string(target), 0, 89, "mini-", {}};
      const std::string got = Outcome([&] { ResizeGifQuality(source.string(), settings); }, output);
      const std::string want = Outcome([&] { ResizeByPainting(source.string(), expected.string(), target); }, expected);
      ASSERT_EQ(got, want) << "quality grade";
      fs::remove(output);
      fs::remove(expected);
      const std::string gotFast = Outcome([&] { ResizeGifFast(source.string(), settings); }, output);
      const std::string wantFast = Outcome([&] { DrawByPainting(source.string(), expected.string(), target); }, expected);
      ASSERT_EQ(gotFast, wantFast) << "fast grade";
    }
  }
  // Both ways were taken, by the corpus and by the pictures made for it.
  EXPECT_GT(looked, 20);
  EXPECT_GT(painted, 10);
}

// How the image is drawn decides as much as the file does.
TEST(ResizeGifQualityLookup, PaintFlagsDecideWithTheFile) {
  const testing::TempDir folder;
  const std::string transparent{0x21, char(0xF9), 4, 1, 0, 0, 0, 0};
  const struct {
    const char* name;
    std::string bytes;
    uint16_t flags;
    bool lookup;
  } cases[] = {
      {"whole", SmallGif("", 0, 0, 4, 3, 1), kDefaultPaintFlags, true},
      {"whole, tiled", SmallGif("", 0, 0, 4, 3, 1), kDefaultPaintFlags | paintTiled, false},
      {"whole, always dithered", SmallGif("", 0, 0, 4, 3, 1), paintDither, false},
      {"transparent", SmallGif(transparent, 0, 0, 4, 3, 0), kDefaultPaintFlags, false},
      {"transparent, drawn opaque", SmallGif(transparent, 0, 0, 4, 3, 0), paintAnimated, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder.Path() / "case.gif";
    std::ofstream(file, std::ios::binary) << c.bytes;
    TGIFImage gif;
    gif.LoadFromFile(file.string());
    gif.PaintFlags = c.flags;
    EXPECT_EQ(FramePaintedByLookup(gif) != nullptr, c.lookup);
  }
}

}  // namespace
}  // namespace velto
