#pragma once
// A limit on the size of every file the process writes, the cheapest stand-in for a full disk:
// a write past it fails with EFBIG, as SIGXFSZ is ignored instead of ending the process.

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

namespace velto::testing {

// From now on, in this process and the children it starts. False when the limit cannot be set.
inline bool LimitFileSize(uint64_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// LimitFileSize while it lives; the old limit and the signal's old handling come back after.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(uint64_t bytes) : previous_(::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    set_ = LimitFileSize(bytes);
  }
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, previous_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  bool Set() const { return set_; }

 private:
  sighandler_t previous_;
  rlimit old_{};
  bool set_ = false;
};

}  // namespace velto::testing
