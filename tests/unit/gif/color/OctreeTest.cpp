// The octree quantizer: which nodes fold, the palette's tree order and layout.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "gif/coding/GIFErrors.h"
#include "gif/color/Octree.h"
#include "support/StockPalettes.h"

namespace velto::test {
namespace {

using TRgb = std::array<int, 3>;

// Only the first count colours that ReadPalette writes are kept, in the order it writes them. The
// rest of the 256-slot array is ignored.
std::vector<TRgb> Leaves(const TColorQuantizer& quantizer) {
  std::array<RGBQuad, 256> quads{};
  const int count = quantizer.ReadPalette(quads);
  std::vector<TRgb> colours;
  for (int i = 0; i < count; ++i) colours.push_back({quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue});
  return colours;
}

// A 24-bit bitmap of the given pixels, rows from the top.
void Fill(TBitmap& bitmap, int width, int height, const std::vector<TRgb>& pixels) {
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      const TRgb& p = pixels[static_cast<size_t>(y * width + x)];
      // Each pixel is stored blue, green, red within its 3-byte slot, the reverse of TRgb's order.
      // pixels must hold width × height entries.
      row[3 * x] = static_cast<uint8_t>(p[2]);
      row[3 * x + 1] = static_cast<uint8_t>(p[1]);
      row[3 * x + 2] = static_cast<uint8_t>(p[0]);
    }
  }
}

// Same two-call read as elsewhere: first the count with no buffer, then the entries.
std::vector<TPaletteEntry> Entries(const HPALETTE& palette) {
  std::vector<TPaletteEntry> entries(static_cast<size_t>(GetPaletteEntries(palette, 0, 0, nullptr)));
  GetPaletteEntries(palette, 0, static_cast<int>(entries.size()), entries.data());
  return entries;
}

// Flags are zero, as the octree palette's expected entries carry.
TPaletteEntry Entry(const TRgb& c) {
  return {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]), 0};
}

// A fixed seed gives the same pixels every run, each component taken as rng() % 256.
std::vector<TRgb> RandomPixels(size_t count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<TRgb> pixels(count);
  for (TRgb& p : pixels)
    for (int& c : p) c = static_cast<int>(rng() % 256);
  return pixels;
}

TEST(ColorQuantizer, FoldsTheNewestDeepestNodeFirst) {
  // (0,0,1) shares its level-7 node with (0,0,0). The first fold takes the newer level-7 node of
  // (255,255,255), which has one child and removes no leaf; the second merges the shared one.
  TColorQuantizer quantizer(2, 8);
  quantizer.AddColor(0, 0, 0);
  quantizer.AddColor(255, 255, 255);
  // Two distinct colours at a limit of 2 leave exactly two leaves, with no folding yet.
  EXPECT_EQ(quantizer.LeafTotal(), 2);
  quantizer.AddColor(0, 0, 1);
  EXPECT_EQ(quantizer.LeafTotal(), 2);
  EXPECT_EQ(Leaves(quantizer), (std::vector<TRgb>{{0, 0, 0}, {255, 255, 255}}));

  // A folded node keeps collecting: the mean of (0,0,0), (0,0,1) and (0,0,3) truncates to (0,0,1).
  quantizer.AddColor(0, 0, 3);
  EXPECT_EQ(Leaves(quantizer), (std::vector<TRgb>{{0, 0, 1}, {255, 255, 255}}));

  // Of two level-7 nodes with two leaves each, the newer one is folded.
  TColorQuantizer three(3, 8);
  for (const TRgb& p : std::vector<TRgb>{{0, 0, 0}, {0, 0, 1}, {255, 255, 255}, {255, 255, 254}})
    three.AddColor(static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]), static_cast<uint8_t>(p[2]));
  // Folding the newer node merges (255,255,255) and (255,255,254). The blue mean, 509 / 2 = 254.5,
  // truncates to 254.
  EXPECT_EQ(Leaves(three), (std::vector<TRgb>{{0, 0, 0}, {0, 0, 1}, {255, 255, 254}}));
}

TEST(ColorQuantizer, NeverHoldsMoreLeavesThanAsked) {
  for (int maxColors : {1, 2, 16, 236}) {
    SCOPED_TRACE(maxColors);
    TColorQuantizer quantizer(maxColors, 8);
    for (const TRgb& p : RandomPixels(4000, static_cast<uint32_t>(maxColors))) {
      quantizer.AddColor(static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]), static_cast<uint8_t>(p[2]));
      // The limit is checked after every insertion, so no intermediate state may exceed it, not
      // only the final one.
      ASSERT_LE(quantizer.LeafTotal(), maxColors);
    }
    // ReadPalette yields exactly one colour per leaf.
    EXPECT_EQ(static_cast<int>(Leaves(quantizer).size()), quantizer.LeafTotal());
  }
  // One leaf left is the root: the mean of everything.
  TColorQuantizer one(1, 8);
  // The means are 70 / 3 = 23, 73 / 3 = 24 and 76 / 3 = 25, each truncated.
  for (int v : {10, 20, 40}) one.AddColor(static_cast<uint8_t>(v), static_cast<uint8_t>(v + 1), static_cast<uint8_t>(v + 2));
  EXPECT_EQ(Leaves(one), (std::vector<TRgb>{{23, 24, 25}}));
}

TEST(ColorQuantizer, ShallowTreeMergesColoursThatShareTheTopBits) {
  // Depth 2 looks at the two top bits: 0 and 63 share a leaf, 64 does not.
  TColorQuantizer quantizer(256, 2);
  quantizer.AddColor(0, 0, 0);
  quantizer.AddColor(63, 63, 63);
  quantizer.AddColor(64, 0, 0);
  // 0 and 63 average to 31.5, truncated to 31. 64 has top bits 01, so it gets its own leaf.
  EXPECT_EQ(Leaves(quantizer), (std::vector<TRgb>{{31, 31, 31}, {64, 0, 0}}));
}

TEST(ColorQuantizer, ClampsImpossibleSizes) {
  // Colour counts clamp to 1..256 and depths to 1..8. For example, 0 colours become 1 and depth 9
  // becomes 8.
  struct {
    int maxColors, depth, clampedColors, clampedDepth;
  } const kCases[] = {{0, 8, 1, 8}, {-5, 0, 1, 1}, {257, 9, 256, 8}, {1000, -3, 256, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.maxColors << ", " << c.depth);
    TColorQuantizer quantizer(c.maxColors, c.depth);
    EXPECT_EQ(quantizer.MaxLeaves(), c.clampedColors);
    EXPECT_EQ(quantizer.Depth(), c.clampedDepth);
    // 2000 random colours then force folding at the clamped sizes, and the leaf total must stay
    // within the clamped count.
    for (const TRgb& p : RandomPixels(2000, 9))
      quantizer.AddColor(static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]), static_cast<uint8_t>(p[2]));
    EXPECT_LE(quantizer.LeafTotal(), c.clampedColors);
  }
}

TEST(CreateOctreePalette, KeepsFewColoursExactlyInTreeOrder) {
  // Tree order compares the interleaved bits from the top, red first: black (child 0), blue (1),
  // green (2), red (4), then grey 128 and white, which share child 7 and part at the next bit.
  const std::vector<TRgb> kInTreeOrder = {{0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {128, 128, 128}, {255, 255, 255}};
  const std::vector<TRgb> pixelOrder = {kInTreeOrder[5], kInTreeOrder[3], kInTreeOrder[4],
                                        kInTreeOrder[0], kInTreeOrder[2], kInTreeOrder[1]};
  std::vector<TRgb> pixels;
  // i * 7 / 11 % 6 scatters the six colours through the image in no tree order. For example, i =
  // 0..5 picks slots 0, 0, 1, 1, 2, 3.
  for (int i = 0; i < 54 * 13; ++i) pixels.push_back(pixelOrder[static_cast<size_t>(i * 7 / 11 % 6)]);
  TBitmap bitmap;
  Fill(bitmap, 54, 13, pixels);

  // At 16 the palette keeps the requested length and pads the ten unused slots with zeroed
  // entries.
  for (int colors : {6, 16}) {
    SCOPED_TRACE(colors);
    TDIBReader reader(bitmap, pf24bit);
    const std::vector<TPaletteEntry> palette = Entries(CreateOctreePalette(reader, colors, 8, false));
    ASSERT_EQ(palette.size(), static_cast<size_t>(colors));
    for (size_t i = 0; i < palette.size(); ++i)
      EXPECT_EQ(palette[i], i < kInTreeOrder.size() ? Entry(kInTreeOrder[i]) : TPaletteEntry{}) << i;
  }
}

TEST(CreateOctreePalette, OneColourImage) {
  TBitmap bitmap;
  Fill(bitmap, 54, 13, std::vector<TRgb>(54 * 13, TRgb{10, 200, 30}));
  TDIBReader reader(bitmap, pf24bit);
  const std::vector<TPaletteEntry> palette = Entries(CreateOctreePalette(reader, 256, 8, false));
  // The palette has the requested 256 entries even though the image has one colour. Only slot 0 is
  // filled.
  ASSERT_EQ(palette.size(), 256u);
  EXPECT_EQ(palette[0], Entry({10, 200, 30}));
  EXPECT_EQ(palette[1], TPaletteEntry{});
}

TEST(CreateOctreePalette, SystemColoursFrameTheOptimisedOnes) {
  const int width = 54, height = 13;
  const std::vector<TRgb> pixels = RandomPixels(width * height, 21);
  TBitmap bitmap;
  Fill(bitmap, width, height, pixels);
  TDIBReader reader(bitmap, pf24bit);
  const std::vector<TPaletteEntry> palette = Entries(CreateOctreePalette(reader, 256, 8, true));
  ASSERT_EQ(palette.size(), 256u);

  // The first ten and last ten stock entries take slots 0..9 and 246..255. That leaves 236 slots
  // between them for the image's colours.
  const std::vector<TPaletteEntry> system = testing::StockEntries();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(palette[static_cast<size_t>(i)], system[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(palette[static_cast<size_t>(246 + i)], system[static_cast<size_t>(10 + i)]) << i;
  }
  // A quantizer fed the same pixels directly, at 236 colours and depth 8, must reproduce the
  // middle slots in order. Slots past its leaf count must be zero.
  TColorQuantizer direct(236, 8);
  for (const TRgb& p : pixels) direct.AddColor(static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]), static_cast<uint8_t>(p[2]));
  const std::vector<TRgb> leaves = Leaves(direct);
  ASSERT_GT(leaves.size(), 200u);  // 702 random colours fold down to about the limit
  ASSERT_LE(leaves.size(), 236u);
  for (size_t i = 0; i < 236; ++i) EXPECT_EQ(palette[10 + i], i < leaves.size() ? Entry(leaves[i]) : TPaletteEntry{}) << i;
}

TEST(CreateOctreePalette, ClampsTheColourCount) {
  TBitmap bitmap;
  Fill(bitmap, 3, 1, {{0, 0, 0}, {30, 60, 90}, {255, 255, 255}});
  struct {
    int colors;
    size_t entries;
  } const kCases[] = {{0, 1}, {-1, 1}, {300, 256}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.colors);
    TDIBReader reader(bitmap, pf24bit);
    const std::vector<TPaletteEntry> palette = Entries(CreateOctreePalette(reader, c.colors, 8, false));
    ASSERT_EQ(palette.size(), c.entries);
    // Counts of 0 and -1 clamp to one leaf, the mean of the three pixels: 285 / 3 = 95, 315 / 3 =
    // 105 and 345 / 3 = 115. At 300, clamped to 256, black takes slot 0 by tree order.
    EXPECT_EQ(palette[0], c.entries == 1 ? Entry({95, 105, 115}) : Entry({0, 0, 0}));
  }
}

TEST(CreateOctreePalette, RefusesRowsThatAreNot24Bit) {
  TBitmap bitmap;
  Fill(bitmap, 4, 4, std::vector<TRgb>(16, TRgb{1, 2, 3}));
  // The bitmap holds 24-bit rows but the reader is set to pf8bit, so building the palette throws
  // GIFException.
  TDIBReader reader(bitmap, pf8bit);
  EXPECT_THROW(CreateOctreePalette(reader, 16, 8, false), GIFException);
}

}  // namespace
}  // namespace velto::test
