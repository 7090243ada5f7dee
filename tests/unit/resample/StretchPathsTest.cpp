#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "resample/StretchPaths.h"
#include "resample/resample.h"
#include "support/AddressSpaceLimit.h"
#include "tests/unit/resample/ResampleTestSupport.h"

// The fast path against the reference, byte for byte, on random pictures (with and without
// alpha) whose sizes leave every remainder the vector passes have: 1, 2, 3, 7, 17 and over 1000
// pixels on each axis, enlarged, reduced and kept, with every kernel, every instruction set and
// several splits; and each path read from a bitmap against the same path read a strip at a time
// from a RowSource.

namespace velto {
namespace {

using testing::BitmapRows;
using testing::Bytes;
using testing::Differences;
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
  std::vector<StretchOptions> paths;
  for (SimdLevel level : testing::AvailableLevels())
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
    const StretchOptions reference{StretchPath::Reference, SimdLevel::Sse2, 1};
    auto expected = MakeTarget(c.dstWidth, c.dstHeight);
    StretchWith(*src, *expected, e.Kernel, e.Support, reference);
    const std::vector<uint8_t> want = Bytes(*expected);

    auto streamed = MakeTarget(c.dstWidth, c.dstHeight);
    BitmapRows referenceRows(*src, -1, RowSource::Order::BottomUp);
    StretchWith(referenceRows, *streamed, e.Kernel, e.Support, reference);
    EXPECT_EQ(Differences(Bytes(*streamed), want), "") << "reference, read a strip at a time from the bottom";
    EXPECT_EQ(referenceRows.RowsRead(), c.srcHeight);

    for (const StretchOptions& fast : FastPaths()) {
      SCOPED_TRACE(::testing::Message() << testing::LevelName(fast.level) << ", "
                                        << fast.threads << " parts");
      auto dst = MakeTarget(c.dstWidth, c.dstHeight);
      StretchWith(*src, *dst, e.Kernel, e.Support, fast);
      EXPECT_EQ(Differences(Bytes(*dst), want), "") << "from the bitmap";

      for (const RowSource::Order order : {RowSource::Order::TopDown, RowSource::Order::BottomUp}) {
        auto fromRows = MakeTarget(c.dstWidth, c.dstHeight);
        BitmapRows rows(*src, -1, order);
        StretchWith(rows, *fromRows, e.Kernel, e.Support, fast);
        EXPECT_EQ(Differences(Bytes(*fromRows), want), "")
            << "read a strip at a time " << (order == RowSource::Order::TopDown ? "from the top" : "from the bottom");
        EXPECT_EQ(rows.RowsRead(), c.srcHeight);
      }
    }
  }
}

// The same of pictures with alpha, which come from a RowSource only.
TEST_P(FastPathTest, SameBytesAsTheReferenceWithAlpha) {
  const SizeCase c = GetParam();
  uint32_t seed = 1;
  for (const FilterEntry& e : FilterTable) {
    SCOPED_TRACE(e.Name);
    auto src = testing::MakeRandomBgra(c.srcWidth, c.srcHeight, seed++);
    auto expected = MakeTarget(c.dstWidth, c.dstHeight);
    BitmapRows referenceRows(*src);
    StretchWith(referenceRows, *expected, e.Kernel, e.Support, {StretchPath::Reference, SimdLevel::Sse2, 1});
    const std::vector<uint8_t> want = Bytes(*expected);

    for (const StretchOptions& fast : FastPaths()) {
      for (const RowSource::Order order : {RowSource::Order::TopDown, RowSource::Order::BottomUp}) {
        SCOPED_TRACE(::testing::Message() << testing::LevelName(fast.level) << ", " << fast.threads
                                          << " parts, from the "
                                          << (order == RowSource::Order::TopDown ? "top" : "bottom"));
        auto dst = MakeTarget(c.dstWidth, c.dstHeight);
        BitmapRows rows(*src, -1, order);
        StretchWith(rows, *dst, e.Kernel, e.Support, fast);
        EXPECT_EQ(Differences(Bytes(*dst), want), "");
        EXPECT_EQ(rows.RowsRead(), c.srcHeight);
      }
    }
  }
}

// A source that fails part-way stops the resize with its own exception on every path, however
// many threads were taking strips, and is not read again.
TEST(RowSourceFailure, EndsTheStretch) {
  auto src = MakeRandom(301, 211, 9);
  std::vector<StretchOptions> paths = FastPaths();
  paths.push_back({StretchPath::Reference, SimdLevel::Sse2, 1});
  for (const StretchOptions& path : paths) {
    for (int failAt : {0, 100, 210}) {
      for (const RowSource::Order order : {RowSource::Order::TopDown, RowSource::Order::BottomUp}) {
        const bool topDown = order == RowSource::Order::TopDown;
        SCOPED_TRACE(::testing::Message() << (path.path == StretchPath::Reference ? "reference" : "fast") << ", "
                                          << path.threads << " threads, failing at row " << failAt << " read from the "
                                          << (topDown ? "top" : "bottom"));
        BitmapRows rows(*src, failAt, order);
        auto dst = MakeTarget(97, 68);
        EXPECT_THROW(StretchWith(rows, *dst, Lanczos3Kernel, 3.0f, path), std::runtime_error);
        EXPECT_LE(rows.RowsRead(), topDown ? failAt : src->Height() - 1 - failAt);
      }
    }
  }
}

// The public entry reads the environment: the reference is forced by VELTO_RESAMPLE_REFERENCE.
// Both paths give the same bytes, so the path taken is told by the strips it reads the source in.
TEST(RowSourceStretch, TheForcedReferenceIsThePathTaken) {
  auto src = MakeRandom(203, 131, 11);
  const auto stripsOf = [&](const std::optional<StretchOptions>& path) {
    BitmapRows rows(*src);
    auto dst = MakeTarget(67, 43);
    if (path)
      StretchWith(rows, *dst, MitchellKernel, 2.0f, *path);
    else
      Stretch(rows, *dst, MitchellKernel, 2.0f);
    return std::make_pair(rows.Reads(), Bytes(*dst));
  };
  const auto reference = stripsOf(StretchOptions{StretchPath::Reference, SimdLevel::Sse2, 1});
  const auto fast = stripsOf(StretchOptions{StretchPath::Fast, BestSimdLevel(), 1});
  ASSERT_NE(reference.first, fast.first) << "the paths cannot be told apart by their strips";
  ASSERT_EQ(Differences(reference.second, fast.second), "");

  const struct {
    const char* value;  // nullptr: unset
    const std::vector<int>& strips;
  } cases[] = {{"1", reference.first}, {"0", fast.first}, {nullptr, fast.first}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    ASSERT_EQ(c.value ? setenv("VELTO_RESAMPLE_REFERENCE", c.value, 1) : unsetenv("VELTO_RESAMPLE_REFERENCE"), 0);
    const auto taken = stripsOf(std::nullopt);
    EXPECT_EQ(taken.first, c.strips);
    EXPECT_EQ(Differences(taken.second, reference.second), "");
  }
  unsetenv("VELTO_RESAMPLE_REFERENCE");
}

// The strips a made source is read into are as many as the picture has, not a fixed ring of
// eight: a short, wide picture (97 rows, four strips) is resampled within an address-space
// limit that eight strips' worth of rows would pass.
TEST(RowSourceStretch, ShortWidePictureTakesNoMoreStripsThanItHas) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's runtime reserves more address space than any limit allows";
#endif
  // Four strips take 4 x 32 x 3 x 200000 bytes (77 MB), eight 154 MB; the work rows (29 MB),
  // the tables, the scratch floats and a thread's stack come beside them.
  constexpr int kWidth = 200000, kHeight = 97;
  constexpr uint64_t kBudgetBytes = uint64_t(165) << 20;
  auto src = MakeRandom(kWidth, kHeight, 5);
  auto dst = MakeTarget(kWidth / 2, 1);
  BitmapRows rows(*src);
  const StretchOptions fast{StretchPath::Fast, testing::AvailableLevels().back(), 2};
  const std::string failure =
      testing::RunWithinAddressSpace(kBudgetBytes, [&] { StretchWith(rows, *dst, Lanczos3Kernel, 3.0f, fast); });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(rows.RowsRead(), kHeight);
}

std::string SizeName(const ::testing::TestParamInfo<SizeCase>& info) {
  const SizeCase& c = info.param;
  return std::to_string(c.srcWidth) + "x" + std::to_string(c.srcHeight) + "_to_" + std::to_string(c.dstWidth) +
         "x" + std::to_string(c.dstHeight);
}

INSTANTIATE_TEST_SUITE_P(RandomPictures, FastPathTest, ::testing::ValuesIn(kSizes), SizeName);

}  // namespace
}  // namespace velto
