// The stock palettes and the colour tables a new indexed bitmap gets, entry by entry against the
// tables written out in the test support; a palette compared only with another of the program's
// own could be wrong in both.

#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Palette.h"
#include "support/StockPalettes.h"

namespace velto {
namespace {

std::vector<TPaletteEntry> Entries(const HPALETTE& palette) {
  return palette ? palette->palPalEntry : std::vector<TPaletteEntry>{};
}

std::vector<RGBQuad> Quads(const std::vector<TPaletteEntry>& entries) {
  std::vector<RGBQuad> quads;
  for (const TPaletteEntry& e : entries) quads.push_back({e.peBlue, e.peGreen, e.peRed, 0});
  return quads;
}

TEST(StockPalettes, HoldTheSystemColoursInTheirPlaces) {
  const struct {
    const char* name;
    std::vector<TPaletteEntry> got, expected;
  } cases[] = {
      {"default", Entries(DefaultPalette()), testing::StockEntries()},
      {"halftone", Entries(CreateHalftonePalette()), testing::HalftoneEntries()},
      {"16 colours", Entries(CreateVgaPalette()), testing::EntriesOf(testing::kVgaColours)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.got.size(), c.expected.size());
    for (size_t i = 0; i < c.got.size(); ++i) EXPECT_EQ(c.got[i], c.expected[i]) << "entry " << i;
  }
}

// A new bitmap of an indexed format starts with the stock table of its depth.
TEST(StockPalettes, AreTheColourTablesOfNewIndexedBitmaps) {
  const struct {
    TPixelFormat format;
    std::vector<RGBQuad> expected;
  } cases[] = {
      {pf1bit, {{0, 0, 0, 0}, {255, 255, 255, 0}}},
      {pf4bit, Quads(testing::EntriesOf(testing::kVgaColours))},
      {pf8bit, Quads(testing::HalftoneEntries())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    TBitmap bitmap;
    bitmap.SetPixelFormat(c.format);
    bitmap.SetSize(3, 2);
    const std::vector<RGBQuad>& table = bitmap.ColorTable();
    ASSERT_EQ(table.size(), c.expected.size());
    for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i], c.expected[i]) << "entry " << i;
  }
}

}  // namespace
}  // namespace velto
