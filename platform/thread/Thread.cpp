#include "platform/thread/Thread.h"

#include <pthread.h>

#include <cstdint>
#include <system_error>

#include "platform/core/Memory.h"
#include "platform/thread/SyncQueue.h"

namespace velto {

namespace {

std::atomic<int> liveThreads{0};

// How long a waiting WaitFor sleeps between looks when no call arrives; the thread's end also
// wakes it at once.
constexpr uint32_t kWaitSliceMs = 10;

// The stack a new thread is given, which is most of what starting it asks for.
uint64_t DefaultStackBytes() {
  pthread_attr_t attributes;
  size_t bytes = 0;
  if (pthread_attr_init(&attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &bytes);
    pthread_attr_destroy(&attributes);
  }
  return bytes;
}

}  // namespace

TThread::TThread(bool CreateSuspended)
    : syncTarget_(CurrentSyncQueue()), startOnConstruction_(!CreateSuspended), suspended_(true) {}

TThread::~TThread() {
  bool running;
  {
    std::lock_guard lock(stateMutex_);
    running = thread_.joinable();
  }
  if (!running) return;
  Terminate();
  WaitFor();
}

void TThread::AfterConstruction() {
  if (startOnConstruction_) Resume();
}

void TThread::Resume() {
  std::lock_guard lock(stateMutex_);
  StartLocked();
}

void TThread::StartLocked() {
  if (started_) return;
  try {
    // The new thread waits for stateMutex_, held here, before it looks at anything.
    thread_ = std::thread(ThreadProc, this);
  } catch (const std::system_error&) {
    // No room for another stack (under an address-space limit, say): the thread stays unstarted
    // and the failure is a lack of memory like any other.
    ThrowOutOfMemory(DefaultStackBytes());
  }
  started_ = true;
  suspended_ = false;
  ++liveThreads;
  if (freeOnTerminate_) thread_.detach();
}

bool TThread::Suspended() const {
  std::lock_guard lock(stateMutex_);
  return suspended_;
}

bool TThread::Finished() const {
  std::lock_guard lock(stateMutex_);
  return finished_;
}

int TThread::WaitFor() {
  const bool service = SynchronizesWithCurrentThread();
  for (;;) {
    {
      std::unique_lock lock(stateMutex_);
      // A thread that never started would never end.
      if (finished_ || !started_) break;
      if (!service) {
        finishedChanged_.wait(lock, [&] { return finished_; });
        break;
      }
    }
    syncTarget_->RunPending(kWaitSliceMs);
  }
  std::thread ended;
  {
    std::lock_guard lock(stateMutex_);
    ended = std::move(thread_);
  }
  if (ended.joinable()) ended.join();
  return returnValue_;
}

bool TThread::Synchronize(const std::function<void()>& method) {
  if (syncTarget_->IsAbandoned(*this)) return false;
  if (SynchronizesWithCurrentThread()) {
    method();
    return true;
  }
  TSyncQueue::Request request;
  request.method = &method;
  request.thread = this;
  const bool ran = syncTarget_->RunAndWait(request);
  if (request.failure) std::rethrow_exception(request.failure);
  return ran;
}

bool TThread::SynchronizesWithCurrentThread() const { return syncTarget_ == CurrentSyncQueue(); }

void TThread::Abandon() {
  Terminate();
  const std::shared_ptr<TSyncQueue> target = syncTarget_;
  std::unique_lock lock(stateMutex_);
  if (!started_) {
    // Cut off before it runs; its thread cannot end before this lock is let go.
    target->Abandon(*this);
    StartLocked();
    return;
  }
  lock.unlock();
  // The last use of this object: once released, a thread that frees itself may be gone.
  target->Abandon(*this);
}

int TThread::LiveThreads() { return liveThreads; }

void TThread::ThreadProc(TThread* self) {
  {
    // Resume is done with the object once it lets go of the lock.
    std::lock_guard lock(self->stateMutex_);
  }
  if (!self->Terminated()) {
    try {
      self->Execute();
    } catch (...) {
      self->fatalException_ = std::current_exception();
    }
  }
  try {
    self->DoTerminate();
  } catch (...) {
    // Nobody is left to take it: the thread ends either way.
  }
  const std::shared_ptr<TSyncQueue> target = self->syncTarget_;
  if (self->freeOnTerminate_) {
    delete self;
  } else {
    std::lock_guard lock(self->stateMutex_);
    self->finished_ = true;
    self->finishedChanged_.notify_all();
  }
  // A WaitFor or a stop operation on the creating thread may be waiting for this end.
  target->Poke();
  --liveThreads;
}

bool CheckSynchronize(uint32_t timeoutMs) { return CurrentSyncQueue()->RunPending(timeoutMs); }

void SetWakeMainThread(std::function<void()> wake) { MainSyncQueue()->SetWake(std::move(wake)); }

}  // namespace velto
