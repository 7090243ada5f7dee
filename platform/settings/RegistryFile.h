#pragma once
// The settings file that every running copy of the program shares.
//
// Readers see the old file or the new one, never half of one: a write goes to a temporary file
// in the same folder, reaches the disk, and is renamed over the old file. Writers take an
// advisory lock on "<file>.lock" and read the file again under it, so two programs that change
// different values at the same moment both keep their change. A file that cannot be parsed is
// renamed aside to "<file>.corrupt-<time>" and counts as empty; it is never written over.

#include <functional>
#include <string>

#include "platform/settings/RegistryText.h"

namespace velto {

class RegistryFile {
 public:
  explicit RegistryFile(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // The keys and values in the file; empty when it is missing, unreadable or unparseable.
  RegistryTree Read() const;

  // Applies change to the current content and replaces the file with the result. False, with
  // the file as it was, when the store cannot be written: the folder cannot be made, the lock
  // cannot be taken, the file cannot be read or moved aside, or the new file cannot be saved.
  bool Update(const std::function<void(RegistryTree&)>& change) const;

 private:
  std::string path_;
};

}  // namespace velto
