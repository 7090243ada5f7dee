#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Exceptions.h"
#include "resample/Contributors.h"
#include "resample/resample.h"

namespace velto {
namespace {

struct Entry {
  int32_t pixel;
  float weight;
  bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& e) { return out << "(" << e.pixel << ", " << e.weight << ")"; }

std::vector<Entry> Entries(const ContributorLists& lists, int target) {
  std::vector<Entry> entries;
  for (const Contributor& c : lists.List(target)) entries.push_back({c.Pixel, c.Weight});
  return entries;
}

TEST(AxisScale, FirstAndLastCentresCoincide) {
  const struct {
    int target, source;
    float scale;
  } cases[] = {{3, 2, 2.0f}, {11, 21, 0.5f}, {21, 11, 2.0f}, {7, 7, 1.0f},
               // one-pixel source, and one-pixel target from a longer source: target / source
               {5, 1, 5.0f}, {1, 1, 1.0f}, {1, 3, float(1.0 / 3.0)}, {1, 4000, float(1.0 / 4000.0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.source << " to " << c.target);
    EXPECT_EQ(AxisScale(c.target, c.source), c.scale);
  }
}

// At the same size Bell takes 1/8, 3/4, 1/8 of the pixels around; off the left edge it mirrors
// without the edge pixel, off the right edge it repeats it.
TEST(ContributorLists, ListOrderAndReflection) {
  const ContributorLists lists(1.0f, 5, 5, BellKernel, 1.5f);
  ASSERT_EQ(lists.Count(), 5);
  EXPECT_EQ(Entries(lists, 0), (std::vector<Entry>{{1, 0.125f}, {0, 0.75f}, {1, 0.125f}}));
  EXPECT_EQ(Entries(lists, 2), (std::vector<Entry>{{1, 0.125f}, {2, 0.75f}, {3, 0.125f}}));
  EXPECT_EQ(Entries(lists, 4), (std::vector<Entry>{{3, 0.125f}, {4, 0.75f}, {4, 0.125f}}));
}

// Only exact zeros are dropped: Box keeps one pixel of three, Lanczos3 keeps its tiny weights at
// +-1 and +-2 and drops only the exact zeros at +-3.
TEST(ContributorLists, ZeroWeightsAreDroppedAndOnlyThey) {
  const ContributorLists box(1.0f, 4, 4, BoxKernel, 0.5f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Entries(box, i), (std::vector<Entry>{{i, 1.0f}})) << i;

  const ContributorLists lanczos(1.0f, 9, 9, Lanczos3Kernel, 3.0f);
  const std::vector<Entry> middle = Entries(lanczos, 4);
  ASSERT_EQ(middle.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(middle[k].pixel, 2 + k);
    EXPECT_NE(middle[k].weight, 0.0f);
  }
  EXPECT_EQ(middle[2].weight, 1.0f);
}

// Reduction 3 to 1 with Triangle: the kernel is three times wider and a third as high.
TEST(ContributorLists, ReductionWidensAndLowersTheKernel) {
  const ContributorLists lists(AxisScale(1, 3), 1, 3, TriangleKernel, 1.0f);
  const std::vector<Entry> entries = Entries(lists, 0);
  const std::vector<int32_t> pixels = {2, 1, 0, 1, 2};
  ASSERT_EQ(entries.size(), pixels.size());
  const double weights[] = {1.0 / 9, 2.0 / 9, 1.0 / 3, 2.0 / 9, 1.0 / 9};
  for (size_t k = 0; k < entries.size(); ++k) {
    EXPECT_EQ(entries[k].pixel, pixels[k]) << k;
    EXPECT_NEAR(entries[k].weight, weights[k], 1e-7) << k;
  }
}

// The quality grade's real case, 4000 source pixels to 640 with Lanczos3, at both ends and in
// the middle. Derived outside this program with exact rational arithmetic (Python's fractions
// module): scale, reach, 1 / scale, each centre, each kernel argument and each weight rounded to
// a float where they are stored, every long double step between them to 64 significant bits, ties
// to even, and the kernel computed the same way (its values do not move when the sine is off by
// four units in its last place). Target 0 mirrors without the edge pixel; target 1 keeps a weight
// of about -4e-9 near a whole pixel's distance; target 638 keeps one of about -2e-6 at the last
// pixel before it is repeated; target 639's centre falls on source pixel 3999, mirrored about
// 3999.5.
TEST(ContributorLists, WeightsOfAReductionFrom4000To640) {
  const float scale = AxisScale(640, 4000);
  EXPECT_EQ(scale, 0x1.473ff4p-3f);
  const struct {
    int target;
    std::vector<Entry> entries;
  } lists[] = {
      {0, {
          {18, 0x1.2db6a8p-12f}, {17, 0x1.889d8ap-10f}, {16, 0x1.ad3d4p-9f}, {15, 0x1.36208ap-8f},
          {14, 0x1.34f162p-8f}, {13, 0x1.23c8b4p-9f}, {12, -0x1.921f98p-9f}, {11, -0x1.5680b8p-7f},
          {10, -0x1.277bb6p-6f}, {9, -0x1.78bb74p-6f}, {8, -0x1.6b8f6ap-6f}, {7, -0x1.aa6324p-7f},
          {6, 0x1.79a04p-8f}, {5, 0x1.113e3ap-5f}, {4, 0x1.11bbb8p-4f}, {3, 0x1.9fb336p-4f}, {2, 0x1.0ddf88p-3f},
          {1, 0x1.38373cp-3f}, {0, 0x1.473ff4p-3f}, {1, 0x1.38373cp-3f}, {2, 0x1.0ddf88p-3f}, {3, 0x1.9fb336p-4f},
          {4, 0x1.11bbb8p-4f}, {5, 0x1.113e3ap-5f}, {6, 0x1.79a04p-8f}, {7, -0x1.aa6324p-7f}, {8, -0x1.6b8f6ap-6f},
          {9, -0x1.78bb74p-6f}, {10, -0x1.277bb6p-6f}, {11, -0x1.5680b8p-7f}, {12, -0x1.921f98p-9f},
          {13, 0x1.23c8b4p-9f}, {14, 0x1.34f162p-8f}, {15, 0x1.36208ap-8f}, {16, 0x1.ad3d4p-9f},
          {17, 0x1.889d8ap-10f}, {18, 0x1.2db6a8p-12f}
      }},
      {1, {
          {12, 0x1.08c5e4p-13f}, {11, 0x1.21ecfep-10f}, {10, 0x1.6f77p-9f}, {9, 0x1.239ceap-8f}, {8, 0x1.42a266p-8f},
          {7, 0x1.9b8aap-9f}, {6, -0x1.7c69eap-10f}, {5, -0x1.144442p-7f}, {4, -0x1.097998p-6f},
          {3, -0x1.6ac362p-6f}, {2, -0x1.7aad3p-6f}, {1, -0x1.0aca5ap-6f}, {0, -0x1.f966a4p-29f},
          {1, 0x1.a20048p-6f}, {2, 0x1.d9fcfep-5f}, {3, 0x1.7bd378p-4f}, {4, 0x1.feb25p-4f}, {5, 0x1.2faa7p-3f},
          {6, 0x1.463b8ep-3f}, {7, 0x1.3eeb3ep-3f}, {8, 0x1.1b11cp-3f}, {9, 0x1.c25f44p-4f}, {10, 0x1.36d0b8p-4f},
          {11, 0x1.54c698p-5f}, {12, 0x1.8d4596p-7f}, {13, -0x1.29e02p-7f}, {14, -0x1.532cfap-6f},
          {15, -0x1.805c62p-6f}, {16, -0x1.42a7c4p-6f}, {17, -0x1.9956bap-7f}, {18, -0x1.3c924ep-8f},
          {19, 0x1.25865ap-10f}, {20, 0x1.1c3af8p-8f}, {21, 0x1.42249p-8f}, {22, 0x1.e86b62p-9f},
          {23, 0x1.f9f464p-10f}, {24, 0x1.0e076ep-11f}, {25, 0x1.07be16p-21f}
      }},
      {320, {
          {1984, 0x1.474936p-17f}, {1985, 0x1.4c8fa2p-11f}, {1986, 0x1.16fbbp-9f}, {1987, 0x1.0065e8p-8f},
          {1988, 0x1.450306p-8f}, {1989, 0x1.0dc686p-8f}, {1990, 0x1.2e8d26p-11f}, {1991, -0x1.71987ep-8f},
          {1992, -0x1.b65838p-7f}, {1993, -0x1.4d66b4p-6f}, {1994, -0x1.817c04p-6f}, {1995, -0x1.457a8p-6f},
          {1996, -0x1.d61ac4p-8f}, {1997, 0x1.ee297ap-7f}, {1998, 0x1.7326p-5f}, {1999, 0x1.470464p-4f},
          {2000, 0x1.d108ap-4f}, {2001, 0x1.205fa8p-3f}, {2002, 0x1.413e9cp-3f}, {2003, 0x1.452714p-3f},
          {2004, 0x1.2b610ap-3f}, {2005, 0x1.f143f8p-4f}, {2006, 0x1.6be308p-4f}, {2007, 0x1.ba4eecp-5f},
          {2008, 0x1.6c3bcp-6f}, {2009, -0x1.302f54p-9f}, {2010, -0x1.1ee37p-6f}, {2011, -0x1.7e87fap-6f},
          {2012, -0x1.62e68p-6f}, {2013, -0x1.f769d4p-7f}, {2014, -0x1.efbe42p-8f}, {2015, -0x1.a1672cp-11f},
          {2016, 0x1.c7e6f6p-9f}, {2017, 0x1.45661cp-8f}, {2018, 0x1.19d664p-8f}, {2019, 0x1.544bcep-9f},
          {2020, 0x1.f240fcp-11f}, {2021, 0x1.4125a8p-14f}
      }},
      {638, {
          {3974, 0x1.091e6ep-21f}, {3975, 0x1.0e12bcp-11f}, {3976, 0x1.f9fe48p-10f}, {3977, 0x1.e87038p-9f},
          {3978, 0x1.42253cp-8f}, {3979, 0x1.1c386ep-8f}, {3980, 0x1.256ba6p-10f}, {3981, -0x1.3c9c3ap-8f},
          {3982, -0x1.995c5cp-7f}, {3983, -0x1.42a9e8p-6f}, {3984, -0x1.805cbcp-6f}, {3985, -0x1.532a88p-6f},
          {3986, -0x1.29d454p-7f}, {3987, 0x1.8d57f6p-7f}, {3988, 0x1.54cc5ep-5f}, {3989, 0x1.36d3d6p-4f},
          {3990, 0x1.c2622p-4f}, {3991, 0x1.1b12ccp-3f}, {3992, 0x1.3eebb8p-3f}, {3993, 0x1.463b62p-3f},
          {3994, 0x1.2fa9a4p-3f}, {3995, 0x1.feafc4p-4f}, {3996, 0x1.7bd06ap-4f}, {3997, 0x1.d9f6dap-5f},
          {3998, 0x1.a1f5d4p-6f}, {3999, -0x1.e2da68p-20f}, {3999, -0x1.0ace6cp-6f}, {3998, -0x1.7aae18p-6f},
          {3997, -0x1.6ac1f6p-6f}, {3996, -0x1.0976f6p-6f}, {3995, -0x1.143eb6p-7f}, {3994, -0x1.7c47c4p-10f},
          {3993, 0x1.9b93b4p-9f}, {3992, 0x1.42a316p-8f}, {3991, 0x1.239b24p-8f}, {3990, 0x1.6f71cap-9f},
          {3989, 0x1.21e4d2p-10f}, {3988, 0x1.08af18p-13f}
      }},
      {639, {
          {3981, 0x1.2db6a8p-12f}, {3982, 0x1.889d8ap-10f}, {3983, 0x1.ad3d4p-9f}, {3984, 0x1.36208ap-8f},
          {3985, 0x1.34f162p-8f}, {3986, 0x1.23c8b4p-9f}, {3987, -0x1.921f98p-9f}, {3988, -0x1.5680b8p-7f},
          {3989, -0x1.277bb6p-6f}, {3990, -0x1.78bb74p-6f}, {3991, -0x1.6b8f6ap-6f}, {3992, -0x1.aa6324p-7f},
          {3993, 0x1.79a04p-8f}, {3994, 0x1.113e3ap-5f}, {3995, 0x1.11bbb8p-4f}, {3996, 0x1.9fb336p-4f},
          {3997, 0x1.0ddf88p-3f}, {3998, 0x1.38373cp-3f}, {3999, 0x1.473ff4p-3f}, {3999, 0x1.38373cp-3f},
          {3998, 0x1.0ddf88p-3f}, {3997, 0x1.9fb336p-4f}, {3996, 0x1.11bbb8p-4f}, {3995, 0x1.113e3ap-5f},
          {3994, 0x1.79a04p-8f}, {3993, -0x1.aa6324p-7f}, {3992, -0x1.6b8f6ap-6f}, {3991, -0x1.78bb74p-6f},
          {3990, -0x1.277bb6p-6f}, {3989, -0x1.5680b8p-7f}, {3988, -0x1.921f98p-9f}, {3987, 0x1.23c8b4p-9f},
          {3986, 0x1.34f162p-8f}, {3985, 0x1.36208ap-8f}, {3984, 0x1.ad3d4p-9f}, {3983, 0x1.889d8ap-10f},
          {3982, 0x1.2db6a8p-12f}
      }},
  };
  for (int parts : {1, 3}) {
    const ContributorLists built(scale, 640, 4000, Lanczos3Kernel, 3.0f, parts);
    for (const auto& l : lists) {
      SCOPED_TRACE(::testing::Message() << "target " << l.target << " built in " << parts << " parts");
      EXPECT_EQ(Entries(built, l.target), l.entries);
    }
  }
}

// Whatever the reach, every index stays inside the source.
TEST(ContributorLists, IndicesStayInsideTheSource) {
  for (const FilterEntry& e : FilterTable) {
    for (int source : {1, 2, 3, 5}) {
      for (int target : {1, 2, 3, 8, 40}) {
        SCOPED_TRACE(::testing::Message() << e.Name << " " << source << " to " << target);
        const ContributorLists lists(AxisScale(target, source), target, source, e.Kernel, e.Support);
        for (int i = 0; i < target; ++i) {
          EXPECT_FALSE(lists.List(i).empty());
          for (const Contributor& c : lists.List(i)) {
            EXPECT_GE(c.Pixel, 0);
            EXPECT_LT(c.Pixel, source);
          }
        }
      }
    }
  }
}

// Lists whose contributors could pass the largest block are refused before one is built, as a
// lack of memory naming their bytes at the fullest: a source side of 2^30 reduced to 1 or 2
// pixels would be 48 GiB of Lanczos3 weights. Below the bound the same reach is built.
TEST(ContributorLists, TablesBeyondTheLargestBlockAreRefusedBeforeAnyIsBuilt) {
  const struct {
    int target, source;
    const char* message;
  } refused[] = {// reach 3 * 2^30, so 2 * 3 * 2^30 + 1 contributors a list, 8 bytes each
                 {1, 1 << 30, "内存不足，无法分配 51539607560 字节"},
                 {2, 1 << 30, "内存不足，无法分配 103079215120 字节"},
                 // reach 3 * 2^31
                 {2, INT32_MAX, "内存不足，无法分配 206158430224 字节"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(::testing::Message() << c.source << " to " << c.target);
    try {
      const ContributorLists lists(AxisScale(c.target, c.source), c.target, c.source, Lanczos3Kernel, 3.0f);
      ADD_FAILURE() << "built " << lists.Count() << " lists";
    } catch (const EOutOfMemory& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  const ContributorLists longest(AxisScale(1, 65535), 1, 65535, Lanczos3Kernel, 3.0f);
  EXPECT_EQ(longest.Count(), 1);
}

}  // namespace
}  // namespace velto
