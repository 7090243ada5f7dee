#pragma once
// A folder of the fuzz target's own under /tmp for the files a worker reads and writes, made on
// first use; a target that cannot make one stops at once.

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace velto::fuzz {

inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string pattern = "/tmp/velto-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return folder;
}

}  // namespace velto::fuzz
