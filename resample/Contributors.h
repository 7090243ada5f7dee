#pragma once
// The contributor lists of one axis: for every target pixel, which source pixels it takes and
// with what weight. Built once per axis, so the passes only fetch and multiply-add.

#include <cstddef>
#include <span>
#include <vector>

#include "resample/Contributor.h"
#include "resample/resample.h"

namespace velto {

using ContributorList = std::span<const Contributor>;

class ContributorLists {
 public:
  // Target pixels 0..targetSize-1 from source pixels 0..sourceSize-1, both at least 1. The
  // lists are independent of each other; parts > 1 builds them on as many threads. Lists that
  // could pass the largest block (kMaxAllocationBytes) raise EOutOfMemory before any is built.
  ContributorLists(float scale, int targetSize, int sourceSize, FilterKernel kernel, float support,
                   int parts = 1);

  int Count() const { return static_cast<int>(starts_.size()) - 1; }
  ContributorList List(int target) const {
    return {items_.data() + starts_[target], items_.data() + starts_[target + 1]};
  }

  // The lists back to back, list i at Items()[Starts()[i] .. Starts()[i + 1]).
  const Contributor* Items() const { return items_.data(); }
  const size_t* Starts() const { return starts_.data(); }

 private:
  std::vector<Contributor> items_;
  std::vector<size_t> starts_;
};

// The span of source indices that lists 0..run-1 name, then lists run..2run-1, and so on: the
// part of the source a pass needs at hand for each run of target pixels. Empty for lists without
// contributors.
std::vector<SourceSpan> SourceSpans(const ContributorLists& lists, int run);
// The same of count lists laid out as ContributorLists::Items and Starts lay them out.
std::vector<SourceSpan> SourceSpans(const Contributor* items, const size_t* starts, int count, int run);

// Scale factor of one axis, chosen so that the first and the last pixel centres of source and
// target coincide. A one-pixel source or target has no second centre; it takes target / source.
float AxisScale(int targetSize, int sourceSize);

}  // namespace velto
