/*
 * The TIFF module's codec, which the shared entry point hands out.
 */
#include "app/formats/modules/ModuleEntry.h"
#include "platform/tiff/TiffCodec.h"

namespace velto {

const PictureCodec kModuleCodec{ReadTiffInfo, OpenReader<TiffReader>, WriteTiff};

}  // namespace velto
