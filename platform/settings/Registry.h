#pragma once
// The current user's registry, used the way the platform's registry wrapper is: open one key,
// work on its values, close it. Each read looks at the settings file afresh and each write is
// one locked update of it, so short-lived objects in two programs see each other's changes.
// The shell-folders key (ShellFolders.h) is always present and never writable.

#include <optional>
#include <string>

#include "platform/settings/RegistryFile.h"
#include "platform/settings/RegistryText.h"

namespace velto {

class TRegistry {
 public:
  // The store at UserRegistryPath(), as the environment names it now.
  TRegistry();

  // Opens key for reading and writing. A missing key is created when canCreate is set and
  // makes the call fail otherwise; so does a store that refuses to create it.
  bool OpenKey(const std::string& key, bool canCreate);
  // Opens an existing key; writes through it fail.
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  const std::string& CurrentPath() const { return currentPath_; }

  bool ValueExists(const std::string& name) const { return ReadValue(name).has_value(); }
  // The value's type and exact bytes; nothing when no key is open or the value is absent.
  std::optional<RegistryValue> ReadValue(const std::string& name) const;
  // False when no key is open for writing or the store refuses the write.
  bool WriteValue(const std::string& name, const RegistryValue& value);

 private:
  bool Open(const std::string& key, bool canCreate, bool writable);
  std::optional<RegistryKeyValues> KeyValues(const std::string& key) const;

  RegistryFile file_;
  std::string currentPath_;
  bool open_ = false;
  bool writable_ = false;
};

}  // namespace velto
