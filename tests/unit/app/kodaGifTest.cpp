// The GIF workers on real files. The expected output bytes are built here from the file format,
// the filter's definition and the web palette's formula, never from the codec under test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "CodeStream.h"
#include "app/workers/koda.h"
#include "gif/GIFImage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/jpeg/JPEGImage.h"
#include "support/TempDir.h"

namespace velto {
namespace {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  uint8_t r, g, b;
};

// Plain LZW as GIF publishes it: a clear code first, the longest known string each time, the
// end code last. The pictures here are far too small to fill the table.
std::vector<int> LzwCodes(const Bytes& pixels, int minCodeSize) {
  const int clear = 1 << minCodeSize;
  std::map<std::pair<int, int>, int> table;
  int next = clear + 2;
  std::vector<int> codes{clear};
  int prefix = pixels.at(0);
  for (size_t i = 1; i < pixels.size(); ++i) {
    const auto known = table.find({prefix, pixels[i]});
    if (known != table.end()) {
      prefix = known->second;
      continue;
    }
    codes.push_back(prefix);
    table[{prefix, pixels[i]}] = next++;
    prefix = pixels[i];
  }
  codes.push_back(prefix);
  codes.push_back(clear + 1);
  return codes;
}

void Word(Bytes& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Table(Bytes& out, const std::vector<Rgb>& colors, size_t entries) {
  for (size_t i = 0; i < entries; ++i) {
    const Rgb c = i < colors.size() ? colors[i] : Rgb{0, 0, 0};
    out.insert(out.end(), {c.r, c.g, c.b});
  }
}

// One image: descriptor (with a local table of 2^bits entries when colors are given) and data.
void Image(Bytes& out, int width, int height, const Bytes& pixels, int bits, const std::vector<Rgb>& local) {
  out.push_back(0x2C);
  Word(out, 0);
  Word(out, 0);
  Word(out, width);
  Word(out, height);
  out.push_back(local.empty() ? 0 : static_cast<uint8_t>(0x80 | (bits - 1)));
  Table(out, local, local.empty() ? 0 : size_t{1} << bits);
  const Bytes data = test::TCodeStreamBuilder(static_cast<uint8_t>(bits)).Codes(LzwCodes(pixels, bits)).Finish();
  out.insert(out.end(), data.begin(), data.end());
}

// A GIF89a of the given frames over a 4-colour global table.
Bytes SourceGif(int width, int height, const std::vector<Rgb>& colors, const std::vector<Bytes>& frames,
                int delay = 0) {
  Bytes out{'G', 'I', 'F', '8', '9', 'a'};
  Word(out, width);
  Word(out, height);
  out.insert(out.end(), {0x81, 0, 0});  // global table of 4 entries
  Table(out, colors, 4);
  for (const Bytes& pixels : frames) {
    if (frames.size() > 1) out.insert(out.end(), {0x21, 0xF9, 4, 0, static_cast<uint8_t>(delay), 0, 0, 0});
    Image(out, width, height, pixels, 2, {});
  }
  out.push_back(0x3B);
  return out;
}

// The web palette: 216 colours, red slowest, steps of 51.
uint8_t CubeIndex(Rgb c) { return static_cast<uint8_t>((c.r + 3) / 51 * 36 + (c.g + 3) / 51 * 6 + (c.b + 3) / 51); }
std::vector<Rgb> CubeColors() {
  std::vector<Rgb> colors;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) colors.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)});
  return colors;
}

// What the workers write for a picture: GIF87a, no global table, one full-size frame with a
// 256-entry local table (the cube, then black) and 8-bit LZW data.
Bytes ExpectedGif(int width, int height, const std::vector<Rgb>& pixels) {
  Bytes out{'G', 'I', 'F', '8', '7', 'a'};
  Word(out, width);
  Word(out, height);
  out.insert(out.end(), {0x77, 0, 0});  // no global table, resolution 7, size field 7
  Bytes indices;
  for (Rgb c : pixels) indices.push_back(CubeIndex(c));
  Image(out, width, height, indices, 8, CubeColors());
  out.push_back(0x3B);
  return out;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// ---- The quality grade's filter, from its definition, in double precision

double SincPi(double x) { return x == 0 ? 1 : std::sin(M_PI * x) / (M_PI * x); }
double Lanczos3(double x) { return std::fabs(x) >= 3 ? 0 : SincPi(x) * SincPi(x / 3); }

// Unnormalised weights of each target index along one axis; indices reflected at the edges.
std::vector<std::vector<std::pair<int, double>>> Weights(int source, int target) {
  const double scale = source == 1 ? double(target) : double(target - 1) / (source - 1);
  const double reach = scale < 1 ? 3 / scale : 3;
  std::vector<std::vector<std::pair<int, double>>> lists(static_cast<size_t>(target));
  for (int i = 0; i < target; ++i) {
    const double centre = i / scale;
    for (int j = int(std::floor(centre - reach)); j <= int(std::ceil(centre + reach)); ++j) {
      const double w = scale < 1 ? Lanczos3((centre - j) * scale) * scale : Lanczos3(centre - j);
      if (w == 0) continue;
      const int index = j < 0 ? -j : j >= source ? 2 * source - 1 - j : j;
      lists[size_t(i)].push_back({std::clamp(index, 0, source - 1), w});
    }
  }
  return lists;
}

// One channel resampled in two passes with a byte between them, as the resampler stores it.
std::vector<uint8_t> ResampleChannel(const std::vector<uint8_t>& src, int ws, int hs, int wd, int hd) {
  const auto byteOf = [](double v) {
    const double frac = v - std::floor(v);
    EXPECT_GT(std::fabs(frac - 0.5), 1e-3) << "a value this close to a tie could round either way: " << v;
    return static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
  };
  std::vector<uint8_t> work(size_t(wd) * size_t(hs)), out(size_t(wd) * size_t(hd));
  const auto horizontal = Weights(ws, wd), vertical = Weights(hs, hd);
  for (int y = 0; y < hs; ++y)
    for (int x = 0; x < wd; ++x) {
      double sum = 0;
      for (auto [i, w] : horizontal[size_t(x)]) sum += src[size_t(y * ws + i)] * w;
      work[size_t(y * wd + x)] = byteOf(sum);
    }
  for (int x = 0; x < wd; ++x)
    for (int y = 0; y < hd; ++y) {
      double sum = 0;
      for (auto [i, w] : vertical[size_t(y)]) sum += work[size_t(i * wd + x)] * w;
      out[size_t(y * wd + x)] = byteOf(sum);
    }
  return out;
}

class GifWorkers : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder.File(name); }
  WorkerSettings Settings(const std::string& size) const { return {size, 5, 89, "small-", {}}; }
  testing::TempDir folder;
  const std::vector<Rgb> colors{{200, 40, 120}, {20, 230, 90}, {125, 175, 25}, {0, 0, 0}};  // the third well inside its web-palette cell
};

TEST_F(GifWorkers, QualityGradeWritesExactlyTheFilteredPictureInTheWebPalette) {
  // Left half colour 0, right half colour 1, rows alike: 8 x 4 to 4 x 2.
  const int ws = 8, hs = 4, wd = 4, hd = 2;
  Bytes pixels;
  for (int y = 0; y < hs; ++y)
    for (int x = 0; x < ws; ++x) pixels.push_back(x < ws / 2 ? 0 : 1);
  WriteFile(Path("split.gif"), SourceGif(ws, hs, colors, {pixels}));

  ResizeGifQuality(Path("split.gif"), Settings("4"));

  std::vector<uint8_t> channel[3];
  for (int c = 0; c < 3; ++c) {
    std::vector<uint8_t> plane;
    for (uint8_t p : pixels) plane.push_back(c == 0 ? colors[p].r : c == 1 ? colors[p].g : colors[p].b);
    channel[c] = ResampleChannel(plane, ws, hs, wd, hd);
  }
  std::vector<Rgb> expected;
  for (size_t i = 0; i < size_t(wd * hd); ++i) expected.push_back({channel[0][i], channel[1][i], channel[2][i]});
  EXPECT_EQ(ReadFile(Path("small-split.gif")), ExpectedGif(wd, hd, expected));
}

TEST_F(GifWorkers, BothGradesGiveOneFrameWithOneLocalTable) {
  const Bytes pixels(200 * 100, 2);
  WriteFile(Path("wide.gif"), SourceGif(200, 100, colors, {pixels}));
  for (auto worker : {ResizeGifFast, ResizeGifQuality}) {
    worker(Path("wide.gif"), Settings("100"));
    TGIFImage out;
    out.LoadFromFile(Path("small-wide.gif"));
    EXPECT_EQ(out.Width(), 100);
    EXPECT_EQ(out.Height(), 50);
    ASSERT_EQ(out.Frames().ItemCount(), 1);
    EXPECT_EQ(out.GlobalColors().EntryCount(), 0);
    EXPECT_EQ(out.Frames().ItemAt(0)->LocalColors().EntryCount(), 256);
    EXPECT_EQ(out.Frames().ItemAt(0)->ExtensionBlocks().ItemCount(), 0);
    // A flat picture stays flat through either grade.
    EXPECT_EQ(ReadFile(Path("small-wide.gif")), ExpectedGif(100, 50, std::vector<Rgb>(100 * 50, colors[2])));
  }
}

TEST_F(GifWorkers, AnAnimationResizesToItsFirstFrame) {
  const Bytes first(16 * 8, 2), second(16 * 8, 1);
  WriteFile(Path("anim.gif"), SourceGif(16, 8, colors, {first, second}, 50));
  for (auto worker : {ResizeGifFast, ResizeGifQuality}) {
    worker(Path("anim.gif"), Settings("8"));
    EXPECT_EQ(ReadFile(Path("small-anim.gif")), ExpectedGif(8, 4, std::vector<Rgb>(8 * 4, colors[2])));
  }
}

TEST_F(GifWorkers, ConversionsAppendTheNewExtension) {
  WriteFile(Path("a.gif"), SourceGif(6, 3, colors, {Bytes(18, 1)}));
  GifToJpg(Path("a.gif"));
  TJPEGImage jpeg;
  jpeg.LoadFromFile(Path("a.gif.jpg"));
  EXPECT_EQ(jpeg.Width(), 6);
  EXPECT_EQ(jpeg.Height(), 3);

  JpgToGif(Path("a.gif.jpg"));
  TGIFImage gif;
  gif.LoadFromFile(Path("a.gif.jpg.gif"));
  EXPECT_EQ(gif.Width(), 6);
  EXPECT_EQ(gif.Frames().ItemCount(), 1);

  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetWidth(5);
  bitmap.SetHeight(2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) {
      uint8_t* p = bitmap.ScanLine(y) + 3 * x;
      p[0] = 90, p[1] = 230, p[2] = 20;  // blue, green, red
    }
  bitmap.SaveToFile(Path("b.bmp"));
  BmpToGif(Path("b.bmp"));
  EXPECT_EQ(ReadFile(Path("b.bmp.gif")), ExpectedGif(5, 2, std::vector<Rgb>(10, colors[1])));
}

TEST_F(GifWorkers, RotationKeepsTheGifFormat) {
  Bytes pixels(4 * 2, 0);
  pixels[0] = 1;  // top-left corner
  WriteFile(Path("r.gif"), SourceGif(4, 2, colors, {pixels}));
  RotateImageFile(Path("r.gif"), 0, 89, "right-");
  // Turned right, the top-left corner goes to the top-right of a 2 x 4 picture.
  std::vector<Rgb> expected(8, colors[0]);
  expected[1] = colors[1];
  EXPECT_EQ(ReadFile(Path("right-r.gif")), ExpectedGif(2, 4, expected));
}

}  // namespace
}  // namespace velto
