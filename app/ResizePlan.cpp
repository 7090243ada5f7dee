/*
 * Decides from a picture's header alone how a resize command treats it: ResizedFormat picks the
 * reader, PassedOver applies "never enlarge" and a trailing ">" through WithinSize, and PlanResize
 * either keeps the picture's own size or takes the output and resampled sizes from GeometryOf.
 */
#include "app/ResizePlan.h"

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

bool PassedOver(const PictureHeader& upright, const SizeRequest& size, bool noEnlarge) {
  return (noEnlarge || size.onlySmaller) && WithinSize(size, upright.width, upright.height);
}

ResizePlan PlanResize(const PictureHeader& upright, const SizeRequest& size, bool noEnlarge) {
  // A passed-over picture keeps its own size as both output and resized, so Cropped() is false for
  // it.
  if (PassedOver(upright, size, noEnlarge))
    return {true, {upright.width, upright.height}, {upright.width, upright.height}};
  const SizeGeometry geometry = GeometryOf(size, upright.width, upright.height);
  return {false, geometry.output, geometry.scaled};
}

}  // namespace velto
