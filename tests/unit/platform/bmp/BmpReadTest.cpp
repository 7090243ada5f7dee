// Reading hand-made files: header variants, colour tables, masked pixels, run-length streams,
// and the refusal of everything malformed, cut short or mangled.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "BmpTestSupport.h"
#include "platform/bmp/BmpFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"

namespace velto::test {
namespace {

// Reads a whole in-memory file through ReadBmp, the entry point every test here uses.
Dib Read(const std::vector<uint8_t>& bytes) { return ReadBmp(bytes.data(), bytes.size()); }

// Returns an empty string only when reading throws EInvalidGraphic with msg::kInvalidBitmap. A
// successful read gives "read" and any other message gives "wrong message: ...", so a failed
// EXPECT_EQ against "" shows why. Other exception types, such as EOutOfMemory, are not caught and
// escape.
std::string Refusal(const std::vector<uint8_t>& bytes) {
  try {
    Read(bytes);
    return "read";
  } catch (const EInvalidGraphic& e) {
    return e.what() == std::string(msg::kInvalidBitmap) ? "" : std::string("wrong message: ") + e.what();
  }
}

// Indices of an indexed Dib, top row first.
std::vector<std::vector<unsigned>> Indices(const Dib& dib) {
  // Builds one vector per Dib row, filled left to right by IndexAt, which unpacks 1-, 4- and 8-bit
  // indices.
  std::vector<std::vector<unsigned>> rows(dib.height);
  for (int y = 0; y < dib.height; ++y)
    for (int x = 0; x < dib.width; ++x) rows[y].push_back(IndexAt(dib, x, y));
  return rows;
}

// A 3 x 2 8-bit picture, file rows bottom-up: {1, 2, 3} under {0, 1, 2}.
BmpFixture ThreeByTwo(uint32_t headerBytes) {
  // Each file row holds three index bytes plus one padding byte. The first stored row is the
  // bottom one, so the Dib must yield {0, 1, 2} above {1, 2, 3}.
  BmpFixture s;
  s.headerBytes = headerBytes;
  s.width = 3;
  s.height = 2;
  s.bitCount = 8;
  s.clrUsed = 4;
  s.table = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}, {100, 110, 120, 0}};
  s.pixels = {1, 2, 3, 0, 0, 1, 2, 0};
  return s;
}

TEST(BmpRead, EveryInfoHeaderVariant) {
  // Covers the 12-byte core header, with its 16-bit width and height and 3-byte table entries, and
  // the longer variants, which BuildBmp cuts or zero-fills from the same fields; each must give
  // the same Dib.
  for (uint32_t headerBytes : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
    SCOPED_TRACE(headerBytes);
    const BmpFixture fixture = ThreeByTwo(headerBytes);
    const Dib dib = Read(BuildBmp(fixture));
    EXPECT_EQ(dib.format, DibFormat::Bits8);
    ASSERT_EQ(dib.width, 3);
    ASSERT_EQ(dib.height, 2);
    EXPECT_EQ(dib.colorTable, fixture.table);
    EXPECT_EQ(Indices(dib), (std::vector<std::vector<unsigned>>{{0, 1, 2}, {1, 2, 3}}));
  }
}

TEST(BmpRead, NegativeHeightMeansTopDownRows) {
  BmpFixture s;
  s.width = 1;
  // A negative height stores rows top-down, so the first file row {1, 2, 3, 0} becomes Dib row 0
  // and the reported height is positive 2.
  s.height = -2;
  s.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
  const Dib dib = Read(BuildBmp(s));
  ASSERT_EQ(dib.height, 2);
  EXPECT_EQ(std::vector<uint8_t>(dib.Row(0), dib.Row(0) + 3), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(std::vector<uint8_t>(dib.Row(1), dib.Row(1) + 3), (std::vector<uint8_t>{4, 5, 6}));
}

TEST(BmpRead, TwoBitIndicesWidenToNibbles) {
  BmpFixture s;
  s.width = 5;
  // Two-bit indices are widened to Bits4. 0b00011011 splits into 0, 1, 2, 3, and the top bits of
  // 0b10000000 give 2; the ten bits fill one padded 4-byte row.
  s.bitCount = 2;
  s.table = GreyTable(4);
  s.pixels = {0b00011011, 0b10000000, 0, 0};  // 0 1 2 3 2
  const Dib dib = Read(BuildBmp(s));
  EXPECT_EQ(dib.format, DibFormat::Bits4);
  EXPECT_EQ(dib.colorTable, GreyTable(4));
  EXPECT_EQ(Indices(dib), (std::vector<std::vector<unsigned>>{{0, 1, 2, 3, 2}}));
}

TEST(BmpRead, ColourTableSize) {
  struct Case {
    const char* name;
    uint16_t bitCount;
    uint32_t clrUsed;
    size_t entriesInFile;
    size_t gapBytes;
    size_t expected;  // 0: refused
  } cases[] = {
      {"colours used", 8, 2, 3, 0, 2},
      {"no count: what fits before the pixels", 8, 0, 3, 0, 3},
      {"no count: a partial entry in the gap is left out", 4, 0, 2, 7, 3},
      {"never more than the bits can index", 1, 0, 5, 0, 2},
      {"a count beyond the bits needs only the indexable entries", 1, 300, 2, 0, 2},
      {"a table running into the pixels", 8, 5, 3, 0, 0},
      {"no table at all", 8, 0, 0, 0, 0},
  };
  // The table size is the count when one is given, else what fits before the pixel offset, and
  // never more than 2^bitCount entries. A 1-bit file listing 5 or claiming 300 keeps 2. A count of
  // 5 with only 3 stored, or an empty table, is refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpFixture s;
    s.bitCount = c.bitCount;
    s.clrUsed = c.clrUsed;
    s.table = GreyTable(c.entriesInFile);
    // In the 4-bit case, 2 entries plus 7 gap bytes make 15 bytes, so a third entry made of 0xEE
    // bytes is read and the last 3 bytes are dropped.
    s.gap.assign(c.gapBytes, 0xEE);
    s.pixels = {0, 0, 0, 0};
    if (c.expected == 0) {
      EXPECT_EQ(Refusal(BuildBmp(s)), "");
      continue;
    }
    std::vector<RGBQuad> expected = GreyTable(c.entriesInFile);
    // Trims the stored table to the expected count, or extends it with gap-byte entries, which is
    // how the partial-entry case reaches 3.
    expected.resize(c.expected, {0xEE, 0xEE, 0xEE, 0xEE});
    EXPECT_EQ(Read(BuildBmp(s)).colorTable, expected);
  }
}

// One pixel through masks: the stored form and the bytes the Dib holds.
TEST(BmpRead, MaskedPixels) {
  // Fields scale to 0..255 with rounding. In 4-4-4-4, the pixel 0x0F80 gives red 15 -> 255 and
  // green 8 -> 136. In 10-10-10-2, 0x7FF00200 gives red 1023 -> 255, blue 512 -> 128 and alpha 1
  // of 3 -> 85. Exact 5-5-5 or 5-6-5 layouts keep their 16-bit form, other 16-bit layouts become
  // Bgr24, and 32-bit ones become Bgra32 in blue, green, red, alpha order.
  struct Case {
    const char* name;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t headerBytes;
    std::vector<uint32_t> masks;
    std::vector<uint8_t> pixel;  // as stored, little-endian
    DibFormat format;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"16-bit without masks is 5-5-5, bits kept", 16, 0, 40, {}, {0xFF, 0xFF}, DibFormat::Rgb555, {0xFF, 0xFF}},
      {"5-5-5 with a 1-bit alpha",
       16,
       3,
       124,
       {0x7C00, 0x03E0, 0x001F, 0x8000},
       {0x01, 0x80},
       DibFormat::Rgb555,
       {0x01, 0x80}},
      {"5-6-5", 16, 3, 40, {0xF800, 0x07E0, 0x001F}, {0x00, 0xF8}, DibFormat::Rgb565, {0x00, 0xF8}},
      {"4-4-4-4 scales 15 to 255 and 8 to 136",
       16,
       3,
       124,
       {0x0F00, 0x00F0, 0x000F, 0xF000},
       {0x80, 0x0F},
       DibFormat::Bgr24,
       {0, 136, 255}},
      {"2-3-1 scales 5 of 7 to 182 and 1 of 3 to 85",
       16,
       3,
       40,
       {0x0030, 0x000E, 0x0001},
       {0x1B, 0x00},
       DibFormat::Bgr24,
       {255, 182, 85}},
      {"a 10-bit channel rounds 512 of 1023 to 128",
       16,
       3,
       40,
       {0xE000, 0x1FF8, 0x0007},
       {0x00, 0x10},
       DibFormat::Bgr24,
       {0, 128, 0}},
      {"8-8-8-8 is kept as stored",
       32,
       3,
       124,
       {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
       {1, 2, 3, 4},
       DibFormat::Bgra32,
       {1, 2, 3, 4}},
      {"no alpha mask: alpha 0, the spare byte dropped",
       32,
       3,
       40,
       {0xFF0000, 0xFF00, 0xFF},
       {1, 2, 3, 4},
       DibFormat::Bgra32,
       {1, 2, 3, 0}},
      {"alpha masks after a 40-byte header",
       32,
       6,
       40,
       {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
       {0x33, 0x22, 0x11, 0x80},
       DibFormat::Bgra32,
       {0x11, 0x22, 0x33, 0x80}},
      {"10-10-10-2 in a 56-byte header",
       32,
       3,
       56,
       {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
       {0x00, 0x02, 0xF0, 0x7F},
       DibFormat::Bgra32,
       {128, 0, 255, 85}},
      {"a 52-byte header holds no alpha mask",
       32,
       3,
       52,
       {0xFF0000, 0xFF00, 0xFF},
       {1, 2, 3, 4},
       DibFormat::Bgra32,
       {1, 2, 3, 0}},
      {"masks of 8-8-8-8 are ignored without bitfields",
       32,
       0,
       124,
       {0xFF, 0xFF00, 0xFF0000, 0},
       {1, 2, 3, 4},
       DibFormat::Bgra32,
       {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpFixture s;
    s.headerBytes = c.headerBytes;
    s.bitCount = c.bitCount;
    s.compression = c.compression;
    // A 52-byte header has room for only the three colour masks, which is why that case reads
    // alpha 0.
    s.masks = c.masks;
    s.pixels = c.pixel;
    // Zero-pads the stored pixel to four bytes so the pixel data forms one padded row.
    s.pixels.resize(4);
    const Dib dib = Read(BuildBmp(s));
    EXPECT_EQ(dib.format, c.format);
    EXPECT_EQ(std::vector<uint8_t>(dib.Row(0), dib.Row(0) + c.expected.size()), c.expected);
  }
}

// Run-length streams on a small picture; expected indices top row first, empty when refused.
TEST(BmpRead, RunLengthStreams) {
  using Grid = std::vector<std::vector<unsigned>>;
  // A stream is a sequence of byte pairs. A count and a value give a run; 0 0 ends a line, 0 1
  // ends the bitmap, 0 2 dx dy moves, and 0 n starts n literal values padded to an even byte
  // count. Decoding starts at the bottom row, so 2 5 2 6 fills the bottom row and 4 7 the top.
  struct Case {
    const char* name;
    uint16_t bitCount;  // 8: BI_RLE8 on 4 x 2; 4: BI_RLE4 on 6 x 2
    std::vector<uint8_t> stream;
    Grid expected;
  } cases[] = {
      {"runs and end of line", 8, {2, 5, 2, 6, 0, 0, 4, 7, 0, 1}, {{7, 7, 7, 7}, {5, 5, 6, 6}}},
      {"odd literal run padded to a word", 8, {0, 3, 1, 2, 3, 0, 1, 9, 0, 1}, {{0, 0, 0, 0}, {1, 2, 3, 9}}},
      {"delta skips pixels, which stay 0", 8, {1, 4, 0, 2, 2, 1, 1, 8, 0, 1}, {{0, 0, 0, 8}, {4, 0, 0, 0}}},
      {"early end of bitmap", 8, {1, 4, 0, 1}, {{0, 0, 0, 0}, {4, 0, 0, 0}}},
      {"no end marker after the last row", 8, {4, 1, 0, 0, 4, 2, 0, 0}, {{2, 2, 2, 2}, {1, 1, 1, 1}}},
      {"a run past the row's end", 8, {5, 1, 0, 1}, {}},
      {"a literal run past the row's end", 8, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}, {}},
      {"a delta past the right edge", 8, {0, 2, 5, 0, 0, 1}, {}},
      {"a delta past the top", 8, {0, 2, 0, 3, 0, 1}, {}},
      {"pixels after the last row", 8, {0, 0, 0, 0, 1, 1, 0, 1}, {}},
      {"data ending inside the picture", 8, {4, 1}, {}},
      {"a literal run longer than the data", 8, {0, 4, 1, 2}, {}},
      {"a delta cut short", 8, {0, 2, 1}, {}},
      {"nibble runs alternate", 4, {5, 0x12, 0, 1}, {{0, 0, 0, 0, 0, 0}, {1, 2, 1, 2, 1, 0}}},
      {"odd nibble literal padded to a word",
       4,
       {0, 5, 0x12, 0x34, 0x50, 0, 1, 0x70, 0, 1},
       {{0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 7}}},
      {"a nibble run past the row's end", 4, {7, 0x11, 0, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpFixture s;
    // At 4 pixels wide for RLE8 and 6 for RLE4, runs of 5 or 7 overrun a row. An RLE4 run
    // alternates its value's two nibbles, so 5 0x12 gives 1 2 1 2 1.
    s.width = c.bitCount == 8 ? 4 : 6;
    s.height = 2;
    s.bitCount = c.bitCount;
    s.compression = c.bitCount == 8 ? 1 : 2;
    s.table = GreyTable(16);
    s.pixels = c.stream;
    // An empty grid marks a refusal. Examples are runs, literals or deltas leaving the picture,
    // pixels after the top row, and data that stops before the last row with no end marker.
    if (c.expected.empty())
      EXPECT_EQ(Refusal(BuildBmp(s)), "");
    else
      EXPECT_EQ(Indices(Read(BuildBmp(s))), c.expected);
  }
}

// What a file may declare is bounded by its size: a run-length picture by its data (256 pixels
// a byte, twice what full runs can describe), any picture by the pixel ceiling. Both are refused
// before the raster is taken.
TEST(BmpRead, DeclaredSizeIsBoundedByTheData) {
  // The data length must be even and at least 2, since the last byte is overwritten; all-zero
  // pairs are end-of-line markers.
  const auto rle8 = [](int32_t width, int32_t height, size_t bytes) {
    BmpFixture s;
    s.width = width;
    s.height = height;
    s.bitCount = 8;
    s.compression = 1;
    s.table = GreyTable(2);
    s.pixels.assign(bytes, 0);  // end of line after end of line: every pixel skipped
    s.pixels[bytes - 1] = 1;    // the last pair ends the bitmap
    return BuildBmp(s);
  };
  // Each data byte allows 256 pixels. Two bytes allow 512, so 513 x 1 is refused; four allow 1024,
  // so 16 x 64 reads and 16 x 65 does not.
  EXPECT_EQ(Read(rle8(512, 1, 2)).width, 512);
  EXPECT_EQ(Refusal(rle8(513, 1, 2)), "");
  EXPECT_EQ(Read(rle8(16, 64, 4)).height, 64);
  EXPECT_EQ(Refusal(rle8(16, 65, 4)), "");

  // 16385 x 16384 pixels is one column beyond the ceiling; its data would allow it.
  const std::vector<uint8_t> beyond = rle8(16385, 16384, (size_t(1) << 20) + 256);
  // 2^20 + 256 bytes allow 2^28 + 65536 pixels, which covers 16385 x 16384 = 2^28 + 16384. Only
  // the 2^28-pixel ceiling stops it, and it raises EOutOfMemory, which Refusal would not catch.
  EXPECT_THROW(Read(beyond), EOutOfMemory);
  EXPECT_EQ(Read(rle8(16384, 16384, size_t(1) << 20)).height, 16384);
}

TEST(BmpRead, MalformedFilesAreRefused) {
  // Builds a valid 2 x 2 8-bit file with two padded 4-byte rows, after change has altered one
  // field of the fixture.
  const auto with = [](const std::function<void(BmpFixture&)>& change) {
    BmpFixture s;
    s.width = 2;
    s.height = 2;
    s.bitCount = 8;
    s.table = GreyTable(2);
    s.pixels.assign(8, 1);
    change(s);
    return BuildBmp(s);
  };
  // Overwrites a field that BuildBmp always computes itself, such as an offset or a length.
  const auto patched = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
    Poke32(bytes, at, value);
    return bytes;
  };
  const std::vector<uint8_t> good = with([](BmpFixture&) {});
  const std::vector<uint32_t> masks565{0xF800, 0x07E0, 0x001F};
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"shorter than a file header", std::vector<uint8_t>(good.begin(), good.begin() + 13)},
      {"no info header", std::vector<uint8_t>(good.begin(), good.begin() + 17)},
      {"info header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
      {"not BM",
       [&] {
         auto b = good;
         b[1] = 'A';
         return b;
       }()},
      {"unknown header size", with([](BmpFixture& s) { s.headerBytes = 20; })},
      {"masks after the header missing",
       [] {
         BmpFixture s;
         s.bitCount = 16;
         s.compression = 3;
         s.masks = {0xF800, 0x07E0, 0x001F};
         auto b = BuildBmp(s);
         // Only 8 of the 12 mask bytes remain, and the file length is cleared so that the refusal
         // must come from the missing masks.
         b.resize(14 + 40 + 8);
         Poke32(b, kBfSizeAt, 0);
         return b;
       }()},
      {"zero width", with([](BmpFixture& s) { s.width = 0; })},
      {"negative width", with([](BmpFixture& s) { s.width = -2; })},
      {"zero height", with([](BmpFixture& s) { s.height = 0; })},
      {"height -2^31", with([](BmpFixture& s) { s.height = std::numeric_limits<int32_t>::min(); })},
      {"two planes", with([](BmpFixture& s) { s.planes = 2; })},
      {"3 bits per pixel", with([](BmpFixture& s) { s.bitCount = 3; })},
      {"64 bits per pixel", with([](BmpFixture& s) {
         // 32 pixel bytes are what 2 x 2 pixels at 64 bits take, so only the bit count is at
         // fault.
         s.bitCount = 64;
         s.pixels.assign(32, 0);
       })},
      {"RLE4 on 8 bits", with([](BmpFixture& s) { s.compression = 2; })},
      {"RLE8 on 4 bits", with([](BmpFixture& s) {
         s.bitCount = 4;
         s.compression = 1;
       })},
      {"bitfields on 24 bits", with([&](BmpFixture& s) {
         s.bitCount = 24;
         s.compression = 3;
         s.masks = masks565;
       })},
      {"embedded JPEG", with([](BmpFixture& s) { s.compression = 4; })},
      {"embedded PNG", with([](BmpFixture& s) { s.compression = 5; })},
      {"unknown compression", with([](BmpFixture& s) { s.compression = 7; })},
      {"OS/2 Huffman 1D", with([](BmpFixture& s) {
         s.headerBytes = 64;
         s.bitCount = 1;
         s.compression = 3;
       })},
      {"OS/2 RLE24", with([](BmpFixture& s) {
         s.headerBytes = 64;
         s.bitCount = 24;
         s.compression = 4;
       })},
      {"an empty blue mask", with([](BmpFixture& s) {
         // Each mask must be non-empty and one contiguous run of bits, within the pixel and
         // disjoint from the others. 0xF400 has a gap, 0xFC00 shares bit 10 with 0x7E0, and
         // 0x1F000 exceeds 16 bits.
         s.bitCount = 16;
         s.compression = 3;
         s.masks = {0xFF00, 0xFF, 0};
       })},
      {"a mask with a hole", with([](BmpFixture& s) {
         s.bitCount = 16;
         s.compression = 3;
         s.masks = {0xF400, 0x3E0, 0x1F};
       })},
      {"overlapping masks", with([](BmpFixture& s) {
         s.bitCount = 16;
         s.compression = 3;
         s.masks = {0xFC00, 0x7E0, 0x1F};
       })},
      {"a mask wider than the pixel", with([](BmpFixture& s) {
         s.bitCount = 16;
         s.compression = 3;
         s.masks = {0x1F000, 0x3E0, 0x1F};
       })},
      {"alpha overlapping a colour", with([](BmpFixture& s) {
         s.headerBytes = 56;
         s.bitCount = 32;
         s.compression = 3;
         // 0xFF800000 shares bit 23 with the red mask; the 16 pixel bytes fill both rows.
         s.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF800000};
         s.pixels.assign(16, 0);
       })},
      {"pixel offset beyond the file", patched(good, kBfOffBitsAt, static_cast<uint32_t>(good.size() + 1))},
      {"pixel offset inside the header", patched(good, kBfOffBitsAt, 30)},
      {"file length beyond the file", patched(good, kBfSizeAt, static_cast<uint32_t>(good.size() + 1))},
      {"image length beyond the file", with([](BmpFixture& s) { s.sizeImage = 9; })},
      {"pixel data one byte short", with([](BmpFixture& s) { s.pixels.pop_back(); })},
      {"run-length rows top-down", with([](BmpFixture& s) {
         s.height = -2;
         s.compression = 1;
         // {0, 1} is only an end-of-bitmap marker, so the top-down order alone is refused.
         s.pixels = {0, 1};
       })},
      {"pixels 1001 times as wide as high", with([](BmpFixture& s) {
         // A 1001 : 1 pixel aspect is refused either way round (2 : 2002 is the same ratio), while
         // 1000 : 1 below still reads.
         s.xPelsPerMeter = 1001;
         s.yPelsPerMeter = 1;
       })},
      {"pixels 1001 times as high as wide", with([](BmpFixture& s) {
         s.xPelsPerMeter = 2;
         s.yPelsPerMeter = 2002;
       })},
      {"run-length picture beyond any memory", with([](BmpFixture& s) {
         // 3.6 billion pixels from two data bytes, far above the 512 they allow.
         s.width = 60000;
         s.height = 60000;
         s.compression = 1;
         s.pixels = {0, 1};
       })},
      {"huge picture without the data", with([](BmpFixture& s) {
         s.width = std::numeric_limits<int32_t>::max();
         s.height = std::numeric_limits<int32_t>::max();
         s.bitCount = 32;
       })},
  };
  // Each case must end in EInvalidGraphic with the standard message; a read or any other exception
  // fails.
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.bytes), "") << c.name;
  EXPECT_NO_THROW(Read(good));
  EXPECT_NO_THROW(Read(with([](BmpFixture& s) {
    s.xPelsPerMeter = 1000;
    s.yPelsPerMeter = 1;
  })));
}

// Every cut of a good file is refused: uncompressed rows must all be there, and the declared
// file and image lengths give the cut away anyway. With those lengths cleared, a run-length
// stream cut after its top row still reads, and then exactly as the whole file.
TEST(BmpRead, CutFilesAreRefusedUnlessTheRunLengthPictureIsComplete) {
  const struct {
    const char* file;
    bool readsWithoutEndMarker;  // its stream reaches the top row before the end marker
  } files[] = {{"g/pal1.bmp", false},        {"g/pal4.bmp", false},    {"g/pal8.bmp", false},
               {"g/pal8os2.bmp", false},     {"g/pal8v5.bmp", false},  {"g/rgb16-565.bmp", false},
               {"g/rgb24.bmp", false},       {"g/rgb32bf.bmp", false}, {"q/pal2.bmp", false},
               {"q/rgba16-4444.bmp", false}, {"g/pal4rle.bmp", true},  {"g/pal8rle.bmp", true},
               {"q/pal8rletrns.bmp", true}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const std::vector<uint8_t> whole = ReadBytes(BmpSuiteDir() / f.file);
    const Dib full = Read(whole);
    std::vector<size_t> lengths;
    // Every length up to 1200 bytes, then every seventh, plus the last four, which cut into or
    // through the two-byte end marker.
    for (size_t length = 0; length < whole.size(); length += length < 1200 ? 1 : 7) lengths.push_back(length);
    for (size_t missing = 1; missing <= 4; ++missing) lengths.push_back(whole.size() - missing);
    int cutsRead = 0;
    for (size_t length : lengths) {
      const std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
      ASSERT_EQ(Refusal(cut), "") << "cut at " << length;
      std::vector<uint8_t> unsized = cut;
      // biSizeImage is cleared only for headers of 40 bytes or more, since the 12-byte core header
      // lacks it. Poke32 uses at(), so these length checks keep each write inside the cut.
      if (unsized.size() >= 6) Poke32(unsized, kBfSizeAt, 0);
      if (unsized.size() >= 38 && unsized[14] >= 40) Poke32(unsized, kBiSizeImageAt, 0);
      try {
        const Dib dib = Read(unsized);
        EXPECT_EQ(dib.pixels, full.pixels) << "cut at " << length;
        ++cutsRead;
      } catch (const EInvalidGraphic&) {
      }
    }
    // Only the last two bytes, the end marker, may go.
    EXPECT_EQ(cutsRead, f.readsWithoutEndMarker ? 2 : 0);
  }
}

// Mangled files either read into a consistent Dib or are refused; nothing else escapes and,
// under the sanitizers, nothing reads or writes out of bounds.
TEST(BmpRead, MangledFilesNeverEscapeTheFailureModel) {
  const char* files[] = {"g/pal1.bmp",      "g/pal4rle.bmp",    "g/pal8rle.bmp",   "g/pal8os2.bmp",
                         "g/rgb16-565.bmp", "q/rgb32-7187.bmp", "q/rgba32abf.bmp", "q/pal2.bmp"};
  // A fixed seed makes every run mangle the same bytes, so a failure reproduces.
  std::mt19937 random(20240611);
  int read = 0, refused = 0;
  for (const char* file : files) {
    const std::vector<uint8_t> original = ReadBytes(BmpSuiteDir() / file);
    for (int round = 0; round < 1500; ++round) {
      std::vector<uint8_t> bytes = original;
      const int changes = 1 + static_cast<int>(random() % 6);
      for (int i = 0; i < changes; ++i) {
        // Mostly the headers and the first rows, where the decisions are made. Width and height
        // stay: a larger picture only costs time (huge ones are refused above).
        const size_t limit = random() % 4 == 0 ? bytes.size() : std::min<size_t>(bytes.size(), 160);
        const size_t at = random() % limit;
        // Offsets 18 to 25 hold width and height in headers of 40 bytes or more.
        if (at >= 18 && at < 26) continue;
        bytes[at] = static_cast<uint8_t>(random() % 3 == 0 ? 0xFF : random());
      }
      // One round in eight also truncates to a random shorter length, possibly zero.
      if (random() % 8 == 0) bytes.resize(random() % bytes.size());
      try {
        const Dib dib = Read(bytes);
        ASSERT_GT(dib.width, 0);
        ASSERT_GT(dib.height, 0);
        // A read Dib must hold exactly RowBytes() bytes per row. An indexed Dib needs a non-empty
        // table no larger than its bits address; direct formats carry none.
        ASSERT_EQ(dib.pixels.size(), dib.RowBytes() * dib.height);
        if (IsIndexed(dib.format)) {
          ASSERT_FALSE(dib.colorTable.empty());
          ASSERT_LE(dib.colorTable.size(), size_t(1) << BitsPerPixel(dib.format));
        } else {
          ASSERT_TRUE(dib.colorTable.empty());
        }
        ++read;
      } catch (const EInvalidGraphic& e) {
        ASSERT_STREQ(e.what(), msg::kInvalidBitmap);
        ++refused;
      } catch (const EOutOfMemory&) {
        // EOutOfMemory also counts as a refusal; any other exception fails the test.
        ++refused;
      }
    }
  }
  // Both outcomes occur, so the mangling reaches the decoders and the checks alike.
  EXPECT_GT(read, 100);
  EXPECT_GT(refused, 100);
}

}  // namespace
}  // namespace velto::test
