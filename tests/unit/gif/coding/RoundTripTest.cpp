// Encoders and decoder together, and against giflib: whatever either encoder writes decodes to
// the frame's pixels, in our decoder and in giflib's; what giflib writes decodes the same in ours.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "CodeStream.h"
#include "GiflibReference.h"
#include "TestCoding.h"

namespace velto::test {
namespace {

using Bytes = std::vector<uint8_t>;

enum class TContent { Random, Runs, Smooth };

const char* NameOf(TContent content) {
  switch (content) {
    case TContent::Random: return "random";
    case TContent::Runs: return "runs";
    case TContent::Smooth: return "smooth";
  }
  // Reached only for a value outside the three enumerators.
  return "?";
}

// Random: no structure. Runs: runs of 1 to 700 pixels of three colours, so a colour comes back
// often after others (the RLE encoder's known runs). Smooth: a noisy gradient, like a photo.
Bytes MakePixels(TContent content, int width, int height, int bits, uint32_t seed) {
  std::mt19937 rng(seed);
  const uint32_t colors = 1u << bits;
  Bytes pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  switch (content) {
    case TContent::Random:
      for (uint8_t& p : pixels) p = static_cast<uint8_t>(rng() % colors);
      break;
    case TContent::Runs: {
      // Three colours: black, the last index and the middle one; for bits 1 the middle one is
      // colours/2 = 1, so only two distinct colours appear.
      const uint8_t palette[3] = {0, static_cast<uint8_t>(colors - 1), static_cast<uint8_t>(colors / 2)};
      for (size_t i = 0; i < pixels.size();) {
        // One run in four is drawn from 1 to 700 pixels and the rest from 1 to 6, clipped so the
        // last run stops at the frame's end.
        const size_t run = std::min<size_t>(1 + rng() % (rng() % 4 == 0 ? 700 : 6), pixels.size() - i);
        std::fill_n(pixels.begin() + static_cast<long>(i), run, palette[rng() % 3]);
        i += run;
      }
      break;
    }
    case TContent::Smooth:
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          pixels[static_cast<size_t>(y * width + x)] =
              static_cast<uint8_t>(((x * 3 + y * 5) / 7 + rng() % 3) % colors);
      break;
  }
  return pixels;
}

struct TSize {
  int width, height;
};
// Sizes of one pixel, sizes where width and height are swapped, and heights that are not multiples
// of 8, so the interlace passes come out uneven.
const TSize kOddSizes[] = {{1, 1}, {2, 1}, {1, 2}, {54, 13}, {13, 54}, {257, 3}, {3, 257}, {101, 97}, {640, 9}};
const int kBits[] = {1, 2, 3, 4, 5, 7, 8};
const TContent kContents[] = {TContent::Random, TContent::Runs, TContent::Smooth};

struct TRoundTripCase {
  TEncoderKind kind;
  bool interlaced;
};

class RoundTrip : public ::testing::TestWithParam<TRoundTripCase> {};

TEST_P(RoundTrip, OddSizesAllDepthsDecodeToThePixels) {
  const TRoundTripCase& c = GetParam();
  // Each size, depth and content combination takes the next seed, so every case gets different
  // pixels and a failure can be reproduced.
  uint32_t seed = 1;
  for (const TSize& size : kOddSizes) {
    for (int bits : kBits) {
      for (TContent content : kContents) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " bits " +
                     std::to_string(bits) + " " + NameOf(content));
        const Bytes pixels = MakePixels(content, size.width, size.height, bits, seed++);
        const Bytes data = EncodeBytes(c.kind, pixels, size.width, size.height, bits, c.interlaced);
        // Pixels the decoder never wrote would stay 0xEE, and such pixels show up in the
        // comparison below.
        const TDecoded d = DecodeBytes(data, size.width, size.height, c.interlaced, 0xEE);
        ASSERT_EQ(d.pixels, pixels);
        EXPECT_TRUE(d.warnings.empty());
        // The position at the very end shows the decoder read every sub-block and the terminator
        // of the stream the encoder wrote.
        EXPECT_EQ(d.position, static_cast<int64_t>(data.size()));
      }
    }
  }
}

TEST_P(RoundTrip, GiflibDecodesOurOutputToThePixels) {
  const TRoundTripCase& c = GetParam();
  uint32_t seed = 100;
  for (const TSize& size : {TSize{101, 97}, TSize{257, 3}, TSize{3, 257}, TSize{1, 1}}) {
    for (int bits : {1, 2, 4, 8}) {
      for (TContent content : kContents) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " bits " +
                     std::to_string(bits) + " " + NameOf(content));
        const Bytes pixels = MakePixels(content, size.width, size.height, bits, seed++);
        const Bytes data = EncodeBytes(c.kind, pixels, size.width, size.height, bits, c.interlaced);
        // The encoders write image data only, so WrapImageData adds the header, grey table,
        // descriptor and trailer that giflib needs.
        const auto frames = GiflibDecode(WrapImageData(data, size.width, size.height, bits, c.interlaced));
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].pixels, pixels);
      }
    }
  }
}

// Each encoder is run both progressive and interlaced, and the case names are built from the
// encoder's name and mode.
INSTANTIATE_TEST_SUITE_P(Encoders, RoundTrip,
                         ::testing::Values(TRoundTripCase{TEncoderKind::LZW, false},
                                           TRoundTripCase{TEncoderKind::LZW, true},
                                           TRoundTripCase{TEncoderKind::RLE, false},
                                           TRoundTripCase{TEncoderKind::RLE, true}),
                         [](const auto& info) {
                           return std::string(NameOf(info.param.kind)) +
                                  (info.param.interlaced ? "_interlaced" : "_progressive");
                         });

TEST(RoundTripRle, LongRunsBeyondOneRampOfRunCodes) {
  // 9 million pixels of one colour need more than one ramp of 3837 run codes (7.36 million
  // pixels); rows of alternating colours restart the table for every row; single pixels
  // between long runs of one colour make the encoder reuse the runs its table still holds.
  const int width = 3000, height = 3000;
  // 3000 x 3000 gives 9,000,000 pixels, more than the 7.36 million that one ramp covers.
  Bytes oneColour(static_cast<size_t>(width) * height, 200);
  Bytes alternatingRows(oneColour.size());
  Bytes interrupted(oneColour.size(), 5);
  for (int y = 0; y < height; ++y)
    std::fill_n(alternatingRows.begin() + static_cast<long>(y) * width, width, static_cast<uint8_t>(y % 2));
  // A 6 every 9973 pixels from index 4321 on breaks the run of 5s about 900 times.
  for (size_t i = 4321; i < interrupted.size(); i += 9973) interrupted[i] = 6;
  for (const Bytes* pixels : {&oneColour, &alternatingRows, &interrupted}) {
    const Bytes data = EncodeBytes(TEncoderKind::RLE, *pixels, width, height, 8, false);
    const TDecoded d = DecodeBytes(data, width, height, false);
    // EXPECT_TRUE on == keeps a failure from printing nine million bytes per vector.
    EXPECT_TRUE(d.pixels == *pixels);
    EXPECT_TRUE(d.warnings.empty());
    const auto frames = GiflibDecode(WrapImageData(data, width, height, 8, false));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].pixels == *pixels);
  }
}

TEST(RoundTripGiflib, OurDecoderReadsWhatGiflibWrites) {
  uint32_t seed = 500;
  for (const TSize& size : kOddSizes) {
    for (int bits : {1, 2, 3, 5, 8}) {
      for (TContent content : kContents) {
        for (bool interlaced : {false, true}) {
          SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " bits " +
                       std::to_string(bits) + " " + NameOf(content) + (interlaced ? " interlaced" : ""));
          const Bytes pixels = MakePixels(content, size.width, size.height, bits, seed++);
          const Bytes file = GiflibEncode(pixels, size.width, size.height, bits, interlaced);
          // The slice runs to the end of the file, so it ends with giflib's trailer byte after the
          // frame's terminator.
          const size_t offset = ImageDataOffset(file);
          const Bytes imageData(file.begin() + static_cast<long>(offset), file.end());
          const TDecoded d = DecodeBytes(imageData, size.width, size.height, interlaced, 0xEE);
          ASSERT_EQ(d.pixels, pixels);
          EXPECT_TRUE(d.warnings.empty());
          // Left on the trailer that follows the frame.
          EXPECT_EQ(d.position, static_cast<int64_t>(imageData.size()) - 1);
          EXPECT_EQ(imageData.back(), 0x3B);
        }
      }
    }
  }
}

TEST(RoundTripGiflib, SubBlocksOfAnyLengthDecodeAsInGiflib) {
  // Writers may use sub-blocks of any length from 1 to 255. One byte is shorter than every
  // code from 9 bits on, so those codes are gathered from two or three sub-blocks.
  const std::vector<std::vector<int>> kLayouts = {
      {1}, {2}, {3}, {7}, {254}, {255}, {1, 2, 3, 7, 254, 255}, {255, 1, 1, 254, 7, 1, 3, 2}};
  const int width = 101, height = 97;
  uint32_t seed = 900;
  // The widest code seen in any encoded stream; the final check proves the layouts were tried on
  // 12-bit codes.
  int widest = 0;
  for (int bits : {3, 8}) {
    for (TContent content : {TContent::Random, TContent::Smooth}) {
      for (bool interlaced : {false, true}) {
        const Bytes pixels = MakePixels(content, width, height, bits, seed++);
        const Bytes encoded = EncodeBytes(TEncoderKind::LZW, pixels, width, height, bits, interlaced);
        for (const TListedCode& code : ListCodes(encoded).codes) widest = std::max(widest, code.width);
        for (const std::vector<int>& layout : kLayouts) {
          SCOPED_TRACE(::testing::Message() << "bits " << bits << " " << NameOf(content)
                                            << (interlaced ? " interlaced" : "") << ", sub-blocks of "
                                            << ::testing::PrintToString(layout));
          // Takes the codes of the encoder's stream and splits them into new sub-blocks whose
          // lengths come from the layout.
          const Bytes data = CutIntoSubBlocks(encoded, layout);
          const auto frames = GiflibDecode(WrapImageData(data, width, height, bits, interlaced));
          ASSERT_EQ(frames.size(), 1u);
          const TDecoded d = DecodeBytes(data, width, height, interlaced, 0xEE);
          // The reference here is giflib's output for the same bytes, not the source pixels, so
          // both decoders must agree on every layout.
          EXPECT_TRUE(d.pixels == frames[0].pixels);
          EXPECT_TRUE(d.warnings.empty());
          EXPECT_EQ(d.position, static_cast<int64_t>(data.size()));
        }
      }
    }
  }
  // Fails if no stream reached 12-bit codes, since the checks above would then not reach the
  // widest codes.
  EXPECT_EQ(widest, 12);
}

}  // namespace
}  // namespace velto::test
