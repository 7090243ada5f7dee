#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "resample/StretchPaths.h"
#include "resample/resample.h"
#include "tests/unit/resample/ResampleTestSupport.h"

// The fast path against the reference, byte for byte, on random pictures whose sizes leave
// every remainder the vector passes have: 1, 2, 3, 7, 17 and over 1000 pixels on each axis,
// enlarged, reduced and kept, with every kernel, every instruction set and several splits.

namespace velto {
namespace {

using testing::Bytes;
using testing::MakeRandom;
using testing::MakeTarget;

struct SizeCase {
  int srcWidth, srcHeight, dstWidth, dstHeight;
};

const SizeCase kSizes[] = {
    {1, 1, 1, 1},         {1, 1, 7, 3},        {2, 3, 3, 2},           {3, 2, 2, 3},
    {7, 17, 17, 7},       {17, 7, 7, 17},      {17, 17, 17, 17},       {2, 7, 1, 7},
    {7, 2, 7, 1},         {1031, 17, 17, 1031}, {17, 1031, 1031, 17},  {1031, 3, 1, 1029},
    {3, 1031, 1029, 1},   {1, 2, 1033, 1},     {2, 1, 1, 1033},       {1201, 1003, 641, 483},
    {643, 479, 1201, 1001}, {1033, 1031, 1033, 1031},
};

std::vector<StretchOptions> FastPaths() {
  std::vector<SimdLevel> levels = {SimdLevel::Sse2};
  if (SimdLevelAvailable(SimdLevel::Avx2)) levels.push_back(SimdLevel::Avx2);
  std::vector<StretchOptions> paths;
  for (SimdLevel level : levels)
    for (int threads : {1, 2, 3}) paths.push_back({StretchPath::Fast, level, threads});
  return paths;
}

class FastPathTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FastPathTest, SameBytesAsTheReference) {
  const SizeCase c = GetParam();
  uint32_t seed = 1;
  for (const FilterEntry& e : FilterTable) {
    SCOPED_TRACE(e.Name);
    auto src = MakeRandom(c.srcWidth, c.srcHeight, seed++);
    auto expected = MakeTarget(c.dstWidth, c.dstHeight);
    StretchWith(*src, *expected, e.Kernel, e.Support, {StretchPath::Reference, SimdLevel::Sse2, 1});
    const std::vector<uint8_t> want = Bytes(*expected);
    for (const StretchOptions& fast : FastPaths()) {
      SCOPED_TRACE(::testing::Message() << (fast.level == SimdLevel::Avx2 ? "AVX2" : "SSE2") << ", "
                                        << fast.threads << " parts");
      auto dst = MakeTarget(c.dstWidth, c.dstHeight);
      StretchWith(*src, *dst, e.Kernel, e.Support, fast);
      const std::vector<uint8_t> got = Bytes(*dst);
      ASSERT_EQ(got.size(), want.size());
      size_t differing = 0, first = 0;
      for (size_t n = got.size(); n-- > 0;)
        if (got[n] != want[n]) ++differing, first = n;
      EXPECT_EQ(differing, 0u) << "first at byte " << first << ": " << int(got[first]) << " instead of "
                               << int(want[first]);
    }
  }
}

std::string SizeName(const ::testing::TestParamInfo<SizeCase>& info) {
  const SizeCase& c = info.param;
  return std::to_string(c.srcWidth) + "x" + std::to_string(c.srcHeight) + "_to_" + std::to_string(c.dstWidth) +
         "x" + std::to_string(c.dstHeight);
}

INSTANTIATE_TEST_SUITE_P(RandomPictures, FastPathTest, ::testing::ValuesIn(kSizes), SizeName);

}  // namespace
}  // namespace velto
