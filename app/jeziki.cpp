#include "app/jeziki.h"

#include <algorithm>
#include <iterator>

namespace velto {

namespace {

struct StringResource {
  int id;
  const char* text;
};

// Sorted by id, for the binary search below.
constexpr StringResource kStringResources[] = {
#include "app/jeziki-2.inc"
};

}  // namespace

LanguageTextSet LanguageTexts;

const std::string& LanguageTextSet::operator[](int slot) const {
  static const std::string kEmpty;
  const auto found = bySlot.find(slot);
  return found == bySlot.end() ? kEmpty : found->second;
}

std::string LoadResourceString(int id) {
  const auto found = std::lower_bound(std::begin(kStringResources), std::end(kStringResources), id,
                                      [](const StringResource& entry, int key) { return entry.id < key; });
  return found != std::end(kStringResources) && found->id == id ? found->text : "";
}

void LoadLanguage(int number) {
  for (int slot : kLanguageSlots) LanguageTexts.bySlot[slot] = LoadResourceString(number * 1000 + slot);
  // No language comes with help or about texts ("help" n and "about" n), so both memos are
  // emptied whichever language is loaded.
  LanguageTexts.help.clear();
  LanguageTexts.about.clear();
}

}  // namespace velto
