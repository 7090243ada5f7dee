#include "resample/Contributors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "platform/core/Memory.h"
#include "resample/Parallel.h"

// Scale, reach, centres and weights are floats; the arithmetic between two of them is done in
// long double and rounded to a float where the value is stored.

namespace velto {

namespace {

// Only a hint: the lists of a strong reduction to a few pixels can each be as long as the source.
constexpr size_t kReserveLimit = size_t{1} << 24;

// Mirrors an index once: about 0 without repeating the edge pixel (-1 reads 1), about
// size - 0.5 repeating it (size reads size - 1). A reach wider than the source can still land
// outside after the one reflection; such an index reads the nearest edge pixel.
int32_t SourceIndex(int64_t j, int sourceSize) {
  if (j < 0) j = -j;
  else if (j >= sourceSize) j = 2 * int64_t{sourceSize} - 1 - j;
  return static_cast<int32_t>(std::clamp<int64_t>(j, 0, sourceSize - 1));
}

struct Axis {
  float scale;
  int sourceSize;
  FilterKernel kernel;
  float support;
};

// How far from its centre a list reaches: a reduction widens the kernel by 1 / scale (and lowers
// it by the same factor).
float Reach(const Axis& axis) {
  return axis.scale < 1.0f ? static_cast<float>(axis.support / static_cast<long double>(axis.scale)) : axis.support;
}

// The most contributors a list can hold: one per source index its reach spans.
uint64_t ListCapacity(float reach) { return static_cast<uint64_t>(std::trunc(2.0L * reach + 1.0L)); }

// The bytes of a table of lists at their fullest; past 64 bits, the largest signed value.
uint64_t MostBytes(uint64_t lists, uint64_t perList) {
  uint64_t bytes;
  if (__builtin_mul_overflow(lists * sizeof(Contributor), perList, &bytes)) return INT64_MAX;
  return bytes;
}

// Lists first..last-1, appended to items with their ends in ends.
void BuildLists(const Axis& axis, int first, int last, std::vector<Contributor>& items, std::vector<size_t>& ends) {
  const bool reducing = axis.scale < 1.0f;
  const float reach = Reach(axis);
  const float fscale = reducing ? static_cast<float>(1.0L / axis.scale) : 1.0f;
  const auto capacity = static_cast<size_t>(ListCapacity(reach));

  items.reserve(std::min(static_cast<size_t>(last - first) * capacity, kReserveLimit));
  for (int i = first; i < last; ++i) {
    const float centre = static_cast<float>(i / static_cast<long double>(axis.scale));
    const auto left = static_cast<int64_t>(std::floor(static_cast<long double>(centre) - reach));
    const auto right = static_cast<int64_t>(std::ceil(static_cast<long double>(centre) + reach));
    for (int64_t j = left; j <= right; ++j) {
      const long double distance = centre - static_cast<long double>(j);
      const float weight = reducing ? static_cast<float>(axis.kernel(static_cast<float>(distance / fscale)) /
                                                         static_cast<long double>(fscale))
                                    : axis.kernel(static_cast<float>(distance));
      if (weight == 0.0f) continue;
      items.push_back({SourceIndex(j, axis.sourceSize), weight});
    }
    ends.push_back(items.size());
  }
}

}  // namespace

float AxisScale(int targetSize, int sourceSize) {
  if (sourceSize == 1 || targetSize == 1)
    return static_cast<float>(static_cast<long double>(targetSize) / sourceSize);
  return static_cast<float>(static_cast<long double>(targetSize - 1) / (sourceSize - 1));
}

std::vector<SourceSpan> SourceSpans(const Contributor* items, const size_t* starts, int count, int run) {
  std::vector<SourceSpan> spans;
  for (int first = 0; first < count; first += run) {
    SourceSpan span{INT32_MAX, 0};
    for (size_t n = starts[first]; n < starts[std::min(first + run, count)]; ++n)
      span = {std::min(span.begin, items[n].Pixel), std::max(span.end, items[n].Pixel + 1)};
    spans.push_back(span.begin < span.end ? span : SourceSpan{0, 0});
  }
  return spans;
}

std::vector<SourceSpan> SourceSpans(const ContributorLists& lists, int run) {
  return SourceSpans(lists.Items(), lists.Starts(), lists.Count(), run);
}

ContributorLists::ContributorLists(float scale, int targetSize, int sourceSize, FilterKernel kernel, float support,
                                   int parts) {
  const Axis axis{scale, sourceSize, kernel, support};
  // A reduction's lists together hold about 2 * support contributors for every source pixel: a
  // long side costs its tables before a single pixel is filtered, so their size is checked first.
  const uint64_t bytes = CheckedAllocationSize(MostBytes(uint64_t(targetSize), ListCapacity(Reach(axis))), 1);
  try {
    parts = std::clamp(parts, 1, targetSize);
    std::vector<std::vector<Contributor>> items(parts);
    std::vector<std::vector<size_t>> ends(parts);
    RunParts(parts, [&](int p) {
      const auto [first, last] = Slice(size_t(targetSize), p, parts);
      BuildLists(axis, int(first), int(last), items[p], ends[p]);
    });

    starts_.reserve(size_t(targetSize) + 1);
    starts_.push_back(0);
    if (parts == 1) {
      items_ = std::move(items[0]);
      starts_.insert(starts_.end(), ends[0].begin(), ends[0].end());
      return;
    }
    for (int p = 0; p < parts; ++p) {
      const size_t offset = items_.size();
      for (size_t end : ends[p]) starts_.push_back(offset + end);
      items_.insert(items_.end(), items[p].begin(), items[p].end());
    }
  } catch (const std::bad_alloc&) {
    // Within the bound, the system may still have no room.
    ThrowOutOfMemory(bytes);
  }
}

}  // namespace velto
