// The colour lookups and the fixed palettes they belong to.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "gif/color/ColorLookup.h"
#include "gif/color/FixedPalettes.h"
#include "support/StockPalettes.h"

namespace velto::test {
namespace {

// Pairs the index MapColor returns with the colour it writes back through its three
// out-parameters, so a case can check both at once.
struct TMapped {
  int index;
  std::array<int, 3> rgb;
};

// Each component is narrowed to uint8_t, so callers must pass 0..255. The out-parameters start at
// zero, so a lookup that writes none of them yields black.
TMapped Map(TColorLookup& lookup, int red, int green, int blue) {
  uint8_t r = 0, g = 0, b = 0;
  const int index = lookup.MapColor(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue), r, g, b);
  return {index, {r, g, b}};
}

// Sizes the vector from a first call that passes no buffer and zero entries, then reads that many
// entries into it.
std::vector<TPaletteEntry> Entries(const HPALETTE& palette) {
  std::vector<TPaletteEntry> entries(static_cast<size_t>(GetPaletteEntries(palette, 0, 0, nullptr)));
  GetPaletteEntries(palette, 0, static_cast<int>(entries.size()), entries.data());
  return entries;
}

TEST(ArithmeticLookups, MapTheDocumentedColours) {
  // The three lookups get a default-constructed handle; the expected values below follow from
  // their arithmetic alone.
  const HPALETTE none;
  TNetscapeColorLookup cube(none);
  TGrayScaleLookup grey(none);
  TMonochromeLookup mono(none);
  // Each case gives the lookup, the input colour, the expected index and the colour written back.
  // On the cube, the index is 36 × the red step + 6 × the green step + the blue step. For example,
  // (0, 99, 150) gives 0 + 2 × 6 + 3 = 15 and comes back as (0, 102, 153).
  struct {
    TColorLookup* lookup;
    std::array<int, 3> in;
    int index;
    std::array<int, 3> out;
  } const kCases[] = {
      {&cube, {255, 255, 255}, 215, {255, 255, 255}},
      {&cube, {0, 0, 0}, 0, {0, 0, 0}},
      {&cube, {47, 47, 47}, 0, {0, 0, 0}},
      {&cube, {48, 48, 48}, 43, {51, 51, 51}},
      {&cube, {251, 251, 251}, 172, {204, 204, 204}},
      {&cube, {252, 0, 0}, 180, {255, 0, 0}},
      {&cube, {0, 99, 150}, 15, {0, 102, 153}},
      {&grey, {255, 255, 255}, 255, {255, 255, 255}},
      {&grey, {0, 0, 255}, 28, {28, 28, 28}},
      {&grey, {255, 0, 0}, 76, {76, 76, 76}},
      {&mono, {127, 127, 127}, 0, {0, 0, 0}},  // exactly the threshold 32512
      {&mono, {128, 128, 128}, 1, {255, 255, 255}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.in[0] << "," << c.in[1] << "," << c.in[2] << " -> " << c.index);
    const TMapped got = Map(*c.lookup, c.in[0], c.in[1], c.in[2]);
    EXPECT_EQ(got.index, c.index);
    EXPECT_EQ(got.rgb, c.out);
  }
  // 216 is six steps per component cubed, 256 is one per grey level, and 2 is black and white.
  EXPECT_EQ(cube.ColorCount(), 216);
  EXPECT_EQ(grey.ColorCount(), 256);
  EXPECT_EQ(mono.ColorCount(), 2);
}

TEST(ArithmeticLookups, CubeThresholdsAndColoursMatchTheCubePalette) {
  // Each component's step rises at 48, 99, 150, 201 and 252.
  TNetscapeColorLookup cube(nullptr);
  const std::vector<TPaletteEntry> palette = Entries(CreateCubePalette());
  ASSERT_EQ(palette.size(), 216u);
  for (int v = 0; v < 256; ++v) {
    // step counts the thresholds v has reached, from 0 to 5. For example, v = 100 passes 48 and
    // 99, so it gets step 2, and red alone maps to index 72.
    const int step = (v >= 48) + (v >= 99) + (v >= 150) + (v >= 201) + (v >= 252);
    const TMapped red = Map(cube, v, 0, 0), green = Map(cube, 0, v, 0), blue = Map(cube, 0, 0, v);
    ASSERT_EQ(red.index, step * 36) << v;
    ASSERT_EQ(green.index, step * 6) << v;
    ASSERT_EQ(blue.index, step) << v;
  }
  // Every cube palette entry must map to its own index and colour unchanged. This ties the
  // lookup's arithmetic to CreateCubePalette's ordering.
  for (int i = 0; i < 216; ++i) {
    const TPaletteEntry& e = palette[static_cast<size_t>(i)];
    const TMapped back = Map(cube, e.peRed, e.peGreen, e.peBlue);
    ASSERT_EQ(back.index, i);
    ASSERT_EQ(back.rgb, (std::array<int, 3>{e.peRed, e.peGreen, e.peBlue}));
  }
}

TEST(FixedPalettes, HoldTheirEntries) {
  const std::vector<TPaletteEntry> cube = Entries(CreateCubePalette());
  ASSERT_EQ(cube.size(), 216u);
  // Entry i holds 51 × its base-6 digits: red from i / 36, green from i / 6 % 6 and blue from i %
  // 6. For example, 215 gives 5, 5, 5, which is 255 each.
  EXPECT_EQ(cube[0], (TPaletteEntry{0, 0, 0, 0}));
  EXPECT_EQ(cube[1], (TPaletteEntry{0, 0, 51, 0}));  // blue varies fastest
  EXPECT_EQ(cube[6], (TPaletteEntry{0, 51, 0, 0}));
  EXPECT_EQ(cube[36], (TPaletteEntry{51, 0, 0, 0}));
  EXPECT_EQ(cube[215], (TPaletteEntry{255, 255, 255, 0}));

  // Unlike the cube, the grey, black-and-white and four-grey palettes carry PC_NOCOLLAPSE in every
  // entry.
  const std::vector<TPaletteEntry> grey = Entries(CreateGrayPalette());
  ASSERT_EQ(grey.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    ASSERT_EQ(grey[static_cast<size_t>(i)], (TPaletteEntry{v, v, v, PC_NOCOLLAPSE}));
  }

  EXPECT_EQ(Entries(CreateBlackWhitePalette()),
            (std::vector<TPaletteEntry>{{0, 0, 0, PC_NOCOLLAPSE}, {255, 255, 255, PC_NOCOLLAPSE}}));
  EXPECT_EQ(Entries(CreateGray4Palette()), (std::vector<TPaletteEntry>{{0, 0, 0, PC_NOCOLLAPSE},
                                                                       {128, 128, 128, PC_NOCOLLAPSE},
                                                                       {192, 192, 192, PC_NOCOLLAPSE},
                                                                       {255, 255, 255, PC_NOCOLLAPSE}}));
  EXPECT_EQ(Entries(CreateScreenHalftonePalette()), testing::HalftoneEntries());
}

TEST(FixedPalettes, EveryCallMakesANewPalette) {
  EXPECT_NE(CreateCubePalette(), CreateCubePalette());
  EXPECT_NE(CreateGray4Palette(), CreateGray4Palette());
}

TEST(FastColorLookup, CachesTheFirstAnswerOfACell) {
  // (5, 5, 0) is 10 from both entries: the lower index wins. (0, 7, 0) shares its cell and gets the
  // same answer although entry 1 is nearer (3 against 17).
  TFastColorLookup lookup(CreatePalette({{10, 0, 0, 0}, {0, 10, 0, 0}}));
  EXPECT_EQ(lookup.ColorCount(), 2);
  const TMapped first = Map(lookup, 5, 5, 0);
  EXPECT_EQ(first.index, 0);
  EXPECT_EQ(first.rgb, (std::array<int, 3>{10, 0, 0}));
  EXPECT_EQ(Map(lookup, 0, 7, 0).index, 0);

  // A fresh lookup that meets (0, 7, 0) first finds the truly nearest entry.
  TFastColorLookup fresh(CreatePalette({{10, 0, 0, 0}, {0, 10, 0, 0}}));
  const TMapped nearest = Map(fresh, 0, 7, 0);
  EXPECT_EQ(nearest.index, 1);
  EXPECT_EQ(nearest.rgb, (std::array<int, 3>{0, 10, 0}));
}

TEST(FastColorLookup, CellWithPaletteColoursBelongsToTheFirstOfThem) {
  TFastColorLookup lookup(CreatePalette({{200, 0, 0, 0}, {8, 8, 8, 0}, {9, 9, 9, 0}}));
  // (9, 9, 9) matches entry 2 exactly, yet the answer is entry 1, the first palette colour in the
  // same cell.
  const TMapped got = Map(lookup, 9, 9, 9);
  EXPECT_EQ(got.index, 1);
  EXPECT_EQ(got.rgb, (std::array<int, 3>{8, 8, 8}));
}

TEST(FastColorLookup, SearchesByCityBlockDistance) {
  // (100, 100, 100) is 60 from entry 0 by city block but 90 from entry 1; by squared distance
  // entry 1 (3 x 30^2 = 2700) would beat entry 0 (60^2 = 3600).
  TFastColorLookup lookup(CreatePalette({{160, 100, 100, 0}, {130, 130, 130, 0}}));
  EXPECT_EQ(Map(lookup, 100, 100, 100).index, 0);
}

TEST(FastColorLookup, ReadsAtMost256EntriesAndNoneOfAMissingPalette) {
  std::vector<TPaletteEntry> many(300, TPaletteEntry{1, 2, 3, 0});
  // Only the 300th entry is white, so white maps to index 0 rather than 299 because of the
  // 256-entry limit.
  many[299] = {255, 255, 255, 0};
  TFastColorLookup big(CreatePalette(many));
  EXPECT_EQ(big.ColorCount(), 256);
  EXPECT_EQ(Map(big, 255, 255, 255).index, 0);  // the 300th entry is not seen

  // A null palette gives a lookup with no colours.
  TFastColorLookup empty(nullptr);
  EXPECT_EQ(empty.ColorCount(), 0);
}

}  // namespace
}  // namespace velto::test
