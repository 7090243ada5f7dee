// The encoders at the level of codes and bytes: exact output for small frames, the LZW clear
// policy and code widths, the RLE run scheme, pixel order and sub-block layout.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CodeStream.h"
#include "TestCoding.h"
#include "gif/coding/GIFErrors.h"

namespace velto::test {
namespace {

using Bytes = std::vector<uint8_t>;
const TEncoderKind kBothKinds[] = {TEncoderKind::LZW, TEncoderKind::RLE};

Bytes RandomPixels(size_t count, int colors, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes pixels(count);
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(rng() % static_cast<uint32_t>(colors));
  return pixels;
}

TEST(GIFEncoders, OneByOneFrameIsWrittenExactly) {
  // Minimum code size 2, then one sub-block with the 3-bit codes clear (4), the pixel and
  // end (5), least significant bit first, then the terminator.
  for (TEncoderKind kind : kBothKinds) {
    SCOPED_TRACE(NameOf(kind));
    EXPECT_EQ(EncodeBytes(kind, {0}, 1, 1, 1, false), (Bytes{0x02, 0x02, 0x44, 0x01, 0x00}));
    EXPECT_EQ(EncodeBytes(kind, {1}, 1, 1, 1, false), (Bytes{0x02, 0x02, 0x4C, 0x01, 0x00}));
  }
}

TEST(GIFEncoders, FrameWithoutPixelsGetsOnlyTheEndCode) {
  const Bytes somePixels(12, 1);
  struct {
    const Bytes* pixels;
    int width, height;
  } const kCases[] = {{nullptr, 4, 3}, {&somePixels, 0, 3}, {&somePixels, 4, 0}};
  for (TEncoderKind kind : kBothKinds) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(NameOf(kind));
      TMemoryStream stream;
      MakeEncoder(kind)->Encode(stream, 8, 256, c.pixels ? c.pixels->data() : nullptr, false, c.height, c.width);
      // End code 257 in 9 bits.
      EXPECT_EQ(stream.Bytes(), (Bytes{0x08, 0x02, 0x01, 0x01, 0x00}));
    }
  }
}

TEST(GIFEncoders, LzwClearsBeforeAnyCodeAbove4094AndCyclesWidthsNineToTwelve) {
  // Random pixels of 256 colours rarely repeat a string, so the table fills every ~3840 pixels.
  const int width = 257, height = 131;
  const Bytes pixels = RandomPixels(static_cast<size_t>(width * height), 256, 7);
  const TCodeListing listing = ListCodes(EncodeBytes(TEncoderKind::LZW, pixels, width, height, 8, false));

  // Split at the clear codes: the first segment is empty (the stream starts with a clear).
  std::vector<std::vector<TListedCode>> segments(1);
  std::vector<int> clearWidths;
  for (const TListedCode& c : listing.codes) {
    if (c.code == 256) {
      clearWidths.push_back(c.width);
      segments.emplace_back();
    } else if (c.code != 257) {
      segments.back().push_back(c);
    }
  }
  ASSERT_GE(segments.size(), 6u);
  EXPECT_TRUE(segments[0].empty());
  for (size_t s = 1; s < segments.size(); ++s) {
    SCOPED_TRACE(s);
    // A full table: the codes that define entries 258 to 4094, plus the first code.
    if (s + 1 < segments.size()) {
      EXPECT_EQ(segments[s].size(), 4094u - 258u + 2u);
      EXPECT_EQ(clearWidths[s], 12);
    }
    int previousWidth = 9;
    for (size_t i = 0; i < segments[s].size(); ++i) {
      const TListedCode& c = segments[s][i];
      EXPECT_LE(c.code, 4094);
      // Each code is a known entry: at most the one defined by the code before.
      EXPECT_LT(c.code, static_cast<int>(258 + i));
      EXPECT_TRUE(c.width == previousWidth || c.width == previousWidth + 1) << i;
      previousWidth = c.width;
    }
    EXPECT_EQ(segments[s].front().width, 9);
    if (s + 1 < segments.size()) {
      EXPECT_EQ(segments[s].back().width, 12);
    }
  }
  EXPECT_EQ(clearWidths[0], 9);
}

TEST(GIFEncoders, RleSendsOneColourAsRunsOfGrowingLength) {
  // 20 pixels: 1 + 2 + 3 + 4 + 5 with codes p, 258, 259, 260, 261, then the 5 left with 261.
  const TCodeListing listing = ListCodes(EncodeBytes(TEncoderKind::RLE, Bytes(20, 77), 5, 4, 8, false));
  EXPECT_EQ(CodesOf(listing), (std::vector<int>{256, 77, 258, 259, 260, 261, 261, 257}));
  for (const TListedCode& c : listing.codes) EXPECT_EQ(c.width, 9);
}

TEST(GIFEncoders, RleSendsAlternatingColoursOneCodePerPixelWithRegularClears) {
  struct {
    int bits, clearEvery, pixels;
  } const kCases[] = {{8, 254, 600}, {5, 30, 200}, {2, 9, 50}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bits);
    Bytes pixels(static_cast<size_t>(c.pixels));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 2);
    const int clear = 1 << c.bits;
    const std::vector<int> codes = CodesOf(ListCodes(EncodeBytes(TEncoderKind::RLE, pixels, c.pixels, 1, c.bits, false)));

    std::vector<int> expected;
    for (int i = 0; i < c.pixels; ++i) {
      if (i % c.clearEvery == 0) expected.push_back(clear);
      expected.push_back(i % 2);
    }
    if (c.pixels % c.clearEvery == 0) expected.push_back(clear);
    expected.push_back(clear + 1);
    EXPECT_EQ(codes, expected);
  }
}

TEST(GIFEncoders, InterlacedFramesAreSentInPassOrder) {
  const int width = 5;
  for (TEncoderKind kind : kBothKinds) {
    for (int height = 1; height <= 9; ++height) {
      SCOPED_TRACE(std::string(NameOf(kind)) + " height " + std::to_string(height));
      Bytes pixels;
      for (int y = 0; y < height; ++y) pixels.insert(pixels.end(), width, static_cast<uint8_t>(y));
      const Bytes data = EncodeBytes(kind, pixels, width, height, 4, true);
      // Decoded as if not interlaced, the pixels come out in the order they were sent.
      const TDecoded d = DecodeBytes(data, width, height, false, 0xEE);
      Bytes expected;
      for (int row : InterlacedRowOrder(height)) expected.insert(expected.end(), width, static_cast<uint8_t>(row));
      EXPECT_EQ(d.pixels, expected);
    }
  }
}

TEST(GIFEncoders, PixelOutsideTheColourTableRaisesAndKeepsWhatWasWritten) {
  for (TEncoderKind kind : kBothKinds) {
    SCOPED_TRACE(NameOf(kind));
    Bytes pixels = RandomPixels(3000, 100, 3);
    pixels[2000] = 100;
    TMemoryStream stream;
    try {
      MakeEncoder(kind)->Encode(stream, 7, 100, pixels.data(), false, 30, 100);
      FAIL() << "no error";
    } catch (const GIFException& e) {
      EXPECT_STREQ(e.what(), gifmsg::kColorNotInMap);
    }
    // The code size, full sub-blocks and the partial one; no terminator.
    const Bytes& out = stream.Bytes();
    ASSERT_GT(out.size(), 256u);
    EXPECT_EQ(out[0], 7);
    size_t pos = 1;
    while (pos < out.size() && out[pos] == 255) pos += 256;
    ASSERT_LT(pos, out.size());
    EXPECT_GT(out[pos], 0);
    EXPECT_EQ(pos + 1 + out[pos], out.size());
  }
}

TEST(GIFEncoders, LongFramesLeaveInFullSubBlocksThenTheRestThenTheTerminator) {
  for (TEncoderKind kind : kBothKinds) {
    SCOPED_TRACE(NameOf(kind));
    const Bytes data = EncodeBytes(kind, RandomPixels(200 * 61, 256, 11), 200, 61, 8, false);
    std::vector<int> lengths;
    size_t pos = 1;
    while (pos < data.size() && data[pos] != 0) {
      lengths.push_back(data[pos]);
      pos += 1 + data[pos];
    }
    ASSERT_GE(lengths.size(), 3u);
    for (size_t i = 0; i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], 255);
    EXPECT_GT(lengths.back(), 0);
    EXPECT_EQ(pos + 1, data.size());  // the terminator is the last byte
  }
}

TEST(GIFEncoders, IntSqrtRoundsDown) {
  for (int64_t x : std::vector<int64_t>{0, 1, 2, 3, 4, 8, 9, 15, 16, 17, 99, 100, 101, 1000000, 7363203, 4294967295LL}) {
    const int64_t r = TRLEEncoder::IntSqrt(x);
    EXPECT_LE(r * r, x) << x;
    EXPECT_GT((r + 1) * (r + 1), x) << x;
  }
}

TEST(GIFEncoders, CodesForRunCountsTheShortestRampsOfRunCodes) {
  struct {
    int64_t count, limit, codes;
  } const kCases[] = {
      {1, 10, 1},   {2, 10, 2},   {3, 10, 2},   {4, 10, 3},  {6, 10, 3},
      {7, 10, 4},   {55, 10, 10}, {56, 10, 11}, {110, 10, 20}, {111, 10, 21},
      {7363203, 3837, 3837}, {7363204, 3837, 3838},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(TRLEEncoder::CodesForRun(c.count, c.limit), c.codes) << c.count << " limit " << c.limit;
}

TEST(THashTable, SlotIsKeyXorKeyOver16Mod8009ForEveryKey) {
  for (uint32_t key = 0; key < (1u << 20); ++key)
    ASSERT_EQ(THashTable::SlotOf(key), static_cast<int>((key ^ (key >> 4)) % 8009)) << key;
}

TEST(THashTable, FindsWhatWasStoredUntilReset) {
  THashTable table;
  auto keyOf = [](uint32_t i) { return (i * 2654435761u) >> 12; };  // spread over 20 bits
  for (uint32_t i = 0; i < 3900; ++i) table.Store(keyOf(i), static_cast<int>(i + 100) & 0xFFF);
  for (uint32_t i = 0; i < 3900; ++i) ASSERT_EQ(table.Find(keyOf(i)), static_cast<int>(i + 100) & 0xFFF) << i;
  for (uint32_t i = 3900; i < 4000; ++i) EXPECT_EQ(table.Find(keyOf(i)), -1) << i;
  table.Reset();
  for (uint32_t i = 0; i < 3900; i += 97) EXPECT_EQ(table.Find(keyOf(i)), -1) << i;
}

TEST(THashTable, FullProbeCycleEndsStoreAndFind) {
  // From slot h the probe goes to 2h mod 8009, a cycle of 4004 slots. Keys whose first slot
  // lies on the cycle of slot 1 fill it; the next such key finds no room and is not stored.
  std::vector<bool> onCycle(THashTable::kSlotCount, false);
  for (int h = 1, i = 0; i < 4004; ++i, h = 2 * h % THashTable::kSlotCount) onCycle[static_cast<size_t>(h)] = true;
  std::vector<uint32_t> keys;
  for (uint32_t key = 0; keys.size() < 4005; ++key)
    if (onCycle[static_cast<size_t>(THashTable::SlotOf(key))]) keys.push_back(key);

  THashTable table;
  for (size_t i = 0; i < 4004; ++i) table.Store(keys[i], static_cast<int>(i));
  table.Store(keys[4004], 7);
  EXPECT_EQ(table.Find(keys[4004]), -1);
  for (size_t i = 0; i < 4004; i += 13) EXPECT_EQ(table.Find(keys[i]), static_cast<int>(i)) << i;
}

}  // namespace
}  // namespace velto::test
