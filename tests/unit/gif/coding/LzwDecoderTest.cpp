// The LZW decoder on hand-made code streams: how it starts, where it stops, what it fills and
// warns about, and where it leaves the stream.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <string>
#include <vector>

#include "CodeStream.h"
#include "TestCoding.h"
#include "gif/coding/GIFErrors.h"

namespace velto::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---- Well-formed streams, each cut into sub-blocks of several sizes (codes then straddle
// sub-block boundaries), must decode to the same pixels and be consumed to their terminator.

struct TStreamCase {
  const char* name;
  uint8_t minCodeSize;
  std::vector<int> codes;  // at the widths of the published rule
  Bytes pixels;            // a frame of pixels.size() x 1, filled with 0xEE
};

const TStreamCase kStreamCases[] = {
    {"starts without a clear code", 2, {1, 2, 6, 5}, {1, 2, 1, 2}},
    {"several leading clear codes", 2, {4, 4, 4, 1, 2, 6, 5}, {1, 2, 1, 2}},
    {"clear code then end code", 2, {4, 5}, {0xEE, 0xEE, 0xEE}},
    {"code being defined", 2, {1, 6, 5}, {1, 1, 1}},
    {"code beyond the one being defined", 2, {1, 7, 5}, {1, 1, 1}},
    {"end code before the last pixel", 2, {1, 2, 5}, {1, 2, 0xEE, 0xEE}},
    {"clear code between strings", 3, {8, 3, 10, 8, 5, 10, 9}, {3, 3, 3, 5, 5, 5}},
    {"minimum code size 11", 11, {2048, 1500, 5, 2049}, {0xDC, 5}},
    {"minimum code size 0", 0, {1, 0, 0, 2}, {0, 0}},
};

class DecoderStreams : public ::testing::TestWithParam<TStreamCase> {};

TEST_P(DecoderStreams, DecodeTheSameInEverySubBlockSize) {
  const TStreamCase& c = GetParam();
  for (int blockSize : {255, 3, 2, 1}) {
    SCOPED_TRACE(blockSize);
    const Bytes data = TCodeStreamBuilder(c.minCodeSize).Codes(c.codes).Finish(blockSize);
    const TDecoded d = DecodeBytes(data, static_cast<int32_t>(c.pixels.size()), 1, false, 0xEE);
    EXPECT_EQ(d.pixels, c.pixels);
    EXPECT_TRUE(d.warnings.empty());
    EXPECT_EQ(d.position, static_cast<int64_t>(data.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(Lzw, DecoderStreams, ::testing::ValuesIn(kStreamCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(LzwDecoder, ReadsTwelveBitCodesOnceTheTableIsFullAndRestartsAfterAClear) {
  // 5000 literals fill the table (entry 4095 is defined by the 3838th) and go on at 12 bits;
  // the clear code is read at 12 bits and the codes after it at 9 again.
  std::vector<int> codes{256};
  Bytes expected;
  for (int i = 0; i < 5000; ++i) {
    codes.push_back((i * 7) % 256);
    expected.push_back(static_cast<uint8_t>((i * 7) % 256));
  }
  codes.push_back(256);
  for (int v : {9, 8, 7}) {
    codes.push_back(v);
    expected.push_back(static_cast<uint8_t>(v));
  }
  codes.push_back(257);
  const Bytes data = TCodeStreamBuilder(8).Codes(codes).Finish();
  const TCodeListing listing = ListCodes(data);
  ASSERT_EQ(listing.codes[5001].width, 12);  // the second clear code
  ASSERT_EQ(listing.codes[5002].width, 9);

  const TDecoded d = DecodeBytes(data, 5003, 1, false);
  EXPECT_EQ(d.pixels, expected);
  EXPECT_TRUE(d.warnings.empty());
  EXPECT_EQ(d.position, static_cast<int64_t>(data.size()));
}

TEST(LzwDecoder, StoresInterlacedRowsInPassOrder) {
  // Row r of the frame is sent as width literals of value r, in the order of the four passes.
  const std::vector<std::vector<int>> kOrders = {
      {0}, {0, 1}, {0, 2, 1}, {0, 2, 1, 3}, {0, 4, 2, 1, 3},
      {0, 4, 2, 1, 3, 5}, {0, 4, 2, 6, 1, 3, 5}, {0, 4, 2, 6, 1, 3, 5, 7}, {0, 8, 4, 2, 6, 1, 3, 5, 7},
  };
  const int width = 3;
  for (int height = 1; height <= 9; ++height) {
    SCOPED_TRACE(height);
    ASSERT_EQ(InterlacedRowOrder(height), kOrders[height - 1]);
    std::vector<int> codes{16};
    for (int row : kOrders[height - 1])
      for (int x = 0; x < width; ++x) codes.push_back(row);
    codes.push_back(17);
    const Bytes data = TCodeStreamBuilder(4).Codes(codes).Finish();
    const TDecoded d = DecodeBytes(data, width, height, true, 0xEE);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) EXPECT_EQ(d.pixels[static_cast<size_t>(y * width + x)], y) << x << "," << y;
    EXPECT_EQ(d.position, static_cast<int64_t>(data.size()));
  }
}

TEST(LzwDecoder, CarriesAStringOverToTheNextInterlacedRow) {
  // Code 6 stands for "1 2" and is split between rows 0 and 2 of a 3 x 3 frame.
  const Bytes data = TCodeStreamBuilder(2).Codes({1, 2, 6, 3, 3, 0, 0, 2, 5}).Finish();
  const TDecoded d = DecodeBytes(data, 3, 3, true);
  const Bytes expected = {1, 2, 1,   //
                          0, 0, 2,   //
                          2, 3, 3};
  EXPECT_EQ(d.pixels, expected);
}

TEST(LzwDecoder, LeavesAStringLongerThanTheFrameWithoutReadingTheEndCode) {
  // The trailing read takes the rest of the string, so the end code and the terminator stay
  // in the stream.
  const Bytes data = TCodeStreamBuilder(2).Codes({1, 2, 6, 5}).Finish();
  const TDecoded d = DecodeBytes(data, 3, 1, false);
  EXPECT_EQ(d.pixels, (Bytes{1, 2, 1}));
  EXPECT_EQ(d.position, static_cast<int64_t>(data.size()) - 1);
}

TEST(LzwDecoder, FetchesTheNextSubBlockWhenACodeEndsExactlyAtTheValidBits) {
  // Codes 1 and 10 fill the first one-byte sub-block; reading 10 already fetches the second
  // one, so only the terminator is left.
  const Bytes data = TCodeStreamBuilder(3).Codes({1, 10, 9}).Finish(1);
  ASSERT_EQ(data, (Bytes{3, 1, 0xA1, 1, 0x09, 0}));
  const TDecoded d = DecodeBytes(data, 2, 1, false);
  EXPECT_EQ(d.pixels, (Bytes{1, 1}));
  EXPECT_EQ(d.position, static_cast<int64_t>(data.size()) - 1);
}

// ---- Damaged or unusual data

const uint8_t kSentinel = 0x3B;

TEST(LzwDecoder, SkipsSubBlocksAfterTheEndCodeUpToTheTerminator) {
  // The end code ends 3 bits short of the sub-block's end: with the end code met early, nothing
  // may be read after the terminator, although the bits left cannot make a code.
  for (int pixels : {4, 7}) {  // end code after the last pixel, and before it
    SCOPED_TRACE(pixels);
    Bytes data = TCodeStreamBuilder(2).Codes({1, 2, 6, 5}).Finish(255, false);
    data = Concat(data, {2, 0xAA, 0xBB, 1, 0xCC, 0, kSentinel});
    const TDecoded d = DecodeBytes(data, pixels, 1, false, 9);
    Bytes expected(static_cast<size_t>(pixels), 9);
    std::copy_n(Bytes{1, 2, 1, 2}.begin(), 4, expected.begin());
    EXPECT_EQ(d.pixels, expected);
    EXPECT_TRUE(d.warnings.empty());
    EXPECT_EQ(d.position, static_cast<int64_t>(data.size()) - 1);
  }
}

TEST(LzwDecoder, MissingMinimumCodeSizeLeavesTheFill) {
  const TDecoded d = DecodeBytes({}, 4, 2, false, 7);
  EXPECT_EQ(d.pixels, Bytes(8, 7));
  EXPECT_TRUE(d.warnings.empty());
}

TEST(LzwDecoder, MinimumCodeSizeAboveElevenEndsTheFrameData) {
  for (uint8_t m : {12, 255}) {
    SCOPED_TRACE(static_cast<int>(m));
    const Bytes data = {m, 3, 0x00, 0x10, 0x20, 2, 0xFF, 0xFF, 0, kSentinel};
    const TDecoded d = DecodeBytes(data, 5, 3, false, 4);
    EXPECT_EQ(d.pixels, Bytes(15, 4));
    EXPECT_TRUE(d.warnings.empty());
    EXPECT_EQ(d.position, static_cast<int64_t>(data.size()) - 1);
  }
}

TEST(LzwDecoder, DataCutOffByTheEndOfTheStreamKeepsTheDecodedPartAndWarnsOnce) {
  std::vector<int> codes{256};
  for (int i = 0; i < 400; ++i) codes.push_back(i % 200);
  codes.push_back(257);
  const Bytes whole = TCodeStreamBuilder(8).Codes(codes).Finish();
  const TDecoded complete = DecodeBytes(whole, 20, 20, false, 0xFF);
  ASSERT_TRUE(complete.warnings.empty());

  const Bytes cut(whole.begin(), whole.begin() + 150);  // inside the first sub-block
  const TDecoded d = DecodeBytes(cut, 20, 20, false, 0xFF);
  EXPECT_EQ(d.warnings, std::vector<std::string>{gifmsg::kPrematureEnd});
  size_t decoded = 0;
  while (decoded < d.pixels.size() && d.pixels[decoded] != 0xFF) ++decoded;
  EXPECT_GT(decoded, 100u);
  EXPECT_LT(decoded, 400u);
  EXPECT_TRUE(std::equal(d.pixels.begin(), d.pixels.begin() + static_cast<long>(decoded), complete.pixels.begin()));
  EXPECT_EQ(std::count(d.pixels.begin(), d.pixels.end(), 0xFF), static_cast<long>(400 - decoded));
  EXPECT_EQ(d.position, static_cast<int64_t>(cut.size()));
}

TEST(LzwDecoder, DataCutOffBetweenSubBlocksEndsWithoutAWarning) {
  std::vector<int> codes{256};
  for (int i = 0; i < 300; ++i) codes.push_back(i % 100);
  codes.push_back(257);
  const Bytes whole = TCodeStreamBuilder(8).Codes(codes).Finish(100);
  const Bytes cut(whole.begin(), whole.begin() + 1 + 101);  // the code size and one sub-block
  const TDecoded d = DecodeBytes(cut, 300, 1, false, 0xFF);
  EXPECT_TRUE(d.warnings.empty());
  EXPECT_EQ(d.pixels[0], 0);
  EXPECT_EQ(d.pixels[299], 0xFF);
}

TEST(LzwDecoder, TerminatorBeforeTheEndCodeReportsBitBufferUnderrun) {
  // Eight 3-bit codes fill three bytes exactly; the terminator follows. The decoder then reads
  // one code from the bytes left in its buffer (the first code again, a clear code), finds no
  // bits for the next one, and again for the trailing read.
  const Bytes data = TCodeStreamBuilder(2).Codes({4, 1, 1, 4, 1, 1, 4, 1}).Finish();
  ASSERT_EQ(data.size(), 6u);
  const TDecoded d = DecodeBytes(data, 4, 2, false, 9);
  EXPECT_EQ(d.pixels, (Bytes{1, 1, 1, 1, 1, 9, 9, 9}));
  EXPECT_EQ(d.warnings, (std::vector<std::string>{gifmsg::kBitBufferUnderrun, gifmsg::kBitBufferUnderrun}));
  EXPECT_EQ(d.position, static_cast<int64_t>(data.size()));
}

TEST(LzwDecoder, EntryThatIsItsOwnPrefixRaisesCircularTableEntry) {
  // Code 7 read while 6 is being defined makes 7 the previous code; read again while 7 is being
  // defined, it defines 7 with itself as prefix; the third 7 then walks into it.
  const Bytes data = TCodeStreamBuilder(2).Codes({4, 1, 7, 7, 7, 5}).Finish();
  std::vector<uint8_t> pixels(10, 0);
  TBytesStream stream(data.data(), static_cast<int64_t>(data.size()));
  try {
    DecodeImageData(stream, pixels.data(), 10, 1, false, nullptr);
    FAIL() << "no error";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), gifmsg::kCircularTableEntry);
  }
  EXPECT_EQ(pixels, (Bytes{1, 1, 1, 0, 0, 1, 0, 0, 0, 0}));
}

TEST(LzwDecoder, EndlessForwardChainEndsTheFrameDataBeforeTheStackOverflows) {
  // Entry 6 gets prefix 7 and entry 7 prefix 6, so code 6 leads round the two for ever.
  Bytes data = TCodeStreamBuilder(2).Codes({4, 7, 6, 1, 6, 1, 1, 1}).Finish(255, false);
  data = Concat(data, {3, 1, 2, 3, 0, kSentinel});
  const TDecoded d = DecodeBytes(data, 10, 1, false, 9);
  EXPECT_EQ(d.pixels, (Bytes{7, 0, 0, 7, 1, 9, 9, 9, 9, 9}));
  EXPECT_TRUE(d.warnings.empty());
  EXPECT_EQ(d.position, static_cast<int64_t>(data.size()) - 1);
}

TEST(LzwDecoder, GathersCodesOfEveryWidthFromOneByteSubBlocks) {
  // Literals define an entry each, so the width climbs from m + 1 to 12; in one-byte
  // sub-blocks every code from 9 bits on is spread over two or three of them.
  for (int m : {3, 6, 9, 10, 11}) {
    SCOPED_TRACE(m);
    std::vector<int> codes{1 << m};
    Bytes expected;
    for (int i = 0; i < 3000; ++i) {
      const int literal = (i * 37) % (1 << m);
      codes.push_back(literal);
      expected.push_back(static_cast<uint8_t>(literal));
    }
    codes.push_back((1 << m) + 1);
    Bytes data = TCodeStreamBuilder(static_cast<uint8_t>(m)).Codes(codes).Finish(1);
    ASSERT_EQ(ListCodes(data).codes.back().width, 12);
    data.push_back(kSentinel);
    const TDecoded d = DecodeBytes(data, 3000, 1, false, 0xEE);
    EXPECT_EQ(d.pixels, expected);
    EXPECT_TRUE(d.warnings.empty());
    EXPECT_EQ(d.position, static_cast<int64_t>(data.size()) - 1);
  }
}

TEST(LzwDecoder, DataEndingInsideACodeOfOneByteSubBlocksKeepsTheCodesBeforeIt) {
  // Three 12-bit literals, then one byte of a fourth code. After the terminator the carried
  // bytes make one more code of no defined value (a string of one or two values), and the next
  // request finds no bits. When the stream simply ends, the part of a code is never decoded.
  const Bytes whole = TCodeStreamBuilder(11).Codes({2048, 100, 200, 300, 1079}).Finish(1, false);
  const Bytes cut(whole.begin(), whole.begin() + 1 + 2 * 7);
  for (bool terminator : {true, false}) {
    SCOPED_TRACE(terminator ? "terminator" : "end of the stream");
    const Bytes data = terminator ? Concat(cut, {0, kSentinel}) : cut;
    const TDecoded d = DecodeBytes(data, 12, 1, false, 0xEE);
    EXPECT_EQ(Bytes(d.pixels.begin(), d.pixels.begin() + 3), (Bytes{100, 200, 300 & 0xFF}));
    const size_t undefined = terminator ? 2 : 0;
    EXPECT_EQ(Bytes(d.pixels.begin() + 3 + static_cast<long>(undefined), d.pixels.end()), Bytes(9 - undefined, 0xEE));
    const std::vector<std::string> underruns(2, gifmsg::kBitBufferUnderrun);
    EXPECT_EQ(d.warnings, terminator ? underruns : std::vector<std::string>());
    EXPECT_EQ(d.position, static_cast<int64_t>(data.size()) - (terminator ? 1 : 0));
  }
}

}  // namespace
}  // namespace velto::test

namespace velto::test {
namespace {

// Hands out at most chunk bytes per read, as a pipe or a slow device may.
class ChunkedStream : public TBytesStream {
 public:
  ChunkedStream(const std::vector<uint8_t>& bytes, int64_t chunk)
      : TBytesStream(bytes.data(), static_cast<int64_t>(bytes.size())), chunk_(chunk) {}
  int64_t Read(void* buffer, int64_t count) override { return TBytesStream::Read(buffer, std::min(count, chunk_)); }

 private:
  int64_t chunk_;
};

TEST(LzwDecoder, DecodesTheSameWhenTheStreamHandsOutOddChunks) {
  std::vector<uint8_t> pixels(97 * 31);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7919) % 251);
  const std::vector<uint8_t> data = EncodeBytes(TEncoderKind::LZW, pixels, 97, 31, 8, false);
  for (int64_t chunk : {1, 13, 787, 4096}) {
    SCOPED_TRACE(chunk);
    std::vector<uint8_t> decoded(pixels.size());
    ChunkedStream stream(data, chunk);
    DecodeImageData(stream, decoded.data(), 97, 31, false, [](const std::string& warning) { ADD_FAILURE() << warning; });
    EXPECT_EQ(decoded, pixels);
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(data.size()));
  }
}

// A string that fits where it goes is written straight into the frame; one that does not goes
// through the decoder's stack a value at a time. An interlaced frame one pixel wide takes every
// string the second way, a row at a time; any other frame must hold the same values in the same
// order, with the same warnings, errors and stream position: sound streams from the encoder,
// and streams of random codes full of forward references, circular entries and clear codes.
TEST(LzwDecoder, StringsWrittenDirectlyDecodeAsThroughTheStack) {
  struct TOutcome {
    TDecoded decoded;
    std::string error;
  };
  // The values of a frame in the order they were sent.
  const auto decode = [](const Bytes& data, int32_t width, int32_t height, bool interlaced) {
    TOutcome outcome;
    Bytes frame(static_cast<size_t>(width) * static_cast<size_t>(height), 0xEE);
    TBytesStream stream(data.data(), static_cast<int64_t>(data.size()));
    try {
      DecodeImageData(stream, frame.data(), width, height, interlaced,
                      [&](const std::string& message) { outcome.decoded.warnings.push_back(message); });
    } catch (const GIFException& e) {
      outcome.error = e.what();
    }
    outcome.decoded.position = stream.Position();
    const std::vector<int> rows = interlaced ? InterlacedRowOrder(height) : std::vector<int>();
    for (int32_t i = 0; i < height; ++i) {
      const auto row = frame.begin() + static_cast<long>(interlaced ? rows[size_t(i)] : i) * width;
      outcome.decoded.pixels.insert(outcome.decoded.pixels.end(), row, row + width);
    }
    return outcome;
  };

  std::mt19937 random(2024);
  int errors = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const int m = 2 + round % 7;
    Bytes data;
    if (round % 2 == 0) {
      // Runs and repeats, so that the table fills with long strings.
      std::vector<uint8_t> pixels(2000 + random() % 20000);
      for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = random() % 4 == 0 ? static_cast<uint8_t>(random() % (1u << m)) : i ? pixels[i - 1] : 0;
      data = EncodeBytes(TEncoderKind::LZW, pixels, static_cast<int32_t>(pixels.size()), 1, m, false);
    } else {
      TWidthRule rule(m);
      TCodeStreamBuilder builder(static_cast<uint8_t>(m));
      const int count = 100 + static_cast<int>(random() % 3000);
      for (int i = 0; i < count; ++i) {
        const int width = rule.Width();
        const uint32_t pick = random() % 1000;
        const int code = pick < 20 ? 1 << m : pick < 22 ? (1 << m) + 1 : static_cast<int>(random() % (1u << width));
        builder.Code(code, width);
        rule.After(code);
      }
      data = builder.Finish(static_cast<int>(1 + random() % 255));
    }
    // Frames larger and smaller than the data.
    const int32_t width = 3 + static_cast<int32_t>(random() % 40);
    const int32_t height = static_cast<int32_t>(1000 + random() % 30000) / width;
    const TOutcome stacked = decode(data, 1, width * height, true);
    for (const auto& [w, h, interlaced] : {std::tuple{width * height, 1, false}, std::tuple{width, height, false},
                                           std::tuple{width, height, true}}) {
      SCOPED_TRACE(::testing::Message() << w << "x" << h << (interlaced ? " interlaced" : ""));
      const TOutcome direct = decode(data, w, h, interlaced);
      EXPECT_EQ(direct.decoded.pixels, stacked.decoded.pixels);
      EXPECT_EQ(direct.decoded.warnings, stacked.decoded.warnings);
      EXPECT_EQ(direct.decoded.position, stacked.decoded.position);
      EXPECT_EQ(direct.error, stacked.error);
    }
    errors += !stacked.error.empty();
  }
  // The random streams reached the circular entries the stack path reports.
  EXPECT_GT(errors, 0);
}

}  // namespace
}  // namespace velto::test
