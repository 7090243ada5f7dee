#include "app/ResizePlan.h"

#include <algorithm>


namespace velto {

const PictureFormat* ResizedFormat(BatchCommand command, const std::string& item) {
  switch (command) {
    case BatchCommand::GifTabResize:
      return &FormatNamed("GIF");
    case BatchCommand::JpgTabResize:
      return &FormatNamed("JPEG");
    case BatchCommand::BmpTabResize:
      return &FormatNamed("BMP");
    case BatchCommand::MainResize:
      return FormatOfFile(item);
    default:
      return nullptr;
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
