#pragma once
// Unit jeziki: the interface languages. A language is a number; its texts are
// the string resources numbered number * 1000 + slot for a fixed set of slots,
// plus a help text and an about text. The program carries the strings of
// language 2 (simplified Chinese) and of English.
//
// Slots 101 to 499 are the page and menu texts that ApplyLanguage hands out; a
// language without them leaves their controls empty. The slots above are the
// window's own texts (500 to 599, then 800 to 899) and the messages of every
// layer (600 to 799, see Message): a language without one of those shows its
// Chinese text instead.

#include <map>
#include <string>

namespace velto {

inline constexpr int kChinese = 2;
// A number that no table of the language menu uses.
inline constexpr int kEnglish = 44;

// The slots every language fills, in the order they are loaded.
inline constexpr int kLanguageSlots[] = {101, 102, 103, 104, 105, 106, 110, 111, 112, 120, 121,
                                         122, 130, 131, 132, 133, 140, 150, 151, 152, 153, 201,
                                         301, 401, 411, 412, 415, 419, 441, 442, 443, 492, 499};

struct LanguageTextSet {
  std::map<int, std::string> bySlot;  // slot -> text
  std::string help;                   // the help page's memo
  std::string about;                  // the about page's memo

  // The slot's text; empty for a slot that no load has filled.
  const std::string &operator[](int slot) const;
};

// The texts of the language loaded last; empty until the first load.
extern LanguageTextSet LanguageTexts;

// The string resource with that number, or empty text when the program has
// none.
std::string LoadResourceString(int id);

// Fills LanguageTexts with the texts of the language; every text it lacks
// becomes empty. From then on the window's own texts and every message are in
// that language as far as it has them.
void LoadLanguage(int number);

// The language loaded last; Chinese before the first load.
int InterfaceLanguage();

// A window text (slot 500 and above) in the language loaded last, or in Chinese
// when that language lacks it.
std::string InterfaceText(int slot);

// The language the environment names: the first of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG that is set and not empty decides. Chinese when it names
// Chinese or no language at all (C, POSIX) or when none is set, so that a
// machine without a language choice sees the program as it always was; English
// for any other language.
int LanguageOfEnvironment();

// The language a start loads: the stored choice ("jezik") when it is a language
// the program has texts for, otherwise the environment's.
int StartLanguage(const std::string &storedChoice);

}  // namespace velto
