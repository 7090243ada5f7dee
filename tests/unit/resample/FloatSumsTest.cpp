#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "resample/AxisTables.h"
#include "resample/Contributor.h"
#include "resample/PremultipliedPixel.h"
#include "resample/ReferenceByte.h"
#include "resample/SimdPasses.h"
#include "resample/StretchPaths.h"
#include "resample/TrustedDistance.h"
#include "tests/unit/resample/ResampleTestSupport.h"

// A sum is rounded to a float once per contributor, from the exact product and sum. Float
// arithmetic that rounds the product first lands on the other side of a half-way point now and
// then; the vector passes sum that way and must notice every such byte.

namespace velto {
namespace {

using testing::Differences;

// 97 * kTinyWeight = 2^-18 + 2^-42: just over half a float step above 100.5, and exactly half a
// step once rounded to a float itself.
const float kTinyWeight = std::ldexp(172961.0f, -42);
// 65 * kTinierWeight = 2^-18 + 2^-48: over half a step above 100.5 by less than a double can hold
// there, so summing in doubles and rounding twice does not see it either.
const float kTinierWeight = std::ldexp(16519105.0f, -48);

struct ListCase {
  const char* name;
  std::vector<uint8_t> values;  // value k is at pixel k
  std::vector<float> weights;
  int byte;  // the defined result
};

// The arithmetic the fast path sums with before it checks: the product and the sum each rounded.
int FloatArithmeticByte(const std::vector<uint8_t>& values, const std::vector<float>& weights) {
  float acc = 0.0f;
  for (size_t k = 0; k < values.size(); ++k) acc = acc + static_cast<float>(values[k]) * weights[k];
  return acc > 255.0f ? 255 : acc < 0.0f ? 0 : int(std::nearbyint(acc));
}

TEST(ReferenceByte, RoundsEachSumOnce) {
  const ListCase cases[] = {
      // 100.5 + 2^-18 + 2^-42 becomes 100.5 + 2^-17: 101. Rounded products leave the tie
      // 100.5 + 2^-18, which goes to the even 100.5: 100.
      {"just above a tie", {201, 97}, {0.5f, kTinyWeight}, 101},
      // 101.5 - 2^-18 - 2^-42 becomes 101.5 - 2^-17: 101. The tie 101.5 - 2^-18 goes to 101.5: 102.
      {"just below a tie", {203, 97}, {0.5f, -kTinyWeight}, 101},
      {"closer than a double sees", {201, 65}, {0.5f, kTinierWeight}, 101},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Contributor> list;
    for (size_t k = 0; k < c.values.size(); ++k) list.push_back({int32_t(k), c.weights[k]});
    EXPECT_EQ(ReferenceByte(list.data(), list.data() + list.size(), c.values.data(), 1), c.byte);
    EXPECT_NE(FloatArithmeticByte(c.values, c.weights), c.byte) << "the case no longer tells the two apart";
  }
}

TEST(TrustedDistance, NothingIsTrustedWhenTheErrorBoundReachesAHalf) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Contributor> huge = {{0, 1e6f}, {1, -1e6f}}, broken = {{0, 0.5f}, {1, nan}};
  EXPECT_EQ(TrustedDistance(huge.data(), huge.data() + huge.size()), 0.0f);
  EXPECT_EQ(TrustedDistance(broken.data(), broken.data() + broken.size()), 0.0f);
  // A sum exactly half-way is never trusted, however short the list.
  const std::vector<Contributor> one = {{0, 0.5f}};
  const float trusted = TrustedDistance(one.data(), one.data() + one.size());
  EXPECT_GT(trusted, 0.49f);
  EXPECT_LT(trusted, 0.5f);
}

// Lists over random values, each with a last contributor aimed so that one chosen sum (a row and
// byte of the horizontal pass, a byte column of the vertical one) lands within a few float steps
// of a half-way point.
class AimedLists {
 public:
  std::vector<Contributor> items;
  std::vector<size_t> starts = {0};
  std::vector<float> trusted;

  // value(pixel) of the sum to aim at, a byte or a float of 0..255; pixels 0..pixels-1.
  template <class Value>
  void Add(int pixels, const Value& value, std::mt19937& random) {
    std::uniform_int_distribution<int> pixel(0, pixels - 1), length(1, 39);
    std::uniform_real_distribution<float> weight(-0.3f, 1.0f);
    const size_t first = items.size();
    float sum = 0.0f;
    for (int n = length(random); n > 0; --n) {
      const Contributor c{pixel(random), weight(random)};
      if (c.Weight == 0.0f) continue;
      items.push_back(c);
      sum = sum + static_cast<float>(value(c.Pixel)) * c.Weight;
    }
    const float halfWay = std::clamp(std::floor(sum), 0.0f, 254.0f) + 0.5f;
    int32_t last = pixel(random);
    while (value(last) < 16) last = (last + 1) % pixels;
    const float aimed = static_cast<float>((double(halfWay) - double(sum)) / value(last));
    if (aimed != 0.0f) items.push_back({last, aimed});
    starts.push_back(items.size());
    trusted.push_back(TrustedDistance(items.data() + first, items.data() + items.size()));
  }

  int Count() const { return int(starts.size()) - 1; }
  const Contributor* First(int i) const { return items.data() + starts[size_t(i)]; }
  const Contributor* Last(int i) const { return items.data() + starts[size_t(i) + 1]; }
};

int FloatArithmeticByte(const Contributor* first, const Contributor* last, const uint8_t* base, ptrdiff_t stride) {
  std::vector<uint8_t> values;
  std::vector<float> weights;
  for (const Contributor* c = first; c != last; ++c) {
    values.push_back(base[c->Pixel * stride]);
    weights.push_back(c->Weight);
  }
  return FloatArithmeticByte(values, weights);
}

struct Passes {
  const char* name;
  int lanes;
  void (*horizontal)(const HorizontalJob&);
  void (*vertical)(const VerticalJob&);
};

std::vector<Passes> AvailablePasses() {
  std::vector<Passes> passes = {{"SSE2", SimdLanesSse2(), HorizontalPassSse2, VerticalPassSse2}};
  if (SimdLevelAvailable(SimdLevel::Avx2))
    passes.push_back({"AVX2", SimdLanesAvx2(), HorizontalPassAvx2, VerticalPassAvx2});
  if (SimdLevelAvailable(SimdLevel::Avx512))
    passes.push_back({"AVX-512", SimdLanesAvx512(), HorizontalPassAvx512, VerticalPassAvx512});
  return passes;
}

// The passes of every instruction set, horizontal over the rows of src (srcPixels pixels each)
// with columns, vertical over the work rows with rows, against the defined bytes. Runs of target
// pixels leave a shorter one at the end.
void ExpectDefinedBytes(int channels, const std::vector<uint8_t>& src, int srcPixels, const AimedLists& columns,
                        const std::vector<uint8_t>& wantHorizontal, const std::vector<uint8_t>& work,
                        size_t workStride, const AimedLists& rows, const std::vector<uint8_t>& wantVertical) {
  constexpr int kSpanTargets = 7;
  const size_t srcStride = size_t(channels) * size_t(srcPixels);
  const int srcRows = int(src.size() / srcStride);
  const std::vector<SourceSpan> spans =
      SourceSpans(columns.items.data(), columns.starts.data(), columns.Count(), kSpanTargets);
  const std::vector<float> columnWeights = WeightSums(columns.items.data(), columns.starts.data(), columns.Count());
  const std::vector<float> rowWeights = WeightSums(rows.items.data(), rows.starts.data(), rows.Count());
  for (const Passes& passes : AvailablePasses()) {
    SCOPED_TRACE(passes.name);
    std::vector<float> scratch((srcStride + 16) * size_t(passes.lanes));
    const size_t dstStride = size_t(channels) * size_t(columns.Count());
    std::vector<uint8_t> gotHorizontal(size_t(srcRows) * dstStride);
    passes.horizontal({channels, src.data(), srcStride, srcPixels, 0, srcRows, columns.items.data(),
                       columns.starts.data(), columns.trusted.data(), columnWeights.data(), spans.data(), kSpanTargets,
                       columns.Count(), scratch.data(), gotHorizontal.data(), dstStride});
    EXPECT_EQ(Differences(gotHorizontal, wantHorizontal), "");

    std::vector<uint8_t> gotVertical(size_t(rows.Count()) * workStride);
    passes.vertical({channels, work.data(), workStride, rows.items.data(), rows.starts.data(), rows.trusted.data(),
                     rowWeights.data(), 0, rows.Count(), 0, workStride, gotVertical.data(), workStride});
    EXPECT_EQ(Differences(gotVertical, wantVertical), "");
  }
}

// Rows and columns leave partial groups of lanes and the vertical pass's single-byte tail.
TEST(FloatSums, VectorPassesGiveTheDefinedBytesNearHalfWayPoints) {
  std::mt19937 random(2024);
  const auto randomBytes = [&](size_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
  };
  constexpr int kRows = 37, kPixels = 41, kLists = 300;  // horizontal: source rows, pixels, target pixels
  constexpr int kWorkRows = 43, kRowBytes = 85;          // vertical: work rows and bytes, kLists target rows

  const size_t srcStride = 3 * kPixels;
  const std::vector<uint8_t> src = randomBytes(kRows * srcStride);
  AimedLists columns;
  for (int i = 0; i < kLists; ++i) {
    const uint8_t* aimedAt = src.data() + (i % kRows) * srcStride + i % 3;
    const auto value = [aimedAt](int32_t p) { return aimedAt[3 * p]; };
    columns.Add(kPixels, value, random);
  }
  const std::vector<uint8_t> work = randomBytes(kWorkRows * kRowBytes);
  AimedLists rows;
  for (int i = 0; i < kLists; ++i) {
    const uint8_t* aimedAt = work.data() + i % kRowBytes;
    const auto value = [aimedAt](int32_t p) { return aimedAt[p * kRowBytes]; };
    rows.Add(kWorkRows, value, random);
  }

  // The defined bytes, and how often float arithmetic alone would get them wrong.
  std::vector<uint8_t> wantHorizontal, wantVertical;
  int floatWrong = 0;
  for (int r = 0; r < kRows; ++r)
    for (int i = 0; i < kLists; ++i)
      for (int b = 0; b < 3; ++b) {
        const uint8_t* base = src.data() + r * srcStride + b;
        wantHorizontal.push_back(ReferenceByte(columns.First(i), columns.Last(i), base, 3));
        floatWrong += FloatArithmeticByte(columns.First(i), columns.Last(i), base, 3) != wantHorizontal.back();
      }
  for (int i = 0; i < kLists; ++i)
    for (int x = 0; x < kRowBytes; ++x) {
      wantVertical.push_back(ReferenceByte(rows.First(i), rows.Last(i), work.data() + x, kRowBytes));
      floatWrong += FloatArithmeticByte(rows.First(i), rows.Last(i), work.data() + x, kRowBytes) != wantVertical.back();
    }
  EXPECT_GT(floatWrong, 20) << "the lists no longer aim close enough to half-way points";

  ExpectDefinedBytes(3, src, kPixels, columns, wantHorizontal, work, kRowBytes, rows, wantVertical);
}

// Pixels with alpha: lists aimed so that one colour's value, its premultiplied sum times the gain
// of the pixel's alpha, lands within a few float steps of a half-way point. Every pixel has the
// same alpha, so the gain is about 255 / alpha and the aim is the sum of the colours each weighs
// in with, p / q. Alpha 255 has the gain 1, exactly.
TEST(FloatSums, VectorPassesGiveTheDefinedPixelsWithAlphaNearHalfWayPoints) {
  for (const int alpha : {77, 255}) {
    SCOPED_TRACE(::testing::Message() << "alpha " << alpha);
    std::mt19937 random(2025);
    const auto randomPixels = [&](size_t pixels) {
      std::vector<uint8_t> bytes(4 * pixels);
      for (size_t n = 0; n < bytes.size(); ++n) bytes[n] = n % 4 == 3 ? uint8_t(alpha) : uint8_t(random());
      return bytes;
    };
    const float q = float(alpha) * kAlphaFraction;
    const auto colourWeight = [q](const uint8_t* pixel, int b) { return float(pixel[b]) * q / q; };
    constexpr int kRows = 37, kPixels = 41, kLists = 300;  // horizontal: source rows, pixels, target pixels
    constexpr int kWorkRows = 43, kRowPixels = 23;         // vertical: work rows and pixels, kLists target rows
    constexpr size_t kRowBytes = 4 * kRowPixels;

    const size_t srcStride = 4 * kPixels;
    const std::vector<uint8_t> src = randomPixels(kRows * kPixels);
    AimedLists columns;
    for (int i = 0; i < kLists; ++i) {
      const uint8_t* row = src.data() + (i % kRows) * srcStride;
      columns.Add(kPixels, [&, row, b = i % 3](int32_t p) { return colourWeight(row + 4 * p, b); }, random);
    }
    const std::vector<uint8_t> work = randomPixels(kWorkRows * kRowPixels);
    AimedLists rows;
    for (int i = 0; i < kLists; ++i) {
      const uint8_t* column = work.data() + 4 * (i % kRowPixels);
      const auto value = [&, column, b = i % 3](int32_t p) { return colourWeight(column + p * kRowBytes, b); };
      rows.Add(kWorkRows, value, random);
    }

    // The defined pixels, and how often float arithmetic alone would get a colour wrong.
    int floatWrong = 0;
    const auto definedPixel = [&](const AimedLists& lists, int i, const uint8_t* base, ptrdiff_t stride,
                                  std::vector<uint8_t>& want) {
      uint8_t pixel[4];
      ReferencePremultipliedPixel(lists.First(i), lists.Last(i), base, stride, pixel);
      want.insert(want.end(), pixel, pixel + 4);
      float colours[3] = {0.0f, 0.0f, 0.0f}, fractions = 0.0f, weights = 0.0f;
      for (const Contributor* c = lists.First(i); c != lists.Last(i); ++c) {
        const uint8_t* p = base + c->Pixel * stride;
        for (int b = 0; b < 3; ++b) colours[b] = colours[b] + float(p[b]) * q * c->Weight;
        fractions = fractions + q * c->Weight;
        weights = weights + c->Weight;
      }
      const float gain = SettleAlpha(fractions, weights).gain;
      for (int b = 0; b < 3; ++b) floatWrong += ColourByte(colours[b], gain) != pixel[b];
    };
    std::vector<uint8_t> wantHorizontal, wantVertical;
    for (int r = 0; r < kRows; ++r)
      for (int i = 0; i < kLists; ++i) definedPixel(columns, i, src.data() + r * srcStride, 4, wantHorizontal);
    for (int i = 0; i < kLists; ++i)
      for (int x = 0; x < kRowPixels; ++x) definedPixel(rows, i, work.data() + 4 * x, kRowBytes, wantVertical);
    EXPECT_GT(floatWrong, 20) << "the lists no longer aim close enough to half-way points";

    ExpectDefinedBytes(4, src, kPixels, columns, wantHorizontal, work, kRowBytes, rows, wantVertical);
  }
}

}  // namespace
}  // namespace velto
