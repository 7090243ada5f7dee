#pragma once
// The two registries that pick the class for an extension block: by label, and for application
// extensions by identifier. Later registrations win.

#include <cstdint>
#include <utility>
#include <vector>

#include "gif/GIFAppExtensions.h"
#include "gif/GIFExtension.h"

namespace velto {

class TExtensionList {
 public:
  void Add(uint8_t label, const TGIFExtensionClass& extensionClass);
  // Drops every record of the class.
  void Remove(const TGIFExtensionClass& extensionClass);
  // The class of the latest record for the label, or null.
  const TGIFExtensionClass* Find(uint8_t label) const;

 private:
  std::vector<std::pair<uint8_t, const TGIFExtensionClass*>> records_;
};

class TAppExtensionList {
 public:
  void Add(const TAppIdentity& identity, const TGIFExtensionClass& extensionClass);
  void Remove(const TGIFExtensionClass& extensionClass);
  // All 11 bytes must match.
  const TGIFExtensionClass* Find(const TAppIdentity& identity) const;

 private:
  std::vector<std::pair<TAppIdentity, const TGIFExtensionClass*>> records_;
};

// Created with the codec's own classes on first use.
TExtensionList& ExtensionRegistry();
TAppExtensionList& AppExtensionRegistry();

// The class for the extension whose introducer was just read: by label, then refined by each
// class's ResolveClass until one keeps itself; null when there is none. The stream is left where
// it was.
const TGIFExtensionClass* FindExtensionClass(TStream& stream);

}  // namespace velto
