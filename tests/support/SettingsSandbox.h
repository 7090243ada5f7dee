#pragma once
// A fresh temporary home for one test: HOME and XDG_CONFIG_HOME point into it while the object
// lives, so the settings store and the user directories are the test's own.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/TempDir.h"

namespace velto::testing {

class SettingsSandbox {
 public:
  SettingsSandbox() : root_(folder_.Path()) {
    std::filesystem::create_directories(Home());
    std::filesystem::create_directories(Config());
    Set("HOME", Home().string());
    Set("XDG_CONFIG_HOME", Config().string());
  }
  ~SettingsSandbox() {
    for (auto& [name, value] : saved_) value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }
  SettingsSandbox(const SettingsSandbox&) = delete;
  SettingsSandbox& operator=(const SettingsSandbox&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Home() const { return root_ / "home"; }
  std::filesystem::path Config() const { return root_ / "config"; }
  std::filesystem::path StoreFolder() const { return Config() / "velto-image-resizer"; }
  std::filesystem::path StoreFile() const { return StoreFolder() / "registry.reg"; }

  // Changes an environment variable until the sandbox goes; nullptr unsets it.
  void Set(const std::string& name, const char* value) {
    if (saved_.find(name) == saved_.end()) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    value ? ::setenv(name.c_str(), value, 1) : ::unsetenv(name.c_str());
  }
  void Set(const std::string& name, const std::string& value) { Set(name, value.c_str()); }

  static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

 private:
  TempDir folder_;  // first, so that root_ can be taken from it
  std::filesystem::path root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace velto::testing
