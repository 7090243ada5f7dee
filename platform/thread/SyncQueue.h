#pragma once
// The calls other threads hand to one thread through TThread::Synchronize, waiting there until
// that thread runs them in CheckSynchronize. Every thread gets its queue on first use; the
// process's main thread has one whose arrivals can wake the GUI.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace velto {

class TThread;

class TSyncQueue {
 public:
  // One call waiting in the queue. Lives on the stack of the thread that waits for it.
  struct Request {
    const std::function<void()>* method = nullptr;
    TThread* thread = nullptr;  // whose abandonment withdraws it
    std::exception_ptr failure;       // what the call raised
    bool done = false;                // ran, or was withdrawn
    bool ran = false;
  };

  // Queues the request and blocks until the owning thread has run it (true) or the request's
  // thread was abandoned (false, without running it).
  bool RunAndWait(Request& request);
  // Runs every call queued so far, in arrival order; true when it ran one. With a timeout it
  // first waits up to that many milliseconds for a call or a Poke.
  bool RunPending(uint32_t timeoutMs = 0);
  // Withdraws the thread's queued calls and refuses its later ones: their callers return at once.
  // A call already running is waited for by its caller as usual.
  void Abandon(TThread& thread);
  bool IsAbandoned(const TThread& thread);
  // Ends a RunPending that is waiting, so that it can look again at what it waits for.
  void Poke();
  void SetWake(std::function<void()> wake);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;  // a call arrived, a call ended, or a Poke
  std::deque<Request*> pending_;
  uint64_t pokes_ = 0;
  std::function<void()> wake_;
};

// The calling thread's queue.
const std::shared_ptr<TSyncQueue>& CurrentSyncQueue();
// The main thread's queue (the thread that started the process).
const std::shared_ptr<TSyncQueue>& MainSyncQueue();
bool IsMainThread();

}  // namespace velto
