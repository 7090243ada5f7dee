/*
 * The JPEG XL module's codec, which the shared entry point hands out.
 */
#include "app/formats/modules/ModuleEntry.h"
#include "platform/jxl/JxlCodec.h"

namespace velto {

const PictureCodec kModuleCodec{ReadJxlInfo, OpenReader<JxlReader>, WriteJxl};

}  // namespace velto
