/*
 * Each queue holds pointers to Request objects on the waiting callers' stacks. RunAndWait queues a
 * request and blocks on changed_ until done is set. RunPending, on the owning thread, pops and
 * runs requests in order. Abandon marks a thread's queued requests done without running them. Poke
 * bumps a counter that ends a timed wait. Each thread gets a thread_local queue on first use; the
 * main thread's is the shared MainSyncQueue.
 */
#include "platform/thread/SyncQueue.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/thread/Thread.h"

namespace velto {

namespace {

// Dynamic initialisation runs on the thread that starts the process, before main.
const std::thread::id mainThreadId = std::this_thread::get_id();

}  // namespace

bool TSyncQueue::RunAndWait(Request& request) {
  std::function<void()> wake;
  {
    std::unique_lock lock(mutex_);
    if (request.thread && request.thread->abandoned_) return false;
    pending_.push_back(&request);
    // The wake callback is copied under the lock but called after unlocking, so it runs without
    // holding the queue's mutex.
    wake = wake_;
  }
  changed_.notify_all();
  if (wake) wake();
  std::unique_lock lock(mutex_);
  // done is set either by RunPending, after the call ran, or by Abandon, which leaves ran false.
  changed_.wait(lock, [&] { return request.done; });
  return request.ran;
}

bool TSyncQueue::RunPending(uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  if (pending_.empty() && timeoutMs > 0) {
    // The snapshot lets a Poke made during the wait end it even when nothing was queued.
    const uint64_t pokes = pokes_;
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return !pending_.empty() || pokes_ != pokes; });
  }
  bool ranAny = false;
  while (!pending_.empty()) {
    Request* request = pending_.front();
    pending_.pop_front();
    // The lock is released while the call runs, so other threads can queue requests and the call
    // itself can use this queue.
    lock.unlock();
    TThread* caller = request->thread;
    if (caller) caller->callRunning_ = true;
    try {
      (*request->method)();
    } catch (...) {
      // The exception is stored in the request so that Synchronize can rethrow it on the caller's
      // thread.
      request->failure = std::current_exception();
    }
    if (caller) caller->callRunning_ = false;
    lock.lock();
    request->ran = true;
    request->done = true;
    ranAny = true;
    changed_.notify_all();
  }
  return ranAny;
}

void TSyncQueue::Abandon(TThread& thread) {
  {
    std::lock_guard lock(mutex_);
    thread.abandoned_ = true;
    for (Request* request : pending_)
      if (request->thread == &thread) request->done = true;
    std::erase_if(pending_, [&](const Request* request) { return request->thread == &thread; });
  }
  changed_.notify_all();
}

bool TSyncQueue::IsAbandoned(const TThread& thread) {
  std::lock_guard lock(mutex_);
  return thread.abandoned_;
}

void TSyncQueue::Poke() {
  {
    std::lock_guard lock(mutex_);
    ++pokes_;
  }
  changed_.notify_all();
}

void TSyncQueue::SetWake(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

const std::shared_ptr<TSyncQueue>& MainSyncQueue() {
  static const std::shared_ptr<TSyncQueue> queue = std::make_shared<TSyncQueue>();
  return queue;
}

const std::shared_ptr<TSyncQueue>& CurrentSyncQueue() {
  // The main thread shares MainSyncQueue, so calls queued before main and calls made from main
  // itself reach the same queue.
  thread_local const std::shared_ptr<TSyncQueue> queue =
      IsMainThread() ? MainSyncQueue() : std::make_shared<TSyncQueue>();
  return queue;
}

bool IsMainThread() { return std::this_thread::get_id() == mainThreadId; }

}  // namespace velto
