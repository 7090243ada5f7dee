#pragma once
// What the tests that hold a GIF command to a reference share: the GIFs of the conformance
// suites, and the outcome of a call as bytes written or the message it failed with.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"

namespace velto::testing {

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// What a call left behind: the bytes it wrote to written, or the message it failed with.
// Refusing a picture too large for memory names the block that could not be had, which differs
// between two ways of doing the same, so numbers are left out.
inline std::string Outcome(const std::function<void()>& call, const std::filesystem::path& written) {
  try {
    call();
  } catch (const Exception& e) {
    std::string message = e.Message();
    std::erase_if(message, [](char c) { return c >= '0' && c <= '9'; });
    return "failed: " + message;
  }
  return ReadFileBytes(written);
}

// Every GIF of the two conformance suites below 2 MB, in name order.
inline std::vector<std::filesystem::path> CorpusGifs() {
  std::vector<std::filesystem::path> files;
  for (const char* suite : {"peterdn-gif-test-suite", "pygif-test-suite"})
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(VELTO_CORPORA_DIR) / "gif" / suite))
      if (entry.is_regular_file() && entry.path().extension() == ".gif" && entry.file_size() < 2'000'000)
        files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace velto::testing
