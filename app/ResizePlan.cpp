#include "app/ResizePlan.h"

#include <algorithm>

#include "platform/core/StringUtils.h"

namespace velto {

std::optional<PictureFormat> ResizedFormat(BatchCommand command, const std::string& item) {
  switch (command) {
    case BatchCommand::GifTabResize:
      return PictureFormat::Gif;
    case BatchCommand::JpgTabResize:
      return PictureFormat::Jpeg;
    case BatchCommand::BmpTabResize:
      return PictureFormat::Bmp;
    case BatchCommand::MainResize: {
      const std::string ext = UpperCaseAscii(ExtractFileExt(item));
      if (ext == ".GIF") return PictureFormat::Gif;
      if (ext == ".JPG") return PictureFormat::Jpeg;
      if (ext == ".BMP") return PictureFormat::Bmp;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

bool PassedOverByNoEnlarge(const PictureHeader& header, int target) {
  return header.width > 0 && header.height > 0 && std::max(header.width, header.height) <= target;
}

ResizePlan PlanResize(const PictureHeader& upright, int target, bool noEnlarge) {
  if (noEnlarge && PassedOverByNoEnlarge(upright, target)) return {true, {upright.width, upright.height}};
  return {false, ScaledSize(upright.width, upright.height, target)};
}

}  // namespace velto
