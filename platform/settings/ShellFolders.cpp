/*
 * Reads user-dirs.dirs from the config home and turns the XDG folders it names into string values
 * for the shell-folders key. ParseUserDirs splits the text at each '\n' and hands every line to
 * ParseUserDirLine; because the map is assigned in turn, a repeated name keeps its last line.
 * ShellFolderValues then looks up each XDG name listed in kShellFolders and stores its path, with
 * a trailing NUL, under the matching value name. When the file cannot be opened the text is empty,
 * so no values come out.
 */
#include "platform/settings/ShellFolders.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/settings/XdgPaths.h"

namespace velto {

namespace {

struct ShellFolder {
  const char* valueName;
  const char* xdgName;
};

// value under the key   XDG user directory
constexpr ShellFolder kShellFolders[] = {
    {"My Pictures", "XDG_PICTURES_DIR"},
    {"Personal", "XDG_DOCUMENTS_DIR"},
    {"Desktop", "XDG_DESKTOP_DIR"},
};

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

// The name and folder of one line, or nothing when the line names no folder.
std::optional<std::pair<std::string, std::string>> ParseUserDirLine(std::string_view line, std::string_view home) {
  SkipBlanks(line);
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  std::string name(line.substr(0, equals));
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  // At least one character must sit between "XDG_" and "_DIR". For example, "XDG_DIR" has 7
  // characters and "XDG__DIR" has 8, so both are rejected.
  if (!StartsWith(name, "XDG_") || name.size() <= 8 || name.substr(name.size() - 4) != "_DIR") return std::nullopt;
  line.remove_prefix(equals + 1);
  SkipBlanks(line);
  if (!StartsWith(line, "\"")) return std::nullopt;
  line.remove_prefix(1);

  std::string path;
  // Dropping the five characters of "$HOME" leaves either "/..." or the closing quote. For home
  // "/home/ann/" and "$HOME/Pictures", the path becomes "/home/ann" followed by "/Pictures".
  if (StartsWith(line, "$HOME/") || StartsWith(line, "$HOME\"")) {
    path = home;
    while (!path.empty() && path.back() == '/') path.pop_back();  // "/" as home gives "/Pictures"
    line.remove_prefix(5);
  } else if (!StartsWith(line, "/")) {
    return std::nullopt;
  }
  for (size_t i = 0;; ++i) {
    // Anything after the closing quote is ignored. A backslash at the very end of the line is
    // copied as itself and then this check refuses the line.
    if (i == line.size()) return std::nullopt;  // no closing quote
    if (line[i] == '"') break;
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    path += line[i];
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Not path = "/": GCC 12 at -O3 warns of an overlapping copy there (-Wrestrict), wrongly.
  if (path.empty()) path.assign(1, '/');
  return std::pair{std::move(name), std::move(path)};
}

}  // namespace

std::map<std::string, std::string> ParseUserDirs(std::string_view text, std::string_view home) {
  std::map<std::string, std::string> folders;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    if (auto folder = ParseUserDirLine(text.substr(0, newline), home))
      folders[folder->first] = std::move(folder->second);
    // A last line with no newline is still parsed, and then the text is emptied to end the loop.
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
  }
  return folders;
}

RegistryKeyValues ShellFolderValues() {
  std::ifstream file(ConfigHome() + "/user-dirs.dirs", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  const auto folders = ParseUserDirs(text.str(), HomeFolder());

  RegistryKeyValues values;
  for (const ShellFolder& folder : kShellFolders)
    if (auto found = folders.find(folder.xdgName); found != folders.end())
      values[folder.valueName] = RegistryValue{kRegSz, found->second + '\0'};
  return values;
}

}  // namespace velto
