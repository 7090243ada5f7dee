#pragma once
// A folder's files as a value: taken, compared and laid out again by the fault tests.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/core/AtomicFile.h"

namespace velto::testing {

// Path relative to the folder -> the file's bytes.
using Files = std::map<std::string, std::string>;

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every regular file below folder, hidden ones included.
inline Files Snapshot(const std::filesystem::path& folder) {
  Files files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
  return files;
}

inline void Lay(const Files& files, const std::filesystem::path& folder) {
  for (const auto& [name, bytes] : files) {
    std::filesystem::create_directories((folder / name).parent_path());
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
}

// A file that an atomic save left behind.
inline bool IsTemporary(const std::string& path) {
  return std::filesystem::path(path).filename().string().rfind(kTemporaryFileMarker, 0) == 0;
}

}  // namespace velto::testing
