/*
 * Exports the unmangled entry point, which adopts the program's text source and then returns the
 * module's codec.
 */
#include "app/formats/modules/ModuleEntry.h"

#include <type_traits>

extern "C" [[gnu::visibility("default")]] const velto::PictureCodec* velto_codec_module(velto::MessageTextSource programTexts) {
  static_assert(std::is_same_v<decltype(&velto_codec_module), velto::ModuleEntry>);
  velto::SetMessageTextSource(programTexts);
  return &velto::kModuleCodec;
}
