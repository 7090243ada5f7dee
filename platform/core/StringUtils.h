#pragma once
// Small text helpers shared by every layer.

#include <string>
#include <string_view>

namespace velto {

// printf-style formatting of a message template; arguments are already text or numbers.
std::string Format(const char* pattern, const std::string& arg);
std::string Format(const char* pattern, const std::string& arg1, const std::string& arg2);
std::string Format(const char* pattern, long long number);

// Whole-text conversion to a 32-bit integer: leading blanks, an optional sign, then decimal digits
// or a "$"/"0x" hexadecimal number. Anything else, or a value outside the 32-bit
// range, raises EConvertError "'%s' 并非有效的整数值".
int StrToInt(const std::string& text);

// ASCII-only upper and lower case; other bytes (UTF-8 sequences) stay as they are.
std::string UpperCaseAscii(std::string_view text);
std::string LowerCaseAscii(std::string_view text);

// From the last "." of the name part to the end, with the ".", or empty without one.
std::string ExtractFileExt(std::string_view path);
// The part after the last "/".
std::string ExtractFileName(std::string_view path);

}  // namespace velto
