/*
 * Gives the pixels that a transparency mask covers a new transparent colour entry.
 */
#include "gif/convert/MaskImport.h"

#include <algorithm>
#include <memory>

#include "gif/GIFColorMap.h"
#include "gif/GIFControlExtension.h"
#include "gif/dib/DIBReader.h"

namespace velto {

void MarkMaskedPixels(TGIFSubImage& frame, TBitmap& mask) {
  TGIFColorMap& colors = frame.LocalColors();
  colors.SortByUsage();
  // A full map leaves no room for the entry appended next.
  if (colors.EntryCount() == 0 || colors.EntryCount() >= kMaxColorEntries) return;
  const int transparent = colors.AppendColor(clBlack);

  TDIBReader reader(mask, pf8bit);
  // Only the overlap of frame and mask is read, so a mask of another size leaves the frame's other
  // pixels as they are.
  const int32_t width = std::min(frame.Width(), mask.Width());
  const int32_t height = std::min(frame.Height(), mask.Height());
  bool marked = false;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* maskRow = reader.RowAt(y);
    uint8_t* pixels = frame.RowPointer(y);
    for (int32_t x = 0; x < width; ++x)
      if (maskRow[x] != 0) {
        pixels[x] = static_cast<uint8_t>(transparent);
        marked = true;
      }
  }
  if (!marked) {
    colors.DeleteEntry(transparent);
    return;
  }
  // The extension records the appended entry's index and switches transparency on for the frame.
  auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
  control->SetTransparentEntry(transparent);
  control->SetTransparentFlag(true);
  frame.ExtensionBlocks().Append(std::move(control));
}

}  // namespace velto
