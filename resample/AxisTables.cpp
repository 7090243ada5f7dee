#include "resample/AxisTables.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <mutex>

#include "resample/TrustedDistance.h"

namespace velto {

namespace {

struct AxisKey {
  uint32_t scaleBits;  // the float's bits: equal scales give equal lists, whatever their sign of 0
  int targetSize, sourceSize;
  FilterKernel kernel;
  uint32_t supportBits;
  bool operator==(const AxisKey&) const = default;
};

// A handful of axes, the last used first: the two of the current geometry, with room for a batch
// that alternates between portrait and landscape pictures or whose jobs run side by side.
constexpr size_t kKeptAxes = 8;

std::mutex keptLock;
std::vector<std::pair<AxisKey, std::shared_ptr<const AxisTables>>> kept;

}  // namespace

std::vector<float> WeightSums(const ContributorLists& lists) {
  return WeightSums(lists.Items(), lists.Starts(), lists.Count());
}

std::vector<float> WeightSums(const Contributor* items, const size_t* starts, int count) {
  std::vector<float> sums;
  sums.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    float sum = 0.0f;
    for (const Contributor* c = items + starts[i]; c != items + starts[i + 1]; ++c) sum = sum + c->Weight;
    sums.push_back(sum);
  }
  return sums;
}

std::shared_ptr<const AxisTables> AxisTablesFor(float scale, int targetSize, int sourceSize, FilterKernel kernel,
                                                float support, int parts) {
  const AxisKey key{std::bit_cast<uint32_t>(scale), targetSize, sourceSize, kernel, std::bit_cast<uint32_t>(support)};
  {
    const std::lock_guard<std::mutex> lock(keptLock);
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const auto& entry) { return entry.first == key; });
    if (found != kept.end()) {
      std::rotate(kept.begin(), found, found + 1);
      return kept.front().second;
    }
  }
  // Built outside the lock: another thread may build the same axis meanwhile, to the same tables.
  ContributorLists lists(scale, targetSize, sourceSize, kernel, support, parts);
  std::vector<float> trusted = TrustedDistances(lists);
  std::vector<float> weightSums = WeightSums(lists);
  auto tables =
      std::make_shared<const AxisTables>(AxisTables{std::move(lists), std::move(trusted), std::move(weightSums)});
  const std::lock_guard<std::mutex> lock(keptLock);
  kept.insert(kept.begin(), {key, tables});
  if (kept.size() > kKeptAxes) kept.pop_back();
  return tables;
}

}  // namespace velto
