#pragma once
// TThread: a thread object whose work is Execute. It never paints or touches shared objects by
// itself: Synchronize hands a call to the thread that created the object (for the program's
// windows that is the main thread) and waits until that thread has run it in CheckSynchronize.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velto {

class TSyncQueue;

// Kept as a value only: the system's scheduler classes do not map onto these levels.
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

inline constexpr uint32_t INFINITE = 0xFFFFFFFF;

class TThread {
 public:
  // The creating thread becomes the one that runs this thread's synchronised calls. A thread not
  // created suspended starts in AfterConstruction: C++ cannot run a derived Execute from the base
  // constructor, so the creator calls it once the object is whole.
  explicit TThread(bool CreateSuspended);
  // A running thread that does not free itself is terminated and waited for. A derived class
  // whose Execute uses its own members must do that in its own destructor, while they exist.
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void AfterConstruction();
  // Starts a suspended thread; any thread may call it, more than once.
  void Resume();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  bool Suspended() const;
  // Execute has returned and the end handling has run.
  bool Finished() const;
  // Blocks until the thread has ended; called on the thread that runs its synchronised calls it
  // runs them meanwhile. Not for threads that free themselves. Returns ReturnValue.
  int WaitFor();

  TThreadPriority Priority() const { return priority_; }
  void SetPriority(TThreadPriority value) { priority_ = value; }
  // Set before the thread starts: the object then deletes itself when its thread ends.
  bool FreeOnTerminate() const { return freeOnTerminate_; }
  void SetFreeOnTerminate(bool value) { freeOnTerminate_ = value; }
  int ReturnValue() const { return returnValue_; }
  // What Execute raised, if anything.
  std::exception_ptr FatalException() const { return fatalException_; }

  // Runs method on the creating thread and waits for it; a failure there is raised again here.
  // Called on the creating thread itself it runs at once. Returns false, without running it, once
  // the thread has been abandoned.
  bool Synchronize(const std::function<void()>& method);
  // Whether the calling thread is the one that runs this thread's synchronised calls.
  bool SynchronizesWithCurrentThread() const;
  // One of its synchronised calls is running now. Code on the creating thread that finds this
  // true while it would wait for the thread's end is called from inside that call, and waiting
  // would never end.
  bool SynchronizedCallRunning() const { return callRunning_; }

  // Forced termination. A thread cannot be killed safely, so this terminates it and cuts it off:
  // its waiting and later synchronised calls return without running, and a suspended thread is
  // started so that it can reach its end. The caller must forget the object afterwards; one that
  // frees itself goes when its thread ends, and nothing it would have synchronised runs any more.
  // The thread must not be able to end while this runs (one that frees itself is, for example,
  // waiting for a call that only the caller's side would run).
  void Abandon();

  // Threads started and not yet ended (self-freeing ones included), for shutdown and tests.
  static int LiveThreads();

 protected:
  virtual void Execute() = 0;
  // Runs on this thread after Execute, also when it never ran because of an early Terminate.
  virtual void DoTerminate() {}
  void SetReturnValue(int value) { returnValue_ = value; }

 private:
  friend class TSyncQueue;
  static void ThreadProc(TThread* self);
  // Resume's work, with stateMutex_ held.
  void StartLocked();

  std::shared_ptr<TSyncQueue> syncTarget_;  // the creating thread's queue
  const bool startOnConstruction_;
  std::thread thread_;                      // guarded by stateMutex_
  mutable std::mutex stateMutex_;
  std::condition_variable finishedChanged_;
  bool suspended_;         // guarded by stateMutex_
  bool started_ = false;   // guarded by stateMutex_
  bool finished_ = false;  // guarded by stateMutex_
  bool abandoned_ = false; // guarded by the sync target's lock
  std::atomic<bool> terminated_{false};
  std::atomic<bool> callRunning_{false};
  std::atomic<TThreadPriority> priority_{tpNormal};
  std::atomic<bool> freeOnTerminate_{false};
  int returnValue_ = 0;                  // written by the thread, read after it ended
  std::exception_ptr fatalException_;    // likewise
};

// Runs the calls queued for the calling thread; true when it ran one. With a timeout it first
// waits up to that many milliseconds for one to arrive (or for a thread of it to end).
bool CheckSynchronize(uint32_t timeoutMs = 0);

// Called, on the queuing thread, whenever a call is queued for the main thread: the GUI posts an
// event from it that makes the main thread run CheckSynchronize. Empty to clear.
void SetWakeMainThread(std::function<void()> wake);

}  // namespace velto
