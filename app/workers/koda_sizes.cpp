// Unit koda: what every resize worker does with its size, in one place for all of them.

#include <cstring>
#include <utility>

#include "app/workers/koda_support.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

namespace velto::koda {

void CopyOutputPart(const Dib& resized, const SizeGeometry& geometry, Dib& part, const TRect& area) {
  // Resamplers leave 8-, 24- or 32-bit pixels, whole bytes each, so rows are cut by bytes.
  const size_t pixelBytes = Dib::PixelBytesFor(1, resized.format);
  const size_t rowBytes = pixelBytes * static_cast<size_t>(area.Width());
  for (int y = area.top; y < area.bottom; ++y)
    std::memcpy(part.Row(y) + pixelBytes * static_cast<size_t>(area.left),
                resized.Row(geometry.top + y) + pixelBytes * static_cast<size_t>(geometry.left + area.left), rowBytes);
}

Dib OutputPart(Dib resized, const SizeGeometry& geometry) {
  if (!geometry.Crops()) return resized;
  Dib part;
  part.Allocate(geometry.output.width, geometry.output.height, resized.format);
  CopyOutputPart(resized, geometry, part, Rect(0, 0, geometry.output.width, geometry.output.height));
  return part;
}

void KeepOutputPart(TBitmap& resized, const SizeGeometry& geometry) {
  if (geometry.Crops()) resized.LoadFromDib(OutputPart(std::move(resized.Image()), geometry));
}

}  // namespace velto::koda
