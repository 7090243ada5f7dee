#pragma once
// The contributor lists of one axis with their trusted distances, kept for the next Stretch of
// the same geometry: a batch of pictures from one camera resized to one size needs the same two
// axes for every file, and building them (two sines per weight) is a good part of a file's
// resampling.

#include <memory>
#include <vector>

#include "resample/Contributors.h"
#include "resample/resample.h"

namespace velto {

struct AxisTables {
  ContributorLists lists;
  std::vector<float> trusted;     // TrustedDistance of each list
  std::vector<float> weightSums;  // WeightSums of the lists
};

// Each list's weights added in list order in float arithmetic, the sum rounded at every step: the
// sum a vector lane makes of a list whose values are all 1 (an opaque pixel's alpha fraction).
std::vector<float> WeightSums(const ContributorLists& lists);
// The same of count lists laid out as ContributorLists::Items and Starts lay them out.
std::vector<float> WeightSums(const Contributor* items, const size_t* starts, int count);

// The tables of an axis as ContributorLists(scale, targetSize, sourceSize, kernel, support),
// TrustedDistances and WeightSums make them; parts threads build them when they are not at hand. Safe to call
// from several threads.
std::shared_ptr<const AxisTables> AxisTablesFor(float scale, int targetSize, int sourceSize, FilterKernel kernel,
                                                float support, int parts);

}  // namespace velto
