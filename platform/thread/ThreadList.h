#pragma once
// TThreadList: a list of pointers behind a lock. The lock is recursive, as the platform's is: a
// thread that holds it may take it again, which lets code that waits with the list locked run
// synchronised calls that lock it too.

#include <algorithm>
#include <mutex>
#include <vector>

namespace velto {

template <class T>
class TThreadList {
 public:
  std::vector<T*>& LockList() {
    mutex_.lock();
    return list_;
  }
  void UnlockList() { mutex_.unlock(); }

  // An item already in the list is not added twice.
  void Add(T* item) {
    std::lock_guard lock(mutex_);
    if (std::find(list_.begin(), list_.end(), item) == list_.end()) list_.push_back(item);
  }
  void Remove(T* item) {
    std::lock_guard lock(mutex_);
    std::erase(list_, item);
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    list_.clear();
  }

 private:
  std::recursive_mutex mutex_;
  std::vector<T*> list_;
};

// Holds a list's lock for a scope.
template <class T>
class TLockedList {
 public:
  explicit TLockedList(TThreadList<T>& list) : list_(list), items_(list.LockList()) {}
  ~TLockedList() { list_.UnlockList(); }
  TLockedList(const TLockedList&) = delete;
  TLockedList& operator=(const TLockedList&) = delete;

  std::vector<T*>& Items() const { return items_; }

 private:
  TThreadList<T>& list_;
  std::vector<T*>& items_;
};

}  // namespace velto
