// Colour tables: growth, lookups, limits and the sort by usage.

#include <gtest/gtest.h>

#include "GIFTestSupport.h"
#include "gif/GIFControlExtension.h"
#include "gif/GIFImage.h"
#include "gif/coding/GIFErrors.h"
#include "gif/color/FixedPalettes.h"

namespace velto::test {
namespace {

constexpr TColor kRed = RGB(255, 0, 0);
constexpr TColor kGreen = RGB(0, 255, 0);
constexpr TColor kBlue = RGB(0, 0, 255);
// Its three channels differ, so mistakes in byte order when packing or saving show.
constexpr TColor kGrey = RGB(10, 20, 30);

// Unlike ExpectFailure, this catches only GIFException and compares its Message() rather than
// what().
void ExpectGIFError(const std::function<void()>& action, const char* message) {
  try {
    action();
    ADD_FAILURE() << "no exception, expected " << message;
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

TEST(GIFColorMap, ReserveEntriesGrowsInSteps) {
  // Each case reserves twice on one cleared map. Capacity rounds up (1 to 16, 17 to 32, 33 to 64,
  // 200 to 224) and is capped at 256 for 300. It never shrinks when the second request is smaller
  // (40 then 20 keeps 64), and reserving never adds entries.
  struct Case {
    int first, second, capacity;
  } cases[] = {
      {1, 1, 16},     {16, 16, 16},   {17, 17, 32},  {33, 33, 64},   {200, 200, 224},
      {255, 255, 256}, {300, 300, 256}, {40, 20, 64}, {16, 17, 32},
  };
  TGIFImage image;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    TGIFGlobalColorMap& map = image.GlobalColors();
    // The same global map serves every case, so Reset must clear the previous case's capacity
    // first.
    map.Reset();
    map.ReserveEntries(c.first);
    map.ReserveEntries(c.second);
    EXPECT_EQ(map.EntryCapacity(), c.capacity);
    EXPECT_EQ(map.EntryCount(), 0);
  }
}

TEST(GIFColorMap, FindColorSearchesFromTheFrontOnlyWhenSorted) {
  TGIFImage image;
  TGIFGlobalColorMap& map = image.GlobalColors();
  // Red sits at indices 0 and 2. While the table is unsorted the lookup returns the last match;
  // once it is sorted, it returns the first.
  for (TColor c : {kRed, kBlue, kRed}) map.AppendColor(c);
  EXPECT_EQ(map.FindColor(kRed), 2);
  EXPECT_EQ(map.FindColor(kGreen), -1);
  map.SetSorted(true);
  EXPECT_EQ(map.FindColor(kRed), 0);
  // AppendColorOnce returns blue's existing index without growing the table; green is new and
  // lands at index 3.
  EXPECT_EQ(map.AppendColorOnce(kBlue), 1);
  EXPECT_EQ(map.EntryCount(), 3);
  EXPECT_EQ(map.AppendColorOnce(kGreen), 3);
  EXPECT_FALSE(map.IsSorted()) << "appending unsorts the table";
}

TEST(GIFColorMap, AppendColorOverflowsAt256) {
  TGIFImage image;
  TGIFGlobalColorMap& map = image.GlobalColors();
  // Each append returns the new entry's index, and 256 entries need 8 index bits.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(map.AppendColor(RGB(i, 0, 0)), i);
  EXPECT_EQ(map.IndexBits(), 8);
  // The 257th append throws and leaves the count at 256.
  ExpectGIFError([&] { map.AppendColor(kGreen); }, gifmsg::kColorMapOverflow);
  EXPECT_EQ(map.EntryCount(), 256);
}

TEST(GIFColorMap, ColorAtOutOfRangeWarnsAndFallsBackToEntryZero) {
  TGIFImage image;
  WarningLog log(image);
  TGIFGlobalColorMap& map = image.GlobalColors();
  map.AppendColor(kGrey);
  map.AppendColor(kBlue);
  // ColorAt packs red into the low byte, so blue (0, 0, 255) is 0xFF0000 and grey is 10 + 20 * 256
  // + 30 * 65536 = 1971210.
  EXPECT_EQ(map.ColorAt(1), 0xFF0000) << "red in the low byte, blue in the third";
  EXPECT_EQ(map.ColorAt(0), 10 + 20 * 256 + 30 * 65536);
  EXPECT_TRUE(log.messages.empty());
  // Indices outside 0 to count - 1 log one warning each and return entry 0's colour.
  EXPECT_EQ(map.ColorAt(300), kGrey);
  EXPECT_EQ(map.ColorAt(-1), kGrey);
  EXPECT_EQ(log.messages, std::vector<std::string>(2, gifmsg::kInvalidColorIndex));

  map.Reset();
  log.messages.clear();
  // With no entries there is nothing to fall back on: the warning is still logged, then
  // kColorMapEmpty is thrown.
  ExpectGIFError([&] { map.ColorAt(0); }, gifmsg::kColorMapEmpty);
  EXPECT_EQ(log.messages, std::vector<std::string>{gifmsg::kInvalidColorIndex});
}

TEST(GIFColorMap, DeleteEntryShiftsTheRestAndChecksItsIndex) {
  TGIFImage image;
  TGIFGlobalColorMap& map = image.GlobalColors();
  for (TColor c : {kRed, kGreen, kBlue}) map.AppendColor(c);
  map.SetSorted(true);
  // Deleting entry 0 moves green and blue down one place and clears the sorted flag. With two
  // entries left, index 2 is out of range.
  map.DeleteEntry(0);
  EXPECT_EQ(map.EntryCount(), 2);
  EXPECT_EQ(map.ColorAt(0), kGreen);
  EXPECT_EQ(map.ColorAt(1), kBlue);
  EXPECT_FALSE(map.IsSorted());
  ExpectGIFError([&] { map.DeleteEntry(2); }, gifmsg::kInvalidColorIndex);
  ExpectGIFError([&] { map.DeleteEntry(-1); }, gifmsg::kInvalidColorIndex);
}

TEST(GIFColorMap, SaveEntriesPadsToAPowerOfTwo) {
  struct Case {
    int colors, savedEntries;
  } cases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 4}, {5, 8}, {129, 256}};
  // Entries are saved as three bytes each and padded to the next power of two, with a minimum of
  // two: 3 becomes 4, 5 becomes 8 and 129 becomes 256, while an empty table writes nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colors);
    TGIFImage image;
    TGIFGlobalColorMap& map = image.GlobalColors();
    for (int i = 0; i < c.colors; ++i) map.AppendColor(RGB(i + 1, 2, 3));
    TMemoryStream stream;
    map.SaveEntries(stream);
    ASSERT_EQ(stream.Size(), 3 * c.savedEntries);
    for (int i = 0; i < c.savedEntries; ++i) {
      const uint8_t* entry = stream.Memory() + 3 * i;
      if (i < c.colors)
        EXPECT_EQ(Bytes(entry, entry + 3), (Bytes{uint8_t(i + 1), 2, 3}));
      else
        EXPECT_EQ(Bytes(entry, entry + 3), (Bytes{0, 0, 0})) << "padding is black";
    }
  }
}

TEST(GIFColorMap, PaletteHandleCarriesNoCollapseFlags) {
  TGIFImage image;
  TGIFGlobalColorMap& map = image.GlobalColors();
  // An empty table yields no palette handle.
  EXPECT_EQ(map.ToPaletteHandle(), nullptr);
  map.AppendColor(kGrey);
  map.AppendColor(kBlue);
  HPALETTE palette = map.ToPaletteHandle();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->palVersion, 0x300);
  EXPECT_EQ(palette->palPalEntry, (std::vector<TPaletteEntry>{{10, 20, 30, PC_NOCOLLAPSE}, {0, 0, 255, PC_NOCOLLAPSE}}));

  // This is the image's global table again. Loading the cube palette replaces the two appended
  // entries, leaving 216.
  TGIFGlobalColorMap& other = image.GlobalColors();
  other.FromPaletteHandle(CreateCubePalette());
  EXPECT_EQ(other.EntryCount(), 216);
  // Cube index 51 = 1 * 36 + 2 * 6 + 3 gives the levels 51, 102 and 153.
  EXPECT_EQ(other.ColorAt(1 * 36 + 2 * 6 + 3), RGB(51, 102, 153));
  const uint8_t quads[] = {1, 2, 3, 0, 4, 5, 6, 0};
  // Quads are read as blue, green, red, reserved, so {1, 2, 3, 0} becomes RGB(3, 2, 1).
  other.FromRGBQuads(quads, 2);
  EXPECT_EQ(other.ColorAt(0), RGB(3, 2, 1));
  EXPECT_EQ(other.ColorAt(1), RGB(6, 5, 4));
}

// Pixels 0,1,1,1,2,2,2 count entry 0 once, entries 1 and 2 three times, entry 3 never. The
// quicksort puts entry 2 ahead of entry 1 (a stable sort would not), and entry 3, unused, goes.
TEST(GIFColorMap, SortByUsageFollowsTheQuicksortOrder) {
  TGIFImage image;
  TGIFSubImage& frame = AddIndexedFrame(image, 7, 1, {0, 1, 1, 1, 2, 2, 2}, {kRed, kGreen, kBlue, kGrey});
  auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
  control->SetTransparentFlag(true);
  // Marking entry 0 as transparent lets the test follow that index through the reorder.
  control->SetTransparentEntry(0);
  frame.ExtensionBlocks().Append(std::move(control));

  EXPECT_TRUE(frame.LocalColors().SortByUsage());
  // Old entries 2, 1 and 0 become 0, 1 and 2, so pixels 0,1,1,1,2,2,2 turn into 2,1,1,1,0,0,0.
  EXPECT_EQ(FramePixels(frame), (Bytes{2, 1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(frame.LocalColors().EntryCount(), 3);
  EXPECT_EQ(frame.LocalColors().ColorAt(0), kBlue);
  EXPECT_EQ(frame.LocalColors().ColorAt(1), kGreen);
  EXPECT_EQ(frame.LocalColors().ColorAt(2), kRed);
  EXPECT_TRUE(frame.LocalColors().IsSorted());
  EXPECT_EQ(frame.ControlBlock()->TransparentEntry(), 2) << "the transparent index moves with its entry";
}

TEST(GIFColorMap, SortByUsageOfAnOrderedTableChangesNothingButTheFlag) {
  TGIFImage image;
  // Usage counts 3, 2, 1 and 0 already descend, so no index changes; the sort still reports
  // success and sets the flag.
  TGIFSubImage& frame = AddIndexedFrame(image, 6, 1, {0, 0, 0, 1, 1, 2}, {kRed, kGreen, kBlue, kGrey});
  EXPECT_TRUE(frame.LocalColors().SortByUsage());
  EXPECT_TRUE(frame.LocalColors().IsSorted());
  EXPECT_EQ(frame.LocalColors().EntryCount(), 4) << "the unused entry stays when nothing moves";
  EXPECT_EQ(FramePixels(frame), (Bytes{0, 0, 0, 1, 1, 2}));
}

TEST(GIFColorMap, SortByUsageRefusesSmallTablesAndImagesWithoutFrames) {
  TGIFImage image;
  image.GlobalColors().AppendColor(kRed);
  image.GlobalColors().AppendColor(kGreen);
  // Two global entries and no frame to count them in: the sort refuses and leaves the flag clear.
  EXPECT_FALSE(image.GlobalColors().SortByUsage());
  EXPECT_FALSE(image.GlobalColors().IsSorted());

  TGIFSubImage& frame = AddIndexedFrame(image, 2, 1, {0, 0}, {kRed});
  // A local table of one entry is refused as well.
  EXPECT_FALSE(frame.LocalColors().SortByUsage());
}

// The global table counts and remaps only the frames that use it.
TEST(GIFColorMap, GlobalSortTouchesOnlyFramesWithoutTablesOfTheirOwn) {
  TGIFImage image;
  for (TColor c : {kRed, kGreen}) image.GlobalColors().AppendColor(c);
  // The first frame has no table of its own and uses the global one, with green used twice and red
  // once. Green moves to 0 and that frame's pixels 1,1,0 become 0,0,1, while the second frame's
  // own table and pixels stay untouched.
  TGIFSubImage& usesGlobal = AddIndexedFrame(image, 3, 1, {1, 1, 0}, {});
  TGIFSubImage& usesLocal = AddIndexedFrame(image, 3, 1, {0, 0, 0}, {kBlue, kGrey});
  EXPECT_TRUE(image.GlobalColors().SortByUsage());
  EXPECT_EQ(FramePixels(usesGlobal), (Bytes{0, 0, 1}));
  EXPECT_EQ(FramePixels(usesLocal), (Bytes{0, 0, 0}));
  EXPECT_EQ(image.GlobalColors().ColorAt(0), kGreen);
}

TEST(GIFColorMap, AssignCopiesEntriesAndFlag) {
  TGIFImage image;
  TGIFSubImage& frame = AddIndexedFrame(image, 1, 1, {0}, {kRed, kBlue, kGreen});
  frame.LocalColors().SetSorted(true);
  // Assign copies the entries, capacity and sorted flag from another colour map; a source that is
  // not a colour map raises EConvertError.
  image.GlobalColors().Assign(&frame.LocalColors());
  EXPECT_EQ(image.GlobalColors().EntryCount(), 3);
  EXPECT_EQ(image.GlobalColors().EntryCapacity(), frame.LocalColors().EntryCapacity());
  EXPECT_TRUE(image.GlobalColors().IsSorted());
  EXPECT_EQ(image.GlobalColors().ColorAt(2), kGreen);
  EXPECT_THROW(image.GlobalColors().Assign(&image), EConvertError);
}

TEST(GIFColorMap, BitsForColors) {
  // Bits are the smallest count whose power of two covers the colours, with a floor of one for any
  // non-empty table: 16 needs 4, 17 needs 5, 1 still needs 1, and 0 needs 0.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {16, 4}, {17, 5}, {128, 7}, {129, 8}, {256, 8}};
  for (auto [colors, bits] : cases) EXPECT_EQ(BitsForColors(colors), bits) << colors;
}

}  // namespace
}  // namespace velto::test
