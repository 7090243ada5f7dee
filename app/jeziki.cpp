/*
 * Serves interface texts from compiled-in tables. Strings are keyed by language number times 1000
 * plus slot, and help and about texts by name. LoadLanguage fills LanguageTexts and points the
 * message layer at the loaded language. The start language comes from a stored choice or the
 * locale variables.
 */
#include "app/jeziki.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "platform/core/Messages.h"

namespace velto {

namespace {

struct StringResource {
  int id;
  const char *text;
};

// Sorted by id, for the binary search below.
constexpr StringResource kStringResources[] = {
#include "app/jeziki-2.inc"
#include "app/jeziki-44.inc"
};
// Checked at compile time, so an unsorted include fails the build instead of misleading
// lower_bound.
static_assert(std::is_sorted(std::begin(kStringResources), std::end(kStringResources),
                             [](const StringResource &a, const StringResource &b) { return a.id < b.id; }));

// The "TEXT" resources: name ("help" or "about" and the language number) and
// text.
struct TextResource {
  std::string_view name;
  const char *text;
};
constexpr TextResource kTextResources[] = {
#include "app/jeziki-44-texts.inc"
};

const char *FindResourceString(int id) {
  const auto found = std::lower_bound(std::begin(kStringResources), std::end(kStringResources), id,
                                      [](const StringResource &entry, int key) { return entry.id < key; });
  // lower_bound finds the first id not below the key; only an exact hit returns text, for example
  // language 2 slot 7 at id 2007, and anything else gives nullptr.
  return found != std::end(kStringResources) && found->id == id ? found->text : nullptr;
}

std::string FindTextResource(const std::string &name) {
  for (const TextResource &resource : kTextResources)
    if (resource.name == name) return resource.text;
  return {};
}

// Messages are raised on the batch's worker threads too.
std::atomic<int> loadedLanguage{kChinese};

// The atomic is read on each call, so messages follow the latest LoadLanguage.
const char *MessageTextOfLoadedLanguage(int slot) { return FindResourceString(loadedLanguage.load() * 1000 + slot); }

// "en_GB.UTF-8:en" -> "en_GB.UTF-8"
std::string_view FirstEntry(std::string_view list) { return list.substr(0, list.find(':')); }

}  // namespace

LanguageTextSet LanguageTexts;

const std::string &LanguageTextSet::operator[](int slot) const {
  static const std::string kEmpty;
  const auto found = bySlot.find(slot);
  return found == bySlot.end() ? kEmpty : found->second;
}

std::string LoadResourceString(int id) {
  const char *text = FindResourceString(id);
  return text ? text : "";
}

void LoadLanguage(int number) {
  // Every slot is overwritten, a missing one with empty text, so nothing of the previous language
  // remains.
  for (int slot : kLanguageSlots) LanguageTexts.bySlot[slot] = LoadResourceString(number * 1000 + slot);
  // Only English comes with help and about texts ("help" n and "about" n);
  // every other language empties both memos.
  LanguageTexts.help = FindTextResource("help" + std::to_string(number));
  LanguageTexts.about = FindTextResource("about" + std::to_string(number));
  loadedLanguage = number;
  SetMessageTextSource(&MessageTextOfLoadedLanguage);
}

int InterfaceLanguage() { return loadedLanguage; }

std::string InterfaceText(int slot) {
  const char *text = FindResourceString(loadedLanguage * 1000 + slot);
  // A slot the loaded language lacks falls back to Chinese, and then to empty text.
  return text ? text : LoadResourceString(kChinese * 1000 + slot);
}

int LanguageOfEnvironment() {
  for (const char *variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char *value = std::getenv(variable);
    if (!value || !*value) continue;
    const std::string_view name = FirstEntry(value);
    // The first non-empty variable alone decides. An empty name, "C", "POSIX", "C.*" or "zh*"
    // gives Chinese; any other value gives English, so LANG=de_DE.UTF-8 gives English.
    const bool noLanguage = name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
    return noLanguage || name.rfind("zh", 0) == 0 ? kChinese : kEnglish;
  }
  return kChinese;
}

int StartLanguage(const std::string &storedChoice) {
  // The choice is stored as the language number's text; anything else defers to the environment.
  if (storedChoice == std::to_string(kChinese)) return kChinese;
  if (storedChoice == std::to_string(kEnglish)) return kEnglish;
  return LanguageOfEnvironment();
}

}  // namespace velto
