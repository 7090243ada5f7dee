// The BMP resize workers of unit koda. Neither grade holds the picture whole: the rows go from the
// file into the drawing or the resampler's first pass, in the file's own order.

#include <memory>
#include <string>

#include "app/workers/BmpRows.h"
#include "app/workers/koda.h"
#include "app/workers/koda_support.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/StretchBlt.h"

namespace velto {

void ResizeBmpFast(const std::string& name, const WorkerSettings& settings) {
  const SizeRequest size = ParseSize(settings.sizeText);
  BmpRows rows(name);
  const SizeGeometry geometry = GeometryOf(size, rows.Width(), rows.Height());
  auto bitmap = koda::NewBitmap(geometry.scaled);
  // Only the rows under the target rows' centres are read; the others are passed over unread.
  StretchNearest(rows, bitmap->Image());
  koda::KeepOutputPart(*bitmap, geometry);
  bitmap->SaveToFile(OutputPath(settings.outputPrefix, name));
}

void ResizeBmpQuality(const std::string& name, const WorkerSettings& settings) {
  const SizeRequest size = ParseSize(settings.sizeText);
  BmpRows rows(name);
  const SizeGeometry geometry = GeometryOf(size, rows.Width(), rows.Height());
  const std::unique_ptr<TBitmap> resized = koda::NewBitmap(geometry.scaled);
  koda::StretchWithFilter(rows, *resized, koda::kLanczos3FilterIndex);
  koda::KeepOutputPart(*resized, geometry);
  resized->SaveToFile(OutputPath(settings.outputPrefix, name));
}

}  // namespace velto
