#pragma once
// Unit reg: the settings helpers. Every call opens a key of the current user's registry
// (creating it when missing), does one thing with one value of that key and closes it.

#include <string>

#include "platform/settings/ShellFolders.h"

namespace velto {

inline constexpr const char* SettingsKey = "Software\\Velto Project\\Velto Image Resizer";
// Read-only; holds "My Pictures", "Personal" and "Desktop" when the user has those folders.
inline constexpr const char* ShellFoldersKey = kShellFoldersKey;

// Stores text with one extra NUL as a string, so the data end in two NUL bytes. A refused write
// raises ERegistryException "为 '<name>' 设置数据失败".
void WriteRegString(const std::string& key, const std::string& name, const std::string& text);

// The stored string up to its first NUL, or defaultValue when the key or the value is absent.
// A value of a non-string type raises ERegistryException "'<name>'的数据类型无效".
std::string ReadRegString(const std::string& key, const std::string& name, const std::string& defaultValue);

// As ReadRegString, but a missing key stays missing: for programs that must not write settings.
std::string PeekRegString(const std::string& key, const std::string& name, const std::string& defaultValue);

// Stores number as decimal text, a string with only its terminating NUL. Fails as WriteRegString.
void WriteRegInteger(const std::string& key, const std::string& name, int number);

// A setting that is on or off, stored as the integer 1 or 0.
void WriteRegSwitch(const std::string& key, const std::string& name, bool on);
// The stored switch; defaultValue when the value is absent or holds anything but 1 or 0. Fails
// as ReadRegString.
bool ReadRegSwitch(const std::string& key, const std::string& name, bool defaultValue);

}  // namespace velto
