/*
 * Keeps a signaled flag behind a mutex and a condition variable. A successful WaitFor consumes the
 * flag, so one SetEvent releases at most one wait.
 */
#include "platform/thread/Event.h"

#include <chrono>

namespace velto {

void TEvent::SetEvent() {
  std::lock_guard lock(mutex_);
  signaled_ = true;
  // notify_one is enough because only one waiter can consume the flag.
  set_.notify_one();
}

void TEvent::ResetEvent() {
  std::lock_guard lock(mutex_);
  signaled_ = false;
}

TWaitResult TEvent::WaitFor(uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  const auto isSet = [&] { return signaled_; };
  // The predicate form re-checks signaled_, so spurious wakeups do not end the wait.
  if (timeoutMs == INFINITE) set_.wait(lock, isSet);
  else if (!set_.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet)) return TWaitResult::wrTimeout;
  signaled_ = false;
  return TWaitResult::wrSignaled;
}

}  // namespace velto
