/*
 * The AVIF module's codec, which the shared entry point hands out.
 */
#include "app/formats/modules/ModuleEntry.h"
#include "platform/avif/AvifCodec.h"

namespace velto {

const PictureCodec kModuleCodec{ReadAvifInfo, OpenReader<AvifReader>, WriteAvif};

}  // namespace velto
