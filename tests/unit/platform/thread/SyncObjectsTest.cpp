#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/thread/Event.h"
#include "platform/thread/ThreadList.h"

namespace velto::test {
namespace {

using namespace std::chrono_literals;

TEST(TEvent, AWaitTimesOutUnlessSetAndASetLetsOneWaitThrough) {
  TEvent event;
  EXPECT_EQ(event.WaitFor(10), TWaitResult::wrTimeout);
  event.SetEvent();
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrSignaled);
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout) << "auto-reset: the first wait clears it";
  event.SetEvent();
  event.ResetEvent();
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);
  EXPECT_EQ(TEvent(true).WaitFor(0), TWaitResult::wrSignaled);
}

TEST(TEvent, SettingWakesAWaiterBeforeItsTimeout) {
  TEvent event;
  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);
    event.SetEvent();
  });
  // Bounded: a wake-up that never comes fails here instead of hanging the run, and one that
  // comes only with the timeout fails the time.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(event.WaitFor(5000), TWaitResult::wrSignaled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  setter.join();
}

TEST(TThreadList, LocksRecursivelyAndKeepsEachItemOnce) {
  TThreadList<int> list;
  int a = 1, b = 2;
  list.Add(&a);
  list.Add(&b);
  list.Add(&a);
  {
    TLockedList<int> outer(list);
    // The same thread takes the lock again, as a synchronised call made while waiting does.
    list.Remove(&a);
    EXPECT_EQ(outer.Items(), std::vector<int*>{&b});
  }
  // Another thread gets it once it is free.
  std::thread other([&] { list.Clear(); });
  other.join();
  EXPECT_TRUE(list.LockList().empty());
  list.UnlockList();
}

TEST(TThreadList, ExcludesOtherThreadsWhileLocked) {
  TThreadList<int> list;
  std::atomic<bool> added{false};
  std::vector<int*>& items = list.LockList();
  int x = 0;
  std::thread other([&] {
    list.Add(&x);
    added = true;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(added);
  EXPECT_TRUE(items.empty());
  list.UnlockList();
  other.join();
  EXPECT_TRUE(added);
}

}  // namespace
}  // namespace velto::test
