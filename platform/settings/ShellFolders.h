#pragma once
// The user's well-known folders, offered under the registry key where the program looks for
// them. They come from the XDG user directories ($XDG_CONFIG_HOME/user-dirs.dirs) and are
// read-only; a folder the file does not name is absent, and so is "Recent", which has no
// counterpart here.

#include <map>
#include <string>
#include <string_view>

#include "platform/settings/RegistryText.h"

namespace velto {

inline constexpr const char* kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The XDG_<NAME>_DIR lines of a user-dirs.dirs text, as absolute paths without a trailing "/".
// A line counts in the form that xdg-user-dirs writes: XDG_<NAME>_DIR="$HOME/..." or "/...",
// where a backslash takes the next character literally. Other lines are passed over; a name
// given twice keeps its last line, as the shell that sources the file would.
std::map<std::string, std::string> ParseUserDirs(std::string_view text, std::string_view home);

// The key's values, each a string (type sz, with its terminating NUL).
RegistryKeyValues ShellFolderValues();

}  // namespace velto
