#pragma once
// Progress of a frame import, reported through the progress event of the frame's image.

#include <cstdint>

#include "gif/GIFSubImage.h"
#include "platform/graphics/Graphic.h"

namespace velto {

// Nothing for a frame without an image. The ending stage redraws when the image's palette changed.
void ReportImportProgress(TGIFSubImage& frame, TProgressStage stage, uint8_t percent);
// Before every 32nd row (rows whose five low bits are clear): running, at row x 100 / height.
void ReportImportRow(TGIFSubImage& frame, int32_t row, int32_t height);

}  // namespace velto
