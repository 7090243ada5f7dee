#pragma once
// The one entry point of a codec module (see app/formats/CodecModule.h), shared by the modules and
// the loader.

#include "app/formats/PictureCodec.h"
#include "platform/core/Messages.h"

namespace velto {

// The module's codec; each module defines it beside its codec folder's functions.
extern const PictureCodec kModuleCodec;

// The entry point's name and type: it takes where the program finds its texts in the interface
// language (the module has its own copy of the texts' layer) and hands out kModuleCodec.
inline constexpr char kModuleEntryName[] = "velto_codec_module";
using ModuleEntry = const PictureCodec* (*)(MessageTextSource programTexts);

}  // namespace velto
