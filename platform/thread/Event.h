#pragma once
// An auto-reset event: a wait that finds it set lets one waiter through and clears it.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/thread/Thread.h"

namespace velto {

enum class TWaitResult { wrSignaled, wrTimeout };

class TEvent {
 public:
  explicit TEvent(bool InitialState = false) : signaled_(InitialState) {}
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  void SetEvent();
  void ResetEvent();
  // Waits up to timeoutMs milliseconds (INFINITE: without limit).
  TWaitResult WaitFor(uint32_t timeoutMs);

 private:
  std::mutex mutex_;
  std::condition_variable set_;
  bool signaled_;
};

}  // namespace velto
