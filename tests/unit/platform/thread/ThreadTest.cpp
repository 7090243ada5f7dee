/*
 * Tests for TThread, where Execute runs on a worker thread and Synchronize hands a call to the
 * thread that created the object; that thread runs the call when it calls CheckSynchronize or
 * waits in WaitFor, and the worker blocks until then. FunctionThread takes its work as a callable.
 * SelfFreeingThread instead deletes itself when its thread ends and counts that deletion.
 * ServiceUntil is how the creating thread serves its queue while it polls a condition, and
 * NoThreadsLeft uses it to wait for TThread::LiveThreads to reach zero.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "platform/thread/Thread.h"

namespace velto::test {
namespace {

using namespace std::chrono_literals;

// A thread whose work is a function; it ends its thread before its members go.
class FunctionThread : public TThread {
 public:
  FunctionThread(bool suspended, std::function<void(FunctionThread&)> work)
      : TThread(suspended), work_(std::move(work)) {}
  ~FunctionThread() override {
    // Terminate comes before WaitFor so that work polling Terminated() can return. WaitFor still
    // serves Synchronize calls, so a worker that synchronises on its way out cannot deadlock the
    // destructor.
    Terminate();
    WaitFor();
  }
  using TThread::SetReturnValue;

 protected:
  void Execute() override { work_(*this); }

 private:
  std::function<void(FunctionThread&)> work_;
};

// Services the calling thread's queue until done() holds; false after five seconds.
bool ServiceUntil(const std::function<bool()>& done) {
  // The deadline is taken once, so five seconds bound the whole wait and not each round.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Each round runs whatever calls are queued for this thread before done() is checked again;
    // without it, a worker blocked in Synchronize would never let done() become true.
    CheckSynchronize(5);
  }
  return true;
}

bool NoThreadsLeft() {
  // The queue is served while waiting because a thread freeing itself may still be blocked in
  // Synchronize.
  return ServiceUntil([] { return TThread::LiveThreads() == 0; });
}

TEST(TThread, SynchronizeRunsOnTheCreatingThreadWhileTheCallerWaits) {
  const std::thread::id self = std::this_thread::get_id();
  std::thread::id ranOn;
  std::atomic<bool> returned{false};
  FunctionThread thread(true, [&](FunctionThread& t) {
    t.Synchronize([&] { ranOn = std::this_thread::get_id(); });
    returned = true;
  });
  // The object was made suspended, so the worker starts only here; the 30 ms sleep that follows
  // serves nothing, and returned must stay false.
  thread.Resume();
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(returned) << "Synchronize must wait until the creating thread runs the call";
  ASSERT_TRUE(ServiceUntil([&] { return returned.load(); }));
  EXPECT_EQ(ranOn, self);
  thread.WaitFor();
  // CheckSynchronize reports whether it ran anything, so false here shows the single call was run
  // once and not left queued.
  EXPECT_FALSE(CheckSynchronize()) << "nothing is left to run";
}

TEST(TThread, SynchronizeOnTheCreatingThreadRunsAtOnce) {
  FunctionThread thread(true, [](FunctionThread&) {});
  bool ran = false;
  // Called on the creating thread, Synchronize runs the call directly and returns true; the thread
  // is never resumed.
  EXPECT_TRUE(thread.Synchronize([&] { ran = true; }));
  EXPECT_TRUE(ran);
}

TEST(TThread, AFailureInASynchronisedCallIsRaisedInTheThread) {
  FunctionThread thread(true, [](FunctionThread& t) { t.Synchronize([] { throw std::runtime_error("boom"); }); });
  thread.Resume();
  // WaitFor serves the queued call, which throws; the exception goes back into the worker, ends
  // Execute, and is kept as FatalException.
  thread.WaitFor();  // runs the call meanwhile
  ASSERT_TRUE(thread.FatalException());
  EXPECT_THROW(std::rethrow_exception(thread.FatalException()), std::runtime_error);
}

TEST(TThread, SuspendedUntilResumedAndWaitForGivesTheReturnValue) {
  std::atomic<bool> ran{false};
  FunctionThread thread(true, [&](FunctionThread& t) {
    ran = true;
    // This value is what WaitFor returns once Execute ends.
    t.SetReturnValue(7);
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(thread.Suspended());
  thread.Resume();
  EXPECT_EQ(thread.WaitFor(), 7);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(thread.Finished());
}

TEST(TThread, NotCreatedSuspendedStartsAfterConstruction) {
  std::atomic<bool> ran{false};
  FunctionThread thread(false, [&](FunctionThread&) { ran = true; });
  // With suspended false the start is tied to AfterConstruction, which the test calls itself.
  thread.AfterConstruction();
  thread.WaitFor();
  EXPECT_TRUE(ran);
}

TEST(TThread, TerminateIsSeenByExecute) {
  std::atomic<int> rounds{0};
  std::atomic<bool> stopped{false}, giveUp{false};
  FunctionThread thread(true, [&](FunctionThread& t) {
    // giveUp ends the work when Terminate went unseen, so that the test fails instead of hanging.
    while (!t.Terminated() && !giveUp) {
      ++rounds;
      std::this_thread::sleep_for(1ms);
    }
    stopped = true;
  });
  thread.Resume();
  // Waiting for one round makes Terminate hit a running loop rather than one not yet started.
  ASSERT_TRUE(ServiceUntil([&] { return rounds > 0; }));
  thread.Terminate();
  const bool stoppedInTime = ServiceUntil([&] { return stopped.load(); });
  // giveUp is raised whatever the outcome, so the WaitFor below returns even if Terminate was
  // missed.
  giveUp = true;
  EXPECT_TRUE(stoppedInTime) << "the work went on for five seconds after Terminate";
  thread.WaitFor();
}

TEST(TThread, TerminatedBeforeStartNeverExecutes) {
  std::atomic<bool> ran{false};
  FunctionThread thread(true, [&](FunctionThread&) { ran = true; });
  // Terminated before the first Resume, so Execute is skipped altogether.
  thread.Terminate();
  thread.Resume();
  thread.WaitFor();
  EXPECT_FALSE(ran);
}

TEST(TThread, DestroyingARunningThreadTerminatesAndWaits) {
  std::atomic<bool> running{false}, ended{false};
  {
    FunctionThread thread(true, [&](FunctionThread& t) {
      running = true;
      while (!t.Terminated()) std::this_thread::sleep_for(1ms);
      // By this point the destructor is blocked in WaitFor on the creating thread; this call
      // completes only because that wait serves the queue.
      t.Synchronize([] {});  // must still be served while the destructor waits
      ended = true;
    });
    thread.Resume();
    while (!running) std::this_thread::yield();
  }
  // ended shows Execute ran to its end before the destructor returned.
  EXPECT_TRUE(ended);
  EXPECT_TRUE(NoThreadsLeft());
}

// Counts its own destruction.
class SelfFreeingThread : public TThread {
 public:
  SelfFreeingThread(std::atomic<int>& destroyed, std::function<void(TThread&)> work)
      : TThread(true), destroyed_(destroyed), work_(std::move(work)) {
    // With this set, the object is allocated with new and never deleted by the test; destroyed_
    // refers to a counter that outlives it.
    SetFreeOnTerminate(true);
  }
  ~SelfFreeingThread() override { ++destroyed_; }

 protected:
  void Execute() override { work_(*this); }

 private:
  std::atomic<int>& destroyed_;
  std::function<void(TThread&)> work_;
};

TEST(TThread, FreeOnTerminateDeletesTheObjectWhenItsThreadEnds) {
  std::atomic<int> destroyed{0};
  auto* thread = new SelfFreeingThread(destroyed, [](TThread& t) { t.Synchronize([] {}); });
  thread->Resume();
  // The Synchronize in the work needs the queue served before the thread can end and delete
  // itself.
  EXPECT_TRUE(ServiceUntil([&] { return destroyed == 1; }));
  EXPECT_TRUE(NoThreadsLeft());
}

TEST(TThread, AnAbandonedThreadIsReleasedWithoutItsCallsRunning) {
  std::atomic<int> destroyed{0};
  std::atomic<bool> waiting{false};
  bool ran = false;
  auto* thread = new SelfFreeingThread(destroyed, [&](TThread& t) {
    waiting = true;
    // Blocks: the creating thread does not serve its queue in this test.
    const bool first = t.Synchronize([&] { ran = true; });
    const bool second = t.Synchronize([&] { ran = true; });
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
  });
  thread->Resume();
  while (!waiting) std::this_thread::yield();
  // waiting is set just before Synchronize is called, so this sleep gives the worker time to queue
  // the call and block in it before Abandon.
  std::this_thread::sleep_for(20ms);
  // Abandon releases the blocked worker: both Synchronize calls return false without running, and
  // the object then frees itself.
  thread->Abandon();
  // No CheckSynchronize here: the thread has to get out on its own.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (TThread::LiveThreads() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(TThread::LiveThreads(), 0);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(CheckSynchronize()) << "the withdrawn call must not be left in the queue";
  EXPECT_FALSE(ran);
}

TEST(TThread, AnAbandonedSuspendedThreadStillFreesItself) {
  std::atomic<int> destroyed{0};
  std::atomic<bool> executed{false};
  auto* thread = new SelfFreeingThread(destroyed, [&](TThread&) { executed = true; });
  // Abandon on a thread never resumed still deletes it, without Execute running.
  thread->Abandon();
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (destroyed == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(executed);
  EXPECT_TRUE(NoThreadsLeft());
}

TEST(TThread, TheWakeHookHearsOfEveryCallQueuedForTheMainThread) {
  std::atomic<int> wakes{0};
  // The hook runs once for each call queued for the main thread: two Synchronize calls give 2.
  SetWakeMainThread([&] { ++wakes; });
  FunctionThread thread(true, [](FunctionThread& t) {
    t.Synchronize([] {});
    t.Synchronize([] {});
  });
  thread.Resume();
  thread.WaitFor();
  // The hook is cleared before wakes goes out of scope, so later tests do not call into a dead
  // reference.
  SetWakeMainThread(nullptr);
  EXPECT_EQ(wakes, 2);
}

TEST(TThread, AThreadCreatedOnAWorkerSynchronisesWithThatWorker) {
  std::thread::id worker, ranOn;
  // Starts true so that only a false from CheckSynchronize passes.
  bool mainRanSomething = true;
  std::thread creator([&] {
    worker = std::this_thread::get_id();
    FunctionThread thread(true, [&](FunctionThread& t) { t.Synchronize([&] { ranOn = std::this_thread::get_id(); }); });
    thread.Resume();
    // The calls go to the creator's queue, which this WaitFor serves; the main thread's queue
    // stays empty.
    thread.WaitFor();
  });
  creator.join();
  mainRanSomething = CheckSynchronize();
  EXPECT_EQ(ranOn, worker);
  EXPECT_FALSE(mainRanSomething);
}

TEST(TThread, KnowsWhileOneOfItsCallsRuns) {
  bool inside = false;
  // Read inside the call, so it must be true only while the call runs, and false before and after.
  FunctionThread thread(true, [&](FunctionThread& t) { t.Synchronize([&] { inside = t.SynchronizedCallRunning(); }); });
  EXPECT_FALSE(thread.SynchronizedCallRunning());
  thread.Resume();
  thread.WaitFor();
  EXPECT_TRUE(inside);
  EXPECT_FALSE(thread.SynchronizedCallRunning());
}

TEST(TThread, PriorityIsKept) {
  FunctionThread thread(true, [](FunctionThread&) {});
  EXPECT_EQ(thread.Priority(), tpNormal);
  // Set on a suspended thread and read back unchanged.
  thread.SetPriority(tpLowest);
  EXPECT_EQ(thread.Priority(), tpLowest);
}

}  // namespace
}  // namespace velto::test
