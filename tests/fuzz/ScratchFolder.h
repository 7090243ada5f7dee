#pragma once
// A folder of the fuzz target's own under the system's temporary folder for the files a worker
// reads and writes, made on first use and removed with everything in it when the target exits; a
// target that cannot make one stops at once.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velto::fuzz {

class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velto-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;  // nothing is left to report to at exit
    std::filesystem::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

inline const std::string& ScratchFolder() {
  static const Scratch folder;
  return folder.Path();
}

}  // namespace velto::fuzz
