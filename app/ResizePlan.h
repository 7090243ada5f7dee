#pragma once
// What a resize command will make of one picture, known from its header before
// anything is decoded: the reader it takes the file with, whether "never
// enlarge" passes it over, and the size of its output. The batch driver decides
// by it, and the window's size panel shows it.

#include <optional>
#include <string>

#include "app/formats/PictureFormats.h"
#include "app/batch.h"
#include "app/workers/koda.h"

namespace velto {

// The format a resize command reads item as: a tab's resize takes every file as
// its own format (GIF, JPEG, BMP), the main resize goes by the extension, in
// any case, through the table of formats. Nothing for a file the command
// passes over, and for the commands that do not resize.
const PictureFormat* ResizedFormat(BatchCommand command, const std::string& item);

// "Never enlarge": a picture whose longer side is already at most target is
// left as it is. A picture without pixels is not passed over (its worker
// reports it).
bool PassedOverByNoEnlarge(const PictureHeader& header, int target);

struct ResizePlan {
  bool passedOver = false;
  ScaledDimensions output;  // the output's size; the picture's own when passed over
};
// The resize of a picture of upright's size to target. A picture without pixels
// raises the worker's error, as ScaledSize does.
ResizePlan PlanResize(const PictureHeader& upright, int target, bool noEnlarge);

}  // namespace velto
