#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.

#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <string>

#include <unistd.h>

namespace velto::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velto-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    // A test that ended before it gave a folder its permissions back: the folders in here are
    // this process's own, opened again so that nothing stays behind.
    if (error) {
      OpenFolders(path_);
      std::filesystem::remove_all(path_, error);
    }
    if (error) std::cerr << "could not remove " << path_ << ": " << error.message() << "\n";
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  static void OpenFolders(const std::filesystem::path& folder) {
    ::chmod(folder.c_str(), 0700);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
      if (entry.is_directory(error) && !entry.is_symlink(error)) OpenFolders(entry.path());
  }

  std::filesystem::path path_;
};

}  // namespace velto::testing
