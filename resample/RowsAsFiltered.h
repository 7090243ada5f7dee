#pragma once
// The vertical pass of a source whose strips are made while the horizontal pass runs: each target
// row is made as soon as every work row it takes has been filtered, so that when the source's
// last strip is made only the target rows that take it are left.

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "resample/AxisTables.h"
#include "resample/SimdPasses.h"
#include "resample/StretchPaths.h"

namespace velto {

class RowsAsFiltered {
 public:
  // vertical: the pass's row job; work and dst as the pass takes them; strips of stripRows rows
  // come from the top, or from the bottom when bottomUp.
  RowsAsFiltered(void (*vertical)(const VerticalJob&), const StretchPlan& plan, int stripRows, bool bottomUp,
                 const uint8_t* work, size_t workStride, uint8_t* dst, size_t dstStride)
      : vertical_(vertical), plan_(plan), stripRows_(stripRows), bottomUp_(bottomUp), work_(work),
        workStride_(workStride), dst_(dst), dstStride_(dstStride),
        filtered_((size_t(plan.srcHeight) + size_t(stripRows) - 1) / size_t(stripRows), false) {}

  // The vertical pass's tables; target rows are made from here on.
  void SetTables(std::shared_ptr<const AxisTables> tables) {
    std::vector<int> reach(size_t(plan_.dstHeight));
    for (int t = 0; t < plan_.dstHeight; ++t) {
      int lowest = plan_.srcHeight, highest = -1;
      for (const Contributor& c : tables->lists.List(t)) lowest = std::min(lowest, c.Pixel), highest = std::max(highest, c.Pixel);
      reach[size_t(t)] = bottomUp_ ? lowest : highest;
    }
    std::pair<int, int> rows;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      tables_ = std::move(tables);
      reach_ = std::move(reach);
      rows = Advance();
    }
    Make(rows);
  }

  // The strip is filtered into the work rows; makes the target rows now complete.
  void Filtered(const SourceStrips::Strip& strip) {
    const int taken = bottomUp_ ? plan_.srcHeight - strip.first - strip.count : strip.first;
    std::pair<int, int> rows;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      filtered_[size_t(taken / stripRows_)] = true;
      while (ready_ < filtered_.size() && filtered_[ready_]) ++ready_;
      if (!tables_) return;
      rows = Advance();
    }
    Make(rows);
  }

  // The target rows not made yet, first and one past the last; the tables, once set.
  std::pair<int, int> Remaining() const { return bottomUp_ ? std::pair{0, plan_.dstHeight - made_} : std::pair{made_, plan_.dstHeight}; }
  std::shared_ptr<const AxisTables> Tables() const { return tables_; }

 private:
  // Under the lock: the target rows that have become complete, now claimed.
  std::pair<int, int> Advance() {
    const int readyRows = int(std::min<size_t>(size_t(plan_.srcHeight), ready_ * size_t(stripRows_)));
    const int from = made_;
    while (made_ < plan_.dstHeight) {
      const int reach = reach_[size_t(bottomUp_ ? plan_.dstHeight - 1 - made_ : made_)];
      if (bottomUp_ ? reach < plan_.srcHeight - readyRows : reach >= readyRows) break;
      ++made_;
    }
    return bottomUp_ ? std::pair{plan_.dstHeight - made_, plan_.dstHeight - from} : std::pair{from, made_};
  }

  void Make(std::pair<int, int> rows) const {
    if (rows.first >= rows.second) return;
    const ContributorLists& lists = tables_->lists;
    vertical_({plan_.channels, work_, workStride_, lists.Items(), lists.Starts(), tables_->trusted.data(),
               tables_->weightSums.data(), rows.first, rows.second, 0, workStride_, dst_, dstStride_});
  }

  void (*const vertical_)(const VerticalJob&);
  const StretchPlan& plan_;
  const int stripRows_;
  const bool bottomUp_;
  const uint8_t* const work_;
  const size_t workStride_;
  uint8_t* const dst_;
  const size_t dstStride_;
  std::mutex mutex_;
  std::vector<bool> filtered_;  // by strip, in the order they are taken
  size_t ready_ = 0;            // strips taken first that are all filtered
  std::shared_ptr<const AxisTables> tables_;
  std::vector<int> reach_;  // the work row of each target row's list farthest from the source's start
  int made_ = 0;            // target rows made, from the source's start
};

}  // namespace velto
