/*
 * Keeps the label registry and the application-identity registry as append-only lists searched
 * from the newest record backwards. A later Add for the same key therefore overrides without
 * removing the older record, and Remove drops every record of a class. FindExtensionClass reads
 * the label, looks it up, lets each class's ResolveClass refine the answer, then rewinds the
 * stream.
 */
#include "gif/GIFExtensionRegistry.h"

#include <algorithm>

#include "gif/GIFControlExtension.h"
#include "gif/GIFRecords.h"
#include "gif/GIFTextExtensions.h"

namespace velto {

namespace {

template <class Records, class Key>
const TGIFExtensionClass* FindLatest(const Records& records, const Key& key) {
  // Walks from the end, so the most recent registration wins; after two Adds for the same label,
  // the second is found.
  for (auto record = records.rbegin(); record != records.rend(); ++record)
    if (record->first == key) return record->second;
  return nullptr;
}

template <class Records>
void RemoveClass(Records& records, const TGIFExtensionClass& extensionClass) {
  // Records are matched by the address of the class object, so every record of that class goes,
  // whatever its key.
  std::erase_if(records, [&](const auto& record) { return record.second == &extensionClass; });
}

}  // namespace

void TExtensionList::Add(uint8_t label, const TGIFExtensionClass& extensionClass) {
  records_.emplace_back(label, &extensionClass);
}

void TExtensionList::Remove(const TGIFExtensionClass& extensionClass) { RemoveClass(records_, extensionClass); }

const TGIFExtensionClass* TExtensionList::Find(uint8_t label) const { return FindLatest(records_, label); }

void TAppExtensionList::Add(const TAppIdentity& identity, const TGIFExtensionClass& extensionClass) {
  records_.emplace_back(identity, &extensionClass);
}

void TAppExtensionList::Remove(const TGIFExtensionClass& extensionClass) { RemoveClass(records_, extensionClass); }

const TGIFExtensionClass* TAppExtensionList::Find(const TAppIdentity& identity) const {
  return FindLatest(records_, identity);
}

TExtensionList& ExtensionRegistry() {
  // The lambda runs once, on the first call, and fills the list with the codec's own classes;
  // later calls return the same list with any changes made since.
  static TExtensionList registry = [] {
    TExtensionList list;
    list.Add(kPlainTextLabel, TGIFTextExtension::Class);
    list.Add(kGraphicControlLabel, TGIFGraphicControlExtension::Class);
    list.Add(kCommentLabel, TGIFCommentExtension::Class);
    list.Add(kApplicationLabel, TGIFApplicationExtension::Class);
    return list;
  }();
  return registry;
}

TAppExtensionList& AppExtensionRegistry() {
  static TAppExtensionList registry = [] {
    TAppExtensionList list;
    list.Add(MakeAppIdentity("NETSCAPE2.0"), TGIFAppExtNSLoop::Class);
    list.Add(MakeAppIdentity("ANIMEXTS1.0"), TGIFAppExtNSLoop::Class);
    return list;
  }();
  return registry;
}

const TGIFExtensionClass* FindExtensionClass(TStream& stream) {
  const int64_t start = stream.Position();
  const TGIFExtensionClass* found = nullptr;
  uint8_t label;
  if (ReadByte(stream, label)) {
    found = ExtensionRegistry().Find(label);
    // A ResolveClass may read from the stream. The loop stops when a class answers itself, or when
    // an answer is null, which leaves found null.
    while (found) {
      const TGIFExtensionClass* answer = found->ResolveClass(*found, stream);
      if (answer == found) break;
      found = answer;
    }
  }
  // Rewinds both after a failed label read and after any peeking by ResolveClass, so the caller
  // finds the stream where it was.
  stream.SetPosition(start);
  return found;
}

}  // namespace velto
