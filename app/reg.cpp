/*
 * Reads and writes single string values of a settings key, with a fresh TRegistry opened for each
 * call. Integers and switches are written as decimal text through the same string writer, and
 * ReadRegSwitch reads them back through ReadRegString, so a switch is stored as the text "1" or
 * "0".
 */
#include "app/reg.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"
#include "platform/settings/Registry.h"

namespace velto {

namespace {

// Stores text and its terminating NUL as a string value.
void WriteString(const std::string& key, const std::string& name, const std::string& text) {
  TRegistry registry;
  // Both failures, opening the key and writing the value, raise the same exception naming the
  // value.
  if (!registry.OpenKey(key, true) || !registry.WriteValue(name, RegistryValue{kRegSz, text + '\0'}))
    throw ERegistryException(Format(msg::kRegSetDataFailed, name));
}

}  // namespace

void WriteRegString(const std::string& key, const std::string& name, const std::string& text) {
  // WriteString appends another NUL to this one, so "ab" is stored as a, b, NUL, NUL.
  WriteString(key, name, text + '\0');
}

void WriteRegInteger(const std::string& key, const std::string& name, int number) {
  // -5 is stored as "-5" followed by the single NUL that WriteString appends.
  WriteString(key, name, std::to_string(number));
}

void WriteRegSwitch(const std::string& key, const std::string& name, bool on) {
  WriteRegInteger(key, name, on ? 1 : 0);
}

namespace {

std::string ReadString(TRegistry& registry, bool opened, const std::string& name, const std::string& defaultValue) {
  if (!opened) return defaultValue;
  const auto value = registry.ReadValue(name);
  if (!value) return defaultValue;
  // Any type other than the two string kinds is an error, not a reason to return the default.
  if (value->type != kRegSz && value->type != kRegExpandSz)
    throw ERegistryException(Format(msg::kRegInvalidDataType, name));
  // Cutting at the first NUL drops both NULs that WriteRegString left. Data without a NUL come
  // back whole, because find gives npos.
  return value->data.substr(0, value->data.find('\0'));
}

}  // namespace

std::string ReadRegString(const std::string& key, const std::string& name, const std::string& defaultValue) {
  TRegistry registry;
  return ReadString(registry, registry.OpenKey(key, true), name, defaultValue);
}

std::string PeekRegString(const std::string& key, const std::string& name, const std::string& defaultValue) {
  TRegistry registry;
  return ReadString(registry, registry.OpenKeyReadOnly(key), name, defaultValue);
}

bool ReadRegSwitch(const std::string& key, const std::string& name, bool defaultValue) {
  const std::string text = ReadRegString(key, name, "");
  // Only the exact texts "1" and "0" count. An absent value reads as "" and gives defaultValue,
  // and so do "01" or "true".
  return text == "1" ? true : text == "0" ? false : defaultValue;
}

}  // namespace velto
