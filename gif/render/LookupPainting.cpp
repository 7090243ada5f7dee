/*
 * Decides whether drawing an image is only frame 0's indices looked up in that frame's palette,
 * and if so gives those pixels a strip at a time. The colour table is built once at construction,
 * and a row counter shared by ReadRows and SkipRows hands rows out in order from the top.
 */
#include "gif/render/LookupPainting.h"

#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"

namespace velto {

TGIFSubImage* FramePaintedByLookup(TGIFImage& image) {
  if (image.Empty()) return nullptr;
  // Draw's own choice between frame 0 and the painter.
  if (image.Frames().ItemCount() != 1 && (image.PaintFlags & paintAnimated)) return nullptr;
  if ((image.PaintFlags & paintTiled) || image.DitherWhenPainting()) return nullptr;
  TGIFSubImage* frame = image.Frames().ItemAt(0);
  // The frame must match the logical screen exactly: in a 100 x 80 image, a frame placed at
  // (10,10), or one smaller than 100 x 80, gives null.
  if (frame->IsEmpty() || frame->PlacementRect() != Rect(0, 0, image.Width(), image.Height())) return nullptr;
  // A transparent frame is masked wherever one of its pixels is transparent.
  if ((image.PaintFlags & paintTransparent) && frame->HasTransparency()) return nullptr;
  return frame;
}

std::array<TGIFColor, 256> PaintedColors(TGIFSubImage& frame) {
  std::array<TPaletteEntry, 256> entries{};
  // Entries past taken keep their zero value, which is black: a 16-entry palette leaves indices 16
  // to 255 black.
  const int taken = GetPaletteEntries(frame.FramePaletteHandle(), 0, 256, entries.data());
  std::array<TGIFColor, 256> colors{};
  for (int i = 0; i < taken; ++i) colors[i] = TGIFColor{entries[i].peRed, entries[i].peGreen, entries[i].peBlue};
  return colors;
}

PaintedGifRows::PaintedGifRows(TGIFSubImage& frame) : frame_(frame), colors_(PaintedColors(frame)) {}

int PaintedGifRows::Width() const { return frame_.Width(); }
int PaintedGifRows::Height() const { return frame_.Height(); }

// Each pixel becomes three bytes in blue, green, red order. next_ advances one row per strip row,
// so after SkipRows(5) the first row read is row 5.
void PaintedGifRows::ReadRows(uint8_t* rows, ptrdiff_t stride, int count) {
  for (int i = 0; i < count; ++i, rows += stride) {
    const uint8_t* indices = frame_.RowPointer(next_++);
    uint8_t* bgr = rows;
    for (int x = 0; x < frame_.Width(); ++x, bgr += 3) {
      const TGIFColor& c = colors_[indices[x]];
      bgr[0] = c.Blue;
      bgr[1] = c.Green;
      bgr[2] = c.Red;
    }
  }
}

}  // namespace velto
