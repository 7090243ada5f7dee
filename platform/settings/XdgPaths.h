#pragma once
// Where the current user's files live, after the XDG base directory rules.

#include <string>

namespace velto {

// $HOME, or the user's entry in the password database when it is unset.
std::string HomeFolder();

// $XDG_CONFIG_HOME when it holds an absolute path (the rules say to ignore anything else),
// otherwise HomeFolder()/.config.
std::string ConfigHome();

// $XDG_STATE_HOME when it holds an absolute path, otherwise HomeFolder()/.local/state: what the
// program keeps between runs that is neither a setting nor a document.
std::string StateHome();

// ConfigHome()/velto-image-resizer/registry.reg: the program's settings.
std::string UserRegistryPath();

// The folder a recent-folder slot names before anything was recorded in it.
std::string DefaultRecentFolder();

}  // namespace velto
