/*
 * Gets the primary image's upright size and whether it has alpha from a HEIF file's boxes; any
 * library exception gives no result.
 */
#include "platform/core/Exceptions.h"
#include "platform/heif/HeifCodec.h"
#include "platform/heif/HeifLibrary.h"

namespace velto {

std::optional<PictureInfo> ReadHeifInfo(const std::string& path) {
  try {
    const heif::Context context = heif::ReadFile(path);
    return heif::InfoOf(heif::PrimaryImage(context.get()).get());
  } catch (const Exception&) {
    return std::nullopt;
  }
}

}  // namespace velto
