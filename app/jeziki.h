#pragma once
// Unit jeziki: the interface languages. A language is a number; its texts are the string
// resources numbered number * 1000 + slot for a fixed set of slots, plus a help text and an about
// text. The program carries the strings of language 2 (simplified Chinese) only.

#include <map>
#include <string>

namespace velto {

// The slots every language fills, in the order they are loaded.
inline constexpr int kLanguageSlots[] = {101, 102, 103, 104, 105, 106, 110, 111, 112, 120, 121,
                                         122, 130, 131, 132, 133, 140, 150, 151, 152, 153, 201,
                                         301, 401, 411, 412, 415, 419, 441, 442, 443, 492, 499};

struct LanguageTextSet {
  std::map<int, std::string> bySlot;  // slot -> text
  std::string help;                   // the help page's memo
  std::string about;                  // the about page's memo

  // The slot's text; empty for a slot that no load has filled.
  const std::string& operator[](int slot) const;
};

// The texts of the language loaded last; empty until the first load.
extern LanguageTextSet LanguageTexts;

// The string resource with that number, or empty text when the program has none.
std::string LoadResourceString(int id);

// Fills LanguageTexts with the texts of the language; every text it lacks becomes empty.
void LoadLanguage(int number);

}  // namespace velto
