#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
}  // namespace velto
