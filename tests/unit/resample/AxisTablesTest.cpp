/*
 * Checks that AxisTablesFor returns the very same shared tables when asked again for an identical
 * axis, even with a different part count. It also checks that changing any one of scale, target
 * size, source size, kernel or support yields another object whose lists match a freshly built
 * ContributorLists item by item.
 */
#include <gtest/gtest.h>

#include <vector>

#include "resample/AxisTables.h"
#include "resample/resample.h"

// Kept tables are handed out again only for the very axis they were built for.

namespace velto {
namespace {

struct Axis {
  float scale;
  int targetSize, sourceSize;
  FilterKernel kernel;
  float support;
};

std::shared_ptr<const AxisTables> TablesOf(const Axis& a, int parts = 1) {
  return AxisTablesFor(a.scale, a.targetSize, a.sourceSize, a.kernel, a.support, parts);
}

TEST(AxisTables, SameAxisSameTablesAnyOtherItsOwn) {
  const Axis base{0.25f, 101, 401, Lanczos3Kernel, 3.0f};
  const std::shared_ptr<const AxisTables> first = TablesOf(base);
  // Pointer equality: the second call, with 2 parts, must hand back the object built with 1 part.
  EXPECT_EQ(TablesOf(base, 2), first) << "built again for the same axis";

  // Each entry differs from base in exactly one field.
  const Axis others[] = {{0.5f, 101, 401, Lanczos3Kernel, 3.0f},  {0.25f, 102, 401, Lanczos3Kernel, 3.0f},
                         {0.25f, 101, 402, Lanczos3Kernel, 3.0f}, {0.25f, 101, 401, MitchellKernel, 3.0f},
                         {0.25f, 101, 401, Lanczos3Kernel, 2.0f}};
  for (const Axis& other : others) {
    SCOPED_TRACE(::testing::Message() << other.scale << " " << other.targetSize << " " << other.sourceSize << " "
                                      << other.support);
    const std::shared_ptr<const AxisTables> tables = TablesOf(other);
    EXPECT_NE(tables, first);
    const ContributorLists fresh(other.scale, other.targetSize, other.sourceSize, other.kernel, other.support);
    ASSERT_EQ(tables->lists.Count(), fresh.Count());
    ASSERT_EQ(tables->trusted.size(), size_t(fresh.Count()));
    // Starts holds Count()+1 offsets; the last one is the total number of items.
    const size_t items = fresh.Starts()[fresh.Count()];
    ASSERT_EQ(tables->lists.Starts()[fresh.Count()], items);
    for (size_t n = 0; n < items; ++n) {
      // Pixels and weights must match exactly, not merely be close.
      EXPECT_EQ(tables->lists.Items()[n].Pixel, fresh.Items()[n].Pixel);
      EXPECT_EQ(tables->lists.Items()[n].Weight, fresh.Items()[n].Weight);
    }
  }
}

}  // namespace
}  // namespace velto
