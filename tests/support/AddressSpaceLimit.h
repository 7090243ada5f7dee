#pragma once
// Running a piece of a test under a limit on the process's address space: the cheapest way to
// show that a reader or a pass holds a few rows of a picture and never the whole of it. The
// sanitizers' runtimes reserve more address space than any such limit allows; tests skip there.

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <fstream>
#include <functional>
#include <string>

namespace velto::testing {

// Bytes of address space the process holds now.
inline uint64_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  return pages * uint64_t(::sysconf(_SC_PAGESIZE));
}

// Runs body with budgetBytes of address space beyond what the process holds now, and lifts the
// limit again. Returns what body raised, or an empty text.
inline std::string RunWithinAddressSpace(uint64_t budgetBytes, const std::function<void()>& body) {
  rlimit old{};
  if (::getrlimit(RLIMIT_AS, &old) != 0) return "getrlimit failed";
  rlimit limited = old;
  limited.rlim_cur = std::min<rlim_t>(old.rlim_max, AddressSpaceInUse() + budgetBytes);
  if (::setrlimit(RLIMIT_AS, &limited) != 0) return "setrlimit failed";
  std::string failure;
  try {
    body();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  ::setrlimit(RLIMIT_AS, &old);
  return failure;
}

}  // namespace velto::testing
