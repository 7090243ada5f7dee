/*
 * Every call goes back to the settings file through file_ and keeps no copy of its content; the
 * object holds only which key is open and whether writes through it are allowed. The shell-folders
 * key is answered by ShellFolderValues instead of the file, so it exists without being stored.
 */
#include "platform/settings/Registry.h"

#include "platform/settings/ShellFolders.h"
#include "platform/settings/XdgPaths.h"

namespace velto {

TRegistry::TRegistry() : file_(UserRegistryPath()) {}

std::optional<RegistryKeyValues> TRegistry::KeyValues(const std::string& key) const {
  if (key == kShellFoldersKey) return ShellFolderValues();
  RegistryTree tree = file_.Read();
  auto found = tree.find(key);
  if (found == tree.end()) return std::nullopt;
  return std::move(found->second);
}

bool TRegistry::Open(const std::string& key, bool canCreate, bool writable) {
  CloseKey();
  // A missing key is created by an update that only inserts an empty value map; tree[key] leaves a
  // key that another program made meanwhile with its values.
  if (!KeyValues(key) && (!canCreate || !file_.Update([&](RegistryTree& tree) { tree[key]; }))) return false;
  currentPath_ = key;
  open_ = true;
  writable_ = writable && key != kShellFoldersKey;
  return true;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) { return Open(key, canCreate, true); }

bool TRegistry::OpenKeyReadOnly(const std::string& key) { return Open(key, false, false); }

void TRegistry::CloseKey() {
  currentPath_.clear();
  open_ = false;
  writable_ = false;
}

std::optional<RegistryValue> TRegistry::ReadValue(const std::string& name) const {
  if (!open_) return std::nullopt;
  auto values = KeyValues(currentPath_);
  if (!values) return std::nullopt;
  auto found = values->find(name);
  if (found == values->end()) return std::nullopt;
  return std::move(found->second);
}

bool TRegistry::WriteValue(const std::string& name, const RegistryValue& value) {
  // writable_ is false after CloseKey and after a read-only open, so no update is tried then;
  // tree[currentPath_] makes the key again if it was removed since Open.
  return writable_ && file_.Update([&](RegistryTree& tree) { tree[currentPath_][name] = value; });
}

}  // namespace velto
