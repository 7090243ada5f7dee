/*
 * Paints the frames one at a time onto a 24-bit picture of the logical screen and keeps an 8-bit
 * coverage raster of the same size in step with it. ComposeNext first undoes the previous frame:
 * Clear for a background disposal, Restore for a previous disposal. It then calls Save when the
 * new frame's disposal is "restore previous", and last calls Paint. Every step that changes
 * coverage also updates uncovered_ by the difference it makes, so FullyCovered never scans the
 * raster. Only one saved area is kept, and the following call restores it before any new Save can
 * replace it.
 */
#include "gif/render/FrameComposer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "gif/GIFControlExtension.h"
#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"
#include "gif/render/LookupPainting.h"
#include "gif/render/PainterSurface.h"
#include "platform/core/Memory.h"

namespace velto {

namespace {

constexpr size_t kPictureBytes = 3;  // per pixel: blue, green, red

Dib BlackPicture(int width, int height) {
  Dib dib;
  dib.Allocate(width, height, DibFormat::Bgr24);
  return dib;
}

// Gives 3 for the picture and 1 for the coverage raster, so CopyArea moves whole pixels of either
// one.
size_t BytesPerPixel(const Dib& dib) { return static_cast<size_t>(BitsPerPixel(dib.format) / 8); }

// Copies area of from, a rectangle of its own coordinates, to the same size at (left, top) of to.
void CopyArea(const Dib& from, const TRect& area, Dib& to, int left, int top) {
  // Nothing is clipped here: area must lie inside from, and the same-sized rectangle at (left,
  // top) must lie inside to.
  const size_t pixel = BytesPerPixel(from);
  for (int y = 0; y < area.Height(); ++y)
    std::memcpy(to.Row(top + y) + static_cast<size_t>(left) * pixel, from.Row(area.top + y) + area.left * pixel,
                static_cast<size_t>(area.Width()) * pixel);
}

}  // namespace

// Entry i of the colour table is the grey (i, i, i), so kUncovered shows as black and kCovered as
// white.
Dib CoverageRaster(int width, int height) {
  Dib dib;
  dib.Allocate(width, height, DibFormat::Bits8);
  dib.colorTable.resize(256);
  for (int i = 0; i < 256; ++i) {
    const auto grey = static_cast<uint8_t>(i);
    dib.colorTable[static_cast<size_t>(i)] = RGBQuad{grey, grey, grey, 0};
  }
  return dib;
}

TFrameComposer::TFrameComposer(TGIFImage& image)
    : image_(image), screen_(Rect(0, 0, image.Width(), image.Height())), previousDisposal_(kDisposeNone) {
  // Four bytes per screen pixel, three for the picture and one for coverage. A 1000 x 1000 screen
  // is checked as 4,000,000 bytes before either raster is allocated.
  CheckPicturePixels(image.Width(), image.Height(), kPictureBytes + 1);
  picture_.LoadFromDib(BlackPicture(image.Width(), image.Height()));
  coverage_ = CoverageRaster(image.Width(), image.Height());
  // 64 bits keep width x height from overflowing; a 100 x 50 screen starts with 5000 uncovered
  // pixels.
  uncovered_ = static_cast<int64_t>(image.Width()) * image.Height();
}

TGIFSubImage& TFrameComposer::ComposeNext() {
  if (next_ >= image_.Frames().ItemCount()) throw std::logic_error("TFrameComposer: no frame left to compose");
  TGIFSubImage& frame = *image_.Frames().ItemAt(next_++);
  // The painter's order: the previous frame is undone before this one is painted, and a frame
  // that restores what lay under it has that saved just before it is painted.
  if (previousDisposal_ == kDisposeBackground) Clear(previousArea_);
  else if (previousDisposal_ == kDisposePrevious) Restore(previousArea_);
  // Clipping to the screen means that parts of a frame outside it are never painted, cleared or
  // saved.
  const TRect area = IntersectRect(frame.PlacementRect(), screen_);
  const int disposal = DisposalOf(frame);
  // Save runs before Paint, so the copy holds what lay under the frame; the next call restores
  // exactly this area.
  if (disposal == kDisposePrevious) Save(area);
  Paint(frame, area);
  // The last frame's disposal is never applied, because only a later ComposeNext applies it.
  previousDisposal_ = disposal;
  previousArea_ = area;
  return frame;
}

bool TFrameComposer::FullyCovered() const { return uncovered_ == 0; }

void TFrameComposer::Paint(TGIFSubImage& frame, const TRect& area) {
  if (frame.IsEmpty() || area.IsEmpty()) return;
  const std::array<TGIFColor, 256> colors = PaintedColors(frame);
  // Transparent pixels are masked as the frame bitmap masks them: by the index of the frame's
  // control block, when the frame is marked transparent.
  const int transparent =
      frame.HasTransparency() && frame.ControlBlock() ? frame.ControlBlock()->TransparentEntry() : -1;
  Dib& picture = picture_.Image();
  for (int y = area.top; y < area.bottom; ++y) {
    // The offset is where the clipped area begins inside the frame's own rows.
    const uint8_t* indices = frame.RowPointer(y - frame.Top()) + (area.left - frame.Left());
    uint8_t* bgr = picture.Row(y) + static_cast<size_t>(area.left) * kPictureBytes;
    uint8_t* covered = coverage_.Row(y) + area.left;
    for (int x = 0; x < area.Width(); ++x, bgr += kPictureBytes) {
      if (indices[x] == transparent) continue;
      const TGIFColor& c = colors[indices[x]];
      bgr[0] = c.Blue;
      bgr[1] = c.Green;
      bgr[2] = c.Red;
      // The count falls only when a pixel goes from uncovered to covered, so painting over a
      // covered pixel leaves it unchanged.
      if (covered[x] == kUncovered) --uncovered_;
      covered[x] = kCovered;
    }
  }
  picture_.Changed();
}

void TFrameComposer::Clear(const TRect& area) {
  Dib& picture = picture_.Image();
  for (int y = area.top; y < area.bottom; ++y) {
    std::memset(picture.Row(y) + static_cast<size_t>(area.left) * kPictureBytes, 0,
                static_cast<size_t>(area.Width()) * kPictureBytes);
    uint8_t* covered = coverage_.Row(y) + area.left;
    // Only pixels that were covered become newly uncovered: a row 8 wide that already had 3
    // uncovered adds 5.
    uncovered_ += area.Width() - std::count(covered, covered + area.Width(), kUncovered);
    std::memset(covered, kUncovered, static_cast<size_t>(area.Width()));
  }
  picture_.Changed();
}

// Replaces any earlier copy.
void TFrameComposer::Save(const TRect& area) {
  savedPicture_ = BlackPicture(area.Width(), area.Height());
  savedCoverage_ = CoverageRaster(area.Width(), area.Height());
  CopyArea(picture_.Image(), area, savedPicture_, 0, 0);
  CopyArea(coverage_, area, savedCoverage_, 0, 0);
}

void TFrameComposer::Restore(const TRect& area) {
  const TRect saved = Rect(0, 0, area.Width(), area.Height());
  for (int y = 0; y < saved.bottom; ++y) {
    const uint8_t* now = coverage_.Row(area.top + y) + area.left;
    const uint8_t* then = savedCoverage_.Row(y);
    // Adds the uncovered pixels of the saved copy and subtracts those now present, before CopyArea
    // overwrites them: 4 saved and 1 now adds 3.
    uncovered_ += std::count(then, then + saved.right, kUncovered) - std::count(now, now + saved.right, kUncovered);
  }
  CopyArea(savedPicture_, saved, picture_.Image(), area.left, area.top);
  CopyArea(savedCoverage_, saved, coverage_, area.left, area.top);
  picture_.Changed();
}

}  // namespace velto
