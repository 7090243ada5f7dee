/*
 * Gets an AVIF file's facts by parsing its boxes without metadata; any program error gives no
 * result.
 */
#include "platform/avif/AvifCodec.h"
#include "platform/avif/AvifLibrary.h"
#include "platform/core/Exceptions.h"

namespace velto {

std::optional<PictureInfo> ReadAvifInfo(const std::string& path) {
  try {
    return avif::InfoOf(*avif::ParseFile(path, false));
  } catch (const Exception&) {
    return std::nullopt;
  }
}

}  // namespace velto
