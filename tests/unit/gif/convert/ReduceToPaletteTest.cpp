// Every reduction method builds its own palette and maps through its own lookup; every diffusion
// kind reaches its ditherer; out-of-range settings give an empty result.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "ConvertTestSupport.h"
#include "gif/coding/GIFErrors.h"
#include "gif/color/ColorLookup.h"
#include "gif/color/FixedPalettes.h"
#include "gif/convert/ReduceToPalette.h"
#include "support/StockPalettes.h"
#include "unit/gif/dib/ExpectFailure.h"

namespace velto::test {
namespace {

// An odd, non-square size, so a transposed or mirrored index shows.
constexpr int kWidth = 54, kHeight = 13;

// Seven colours for rdGiven. The same palette goes to every method below, so the other methods
// must ignore it.
HPALETTE GivenPalette() {
  return CreatePalette({{0, 0, 0, 0},
                        {255, 0, 0, 0},
                        {0, 255, 0, 0},
                        {0, 0, 255, 0},
                        {200, 200, 40, 0},
                        {90, 20, 160, 0},
                        {255, 255, 255, 0}});
}

std::vector<TPaletteEntry> Entries(const HPALETTE& palette) { return palette->palPalEntry; }

// The result always has 256 table entries. The palette fills the front in blue, green, red order
// and the rest are zero: for rdGiven, entries 7 to 255 are all zero.
void ExpectColourTable(const TBitmap& result, const std::vector<TPaletteEntry>& palette) {
  const std::vector<RGBQuad>& table = result.ColorTable();
  ASSERT_EQ(table.size(), 256u);
  for (size_t i = 0; i < 256; ++i) {
    const RGBQuad expected =
        i < palette.size() ? RGBQuad{palette[i].peBlue, palette[i].peGreen, palette[i].peRed, 0} : RGBQuad{};
    ASSERT_EQ(table[i], expected) << "entry " << i;
  }
}

using LookupFactory = std::function<std::unique_ptr<TColorLookup>(const HPALETTE&)>;
// Builds a factory for a lookup type, so each case can make a fresh lookup on its own palette.
template <class Lookup>
LookupFactory Make() {
  return [](const HPALETTE& palette) { return std::make_unique<Lookup>(palette); };
}

struct MethodCase {
  const char* name;
  TReductionMethod method;
  std::function<HPALETTE()> palette;
  LookupFactory lookup;
};

TEST(ReduceToPalette, EachFixedMethodMapsThroughItsLookupOntoItsPalette) {
  const MethodCase cases[] = {
      {"rdSystem20", rdSystem20, [] { return CreatePalette(testing::StockEntries()); }, Make<TFastColorLookup>()},
      {"rdHalftone", rdHalftone, [] { return CreatePalette(testing::HalftoneEntries()); }, Make<TFastColorLookup>()},
      {"rdSystemGray4", rdSystemGray4, CreateGray4Palette, Make<TFastColorLookup>()},
      {"rdBlackWhite", rdBlackWhite, CreateBlackWhitePalette, Make<TMonochromeLookup>()},
      {"rdGray256", rdGray256, CreateGrayPalette, Make<TGrayScaleLookup>()},
      {"rdWebCube", rdWebCube, CreateCubePalette, Make<TNetscapeColorLookup>()},
      {"rdGiven", rdGiven, GivenPalette, Make<TFastColorLookup>()},
  };
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap source;
    FillBitmap(source, pf32bit, kWidth, kHeight, Scatter);
    const HPALETTE palette = c.palette();
    const std::unique_ptr<TBitmap> result = ReduceToPalette(source, c.method, dkNearest, 8, GivenPalette());
    // Reduction converts a 32-bit source to 24-bit in place.
    EXPECT_EQ(source.PixelFormat(), pf24bit);
    ASSERT_EQ(result->PixelFormat(), pf8bit);
    ASSERT_EQ(result->Width(), kWidth);
    ASSERT_EQ(result->Height(), kHeight);
    ExpectColourTable(*result, Entries(palette));

    // The rows are walked left to right, then right to left: a lookup that remembers its first
    // answer per colour cell is asked in the same order here.
    const std::unique_ptr<TColorLookup> lookup = c.lookup(palette);
    for (int y = 0; y < kHeight; ++y)
      for (int n = 0; n < kWidth; ++n) {
        // Odd rows run backwards: y = 1, n = 0 gives x = 53.
        const int x = y % 2 ? kWidth - 1 - n : n;
        const TColor colour = source.Pixel(x, y);
        uint8_t r, g, b;
        // Only the returned index is compared; the colour written to r, g and b is not used.
        const int expected = lookup->MapColor(GetRValue(colour), GetGValue(colour), GetBValue(colour), r, g, b);
        ASSERT_EQ(result->ScanLine(y)[x], expected) << x << "," << y;
        // Whatever the lookup returns must lie inside its palette.
        ASSERT_LT(expected, static_cast<int>(palette->palPalEntry.size()));
      }
  }
}

// Five colours far from each other and from the system colours.
TColor FiveColours(int x, int y) {
  static const TColor colours[] = {RGB(100, 30, 200), RGB(30, 200, 100), RGB(200, 100, 30), RGB(60, 60, 140),
                                   RGB(170, 220, 20)};
  // Cycles the five colours with (3x + y) % 5, so neighbouring pixels differ.
  return colours[(x * 3 + y) % 5];
}

TEST(ReduceToPalette, OctreeOfAFewColoursReproducesThemExactly) {
  for (TReductionMethod method : {rdOctree, rdOctreeSystem}) {
    SCOPED_TRACE(method);
    TBitmap source;
    FillBitmap(source, pf24bit, kWidth, kHeight, FiveColours);
    const std::unique_ptr<TBitmap> result = ReduceToPalette(source, method, dkNearest, 8, nullptr);
    ASSERT_EQ(result->PixelFormat(), pf8bit);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) ASSERT_EQ(result->Pixel(x, y), FiveColours(x, y)) << x << "," << y;
    const std::vector<RGBQuad>& table = result->ColorTable();
    if (method == rdOctreeSystem) {
      const std::vector<TPaletteEntry> system = testing::StockEntries();
      // With rdOctreeSystem the first 10 table entries are stock entries 0 to 9 and the last 10
      // (246 to 255) are stock entries 10 to 19.
      for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(table[i], (RGBQuad{system[i].peBlue, system[i].peGreen, system[i].peRed, 0})) << i;
        EXPECT_EQ(table[246 + i], (RGBQuad{system[10 + i].peBlue, system[10 + i].peGreen, system[10 + i].peRed, 0}))
            << 246 + i;
      }
    }
  }
}

TEST(ReduceToPalette, OctreePaletteSizeFollowsClampedPaletteBits) {
  auto reduce = [](int32_t bits) {
    TBitmap source;
    FillBitmap(source, pf24bit, kWidth, kHeight, Scatter);
    return ReduceToPalette(source, rdOctree, dkNearest, bits, nullptr);
  };
  // Scatter has hundreds of colours, so a palette of n entries ends up with n in use.
  const struct {
    int32_t bits;
    size_t colours;
  } cases[] = {{1, 2}, {0, 2}, {-7, 2}, {3, 8}, {9, 256}, {40, 256}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const std::unique_ptr<TBitmap> result = reduce(c.bits);
    std::set<int> used;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) used.insert(result->ScanLine(y)[x]);
    // The highest index used must stay below the palette size.
    EXPECT_LT(static_cast<size_t>(*used.rbegin()), c.colours);
    // At 256 only the bound is checked, since the 702 pixels need not use every entry.
    if (c.colours < 256) {
      EXPECT_EQ(used.size(), c.colours);
    }
  }
}

TEST(ReduceToPalette, EveryDiffusionKindKeepsExactColoursAndSpreadsTheOthers) {
  TBitmap exact, grey;
  FillBitmap(exact, pf24bit, kWidth, kHeight, [](int x, int y) {
    // Each colour lies exactly on cube levels, multiples of 51, so no ditherer has error to
    // spread.
    const int i = (x * 7 + y * 11) % 216;
    return RGB(uint8_t(i / 36 * 51), uint8_t(i / 6 % 6 * 51), uint8_t(i % 6 * 51));
  });
  // A level halfway between two cube levels: nearest mapping gives one level everywhere.
  FillBitmap(grey, pf24bit, kWidth, kHeight, [](int, int) { return RGB(76, 76, 76); });
  // Walks every kind from dkNearest to dkBurkes by their numeric values.
  for (int kind = dkNearest; kind <= dkBurkes; ++kind) {
    SCOPED_TRACE(kind);
    const auto diffusion = static_cast<TDiffusionKind>(kind);
    const std::unique_ptr<TBitmap> onCube = ReduceToPalette(exact, rdWebCube, diffusion, 8, nullptr);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) ASSERT_EQ(onCube->ScanLine(y)[x], CubeIndex(exact.Pixel(x, y)));
    const std::unique_ptr<TBitmap> spread = ReduceToPalette(grey, rdWebCube, diffusion, 8, nullptr);
    std::set<int> levels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) levels.insert(spread->ScanLine(y)[x]);
    // 76 lies between levels 51 and 102. Nearest mapping gives 51 everywhere, while every
    // diffusing kind mixes in a second level.
    EXPECT_EQ(levels.size(), kind == dkNearest ? 1u : 2u);
  }
}

TEST(ReduceToPalette, OutOfRangeSettingsGiveAnEmptyResultButConvertTheSource) {
  const struct {
    const char* name;
    int method, diffusion;
  } cases[] = {{"method", 10, dkNearest}, {"diffusion", rdWebCube, 7}, {"no given palette", rdGiven, dkNearest}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap source;
    FillBitmap(source, pf32bit, 4, 4, Scatter);
    const std::unique_ptr<TBitmap> result = ReduceToPalette(source, static_cast<TReductionMethod>(c.method),
                                                            static_cast<TDiffusionKind>(c.diffusion), 8, nullptr);
    // Each case returns an empty bitmap, yet the source has still become 24-bit.
    EXPECT_TRUE(result->Empty());
    EXPECT_EQ(source.PixelFormat(), pf24bit);
  }
}

// rdNone, unlike the other methods, leaves a 32-bit source as it is and returns a 24-bit copy with
// the same colours.
TEST(ReduceToPalette, NoReductionCopiesAs24Bits) {
  TBitmap source;
  FillBitmap(source, pf32bit, 5, 3, Scatter);
  const std::unique_ptr<TBitmap> result = ReduceToPalette(source, rdNone, dkNearest, 8, nullptr);
  EXPECT_EQ(source.PixelFormat(), pf32bit);
  ASSERT_EQ(result->PixelFormat(), pf24bit);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(result->Pixel(x, y), source.Pixel(x, y));
}

// A bitmap with no size is refused with kInvalidImageSize.
TEST(ReduceToPalette, EmptySourceIsAnInvalidSize) {
  TBitmap source;
  ExpectFailure<GIFException>([&] { ReduceToPalette(source, rdWebCube, dkNearest, 8, nullptr); },
                              gifmsg::kInvalidImageSize);
}

}  // namespace
}  // namespace velto::test
