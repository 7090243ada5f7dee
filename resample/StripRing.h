#pragma once
// Strips of a picture made on one thread while other threads filter the strips made before: the
// maker (a JPEG decoder, say) stays warm in one core's caches and never waits for a filter, and
// the filters never wait for each other.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

#include "resample/StretchPaths.h"

namespace velto {

class StripRing {
 public:
  // slots buffers of bufferBytes bytes each, one after the other from buffers.
  StripRing(SourceStrips& source, int stripRows, int slots, uint8_t* buffers, size_t bufferBytes)
      : source_(source), stripRows_(stripRows), buffers_(buffers), bufferBytes_(bufferBytes) {
    for (int slot = 0; slot < slots; ++slot) free_.push_back(slot);
  }

  struct Made {
    SourceStrips::Strip strip;  // count 0: there are no more
    int slot;
  };
  // On the making thread: takes strips into free slots until the source ends, fails (raised
  // again here after the filters were told) or a filter gave up. While every slot is taken the
  // maker filters a strip made before with filter, so that it never stands idle when filtering
  // is the slower part.
  void Make(const std::function<void(const Made&)>& filter) {
    for (;;) {
      int slot = -1;
      Made waiting{};
      {
        std::unique_lock<std::mutex> lock(mutex_);
        slotFreed_.wait(lock, [&] { return !free_.empty() || !made_.empty() || stopped_; });
        if (stopped_) {
          lock.unlock();
          return End();
        }
        if (!free_.empty()) {
          slot = free_.front();
          free_.pop_front();
        } else {
          waiting = made_.front();
          made_.pop_front();
        }
      }
      try {
        if (slot < 0) {
          filter(waiting);
          Done(waiting.slot);
          continue;
        }
        const SourceStrips::Strip strip = source_.Take(stripRows_, buffers_ + size_t(slot) * bufferBytes_);
        if (strip.count == 0) return End();
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          made_.push_back({strip, slot});
        }
        stripMade_.notify_one();
      } catch (...) {
        End();
        throw;
      }
    }
  }

  // On a filtering thread: the next strip made, waiting for it if need be.
  Made Next() {
    std::unique_lock<std::mutex> lock(mutex_);
    stripMade_.wait(lock, [&] { return !made_.empty() || ended_; });
    if (made_.empty()) return {{0, 0, nullptr, 0}, -1};
    const Made next = made_.front();
    made_.pop_front();
    return next;
  }
  // The strip in slot is filtered; its buffer may be filled again.
  void Done(int slot) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(slot);
    }
    slotFreed_.notify_one();
  }
  // A filter failed: the maker stops at its next strip.
  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    slotFreed_.notify_all();
  }

 private:
  void End() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    stripMade_.notify_all();
  }

  SourceStrips& source_;
  const int stripRows_;
  uint8_t* const buffers_;
  const size_t bufferBytes_;
  std::mutex mutex_;
  std::condition_variable slotFreed_, stripMade_;
  std::deque<int> free_;
  std::deque<Made> made_;
  bool ended_ = false, stopped_ = false;
};

}  // namespace velto
