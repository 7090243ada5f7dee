#pragma once
// What a resize command will make of one picture, known from its header before
// anything is decoded: the reader it takes the file with, whether "never
// enlarge" or a size's trailing ">" passes it over, and the size of its output. The batch driver decides
// by it, and the window's size panel shows it.

#include <optional>
#include <string>

#include "app/SizeRequest.h"
#include "app/formats/PictureFormats.h"
#include "app/batch.h"
#include "app/workers/koda.h"

namespace velto {

// The format a resize command reads item as: a tab's resize takes every file as
// its own format (GIF, JPEG, BMP), the main resize goes by the extension, in
// any case, through the table of formats. Nothing for a file the command
// passes over, and for the commands that do not resize.
const PictureFormat* ResizedFormat(BatchCommand command, const std::string& item);

// "Never enlarge", and the trailing ">" of a size: a picture already within the
// size (WithinSize) is left as it is. A picture without pixels is not passed
// over (its worker reports it).
bool PassedOver(const PictureHeader& upright, const SizeRequest& size, bool noEnlarge);

struct ResizePlan {
  bool passedOver = false;
  ScaledDimensions output;   // the output's size; the picture's own when passed over
  ScaledDimensions resized;  // what the whole picture is resampled to: output, or larger where
                             // the size fills and crops (and the output is its middle)
  bool Cropped() const { return resized.width != output.width || resized.height != output.height; }
};
// The resize of a picture of upright's size to size. A picture without pixels
// raises the worker's error, as ScaledSize does.
ResizePlan PlanResize(const PictureHeader& upright, const SizeRequest& size, bool noEnlarge);

}  // namespace velto
