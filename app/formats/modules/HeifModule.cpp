/*
 * The HEIF module's codec, which the shared entry point hands out.
 */
#include "app/formats/modules/ModuleEntry.h"
#include "platform/heif/HeifCodec.h"

namespace velto {

const PictureCodec kModuleCodec{ReadHeifInfo, OpenReader<HeifReader>, WriteHeif};

}  // namespace velto
