#include "gif/render/MaskedStretchBlt.h"

#include "platform/graphics/StretchBlt.h"

namespace velto {

void MaskedStretchBlt(TCanvas& target, const TRect& rect, const TBitmap& mask, const TBitmap& source,
                      int sourceWidth, int sourceHeight) {
  // The platform's stretch samples mask and source at the same source pixel, which is what the
  // mask blit and the AND/OR stretch pair give on a display.
  StretchBlt(target.Bitmap().Image(), rect, source.Image(), Rect(0, 0, sourceWidth, sourceHeight), &mask.Image());
}

}  // namespace velto
