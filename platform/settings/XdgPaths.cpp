/*
 * Resolves the user's home and XDG base folders. Every call reads the environment afresh, and the
 * values fall back from the XDG variables to HOME, then to the password database, and finally to
 * "/".
 */
#include "platform/settings/XdgPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace velto {

std::string HomeFolder() {
  // An empty HOME counts as unset.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when there is no fixed limit, so a 16384-byte buffer is used instead.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr)
    return found->pw_dir;
  // This is reached when the lookup fails, including when the buffer is too small.
  return "/";
}

std::string ConfigHome() {
  // A relative value is ignored.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') return config;
  return HomeFolder() + "/.config";
}

std::string StateHome() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') return state;
  return HomeFolder() + "/.local/state";
}

std::string UserRegistryPath() { return ConfigHome() + "/velto-image-resizer/registry.reg"; }

std::string DefaultRecentFolder() { return HomeFolder(); }

}  // namespace velto
