/*
 * Holds one frame's state: its placement, pixel indices, local colours, extensions, and cached
 * bitmap, mask and palette. SetPlacement reallocates the pixels on a size change and grows the
 * parent image's screen to hold the frame. Row and pixel access check coordinates and allocate the
 * buffer on demand. Destruction first takes the frame out of its image's frame list, then removes
 * the extensions while the frame is still whole.
 */
#include "gif/GIFSubImage.h"

#include "gif/GIFControlExtension.h"
#include "gif/GIFImage.h"
#include "gif/coding/GIFErrors.h"
#include "gif/color/FixedPalettes.h"
#include "platform/core/Memory.h"

namespace velto {

namespace {

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// Under the fuzzer a few megapixels reach every path; larger declared sizes would only measure
// the machine's memory.
constexpr uint64_t kMaxFramePixels = uint64_t(1) << 20;
#endif

}  // namespace

TGIFSubImage::TGIFSubImage(TGIFImage* image)
    : TGIFItem(image), localColors_(*this), extensionBlocks_(image) {}

TGIFSubImage::~TGIFSubImage() {
  // Releases the entry rather than freeing it, so the list's unique_ptr does not delete a frame
  // that is already being destroyed.
  if (parentImage_) LeaveList(parentImage_->Frames(), this);
  // While the frame is whole: the graphic control extensions update it as they go.
  extensionBlocks_.RemoveAll();
}

void TGIFSubImage::SetParentImage(TGIFImage* image) {
  parentImage_ = image;
  extensionBlocks_.SetParentImage(image);
}

void TGIFSubImage::Reset() {
  // controlBlock_ points at one of these extensions, so it is cleared further down along with
  // them.
  extensionBlocks_.RemoveAll();
  localColors_.Reset();
  ReleasePixels();
  // Both setters go through SetPlacement, which drops the pixels when the size changes and may
  // still grow the parent image to left + 0.
  SetHeight(0);
  SetWidth(0);
  hasTransparency_ = false;
  controlBlock_ = nullptr;
  ReleaseFrameBitmap();
  ReleaseMask();
}

bool TGIFSubImage::IsEmpty() const { return pixelBuffer_.empty() || Width() == 0 || Height() == 0; }

void TGIFSubImage::SetPlacement(int left, int top, int width, int height) {
  const bool sizeChanged = width != Width() || height != Height();
  Placement.Left = static_cast<uint16_t>(left);
  Placement.Top = static_cast<uint16_t>(top);
  Placement.Width = static_cast<uint16_t>(width);
  Placement.Height = static_cast<uint16_t>(height);
  // The old pixels are discarded, not resampled: a new size gives a fresh buffer of Width x
  // Height.
  if (sizeChanged) {
    ReleaseFrameBitmap();
    ReleaseMask();
    ReleasePixels();
    AllocatePixels();
  }
  TGIFImage* image = parentImage_;
  if (!image) return;
  bool warned = false;
  // Warns only when the screen already has a size, so the first frame of an empty image sets it
  // silently; a screen 100 wide with a 40-wide frame at 80 warns and widens to 120.
  if (image->Width() < left + width) {
    if (image->Width() >= 1) {
      ReportWarning(kGIFWarningSeverity, gifmsg::kWidthTooSmall);
      warned = true;
    }
    image->SetWidth(left + width);
  }
  if (image->Height() < top + height) {
    if (image->Height() >= 1) {
      ReportWarning(kGIFWarningSeverity, gifmsg::kHeightTooSmall);
      warned = true;
    }
    image->SetHeight(top + height);
  }
  if (warned) ReportWarning(kGIFWarningSeverity, gifmsg::kFrameOutsideScreen);
}

void TGIFSubImage::AllocatePixels() {
  ReleasePixels();
  // A 64-bit product, because 65535 x 65535 does not fit in 32 bits.
  const uint64_t count = uint64_t(Width()) * Height();
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  if (count > kMaxFramePixels) ThrowOutOfMemory(count);
#endif
  // A frame of zero area keeps an empty buffer.
  if (count > 0) pixelBuffer_ = AllocateVector<uint8_t>(count);
}

void TGIFSubImage::ReleasePixels() {
  pixelBuffer_.clear();
  pixelBuffer_.shrink_to_fit();
}

void TGIFSubImage::EnsurePixels() {
  if (pixelBuffer_.empty()) AllocatePixels();
  // A buffer still empty after allocation means the frame has zero area.
  if (pixelBuffer_.empty()) RaiseGIFError(gifmsg::kImageEmpty);
}

uint8_t* TGIFSubImage::RowPointer(int y) {
  if (y < 0 || y >= Height()) RaiseGIFError(gifmsg::kInvalidPixelCoordinate);
  EnsurePixels();
  // Row y starts y x Width bytes in; the 64-bit offset keeps that product from overflowing.
  return pixelBuffer_.data() + int64_t(y) * Width();
}

uint8_t TGIFSubImage::PixelAt(int x, int y) {
  if (x < 0 || x >= Width()) RaiseGIFError(gifmsg::kInvalidPixelCoordinate);
  return RowPointer(y)[x];
}

TGIFColorMap& TGIFSubImage::ActiveColors() {
  if (localColors_.EntryCount() > 0) return localColors_;
  if (parentImage_ && parentImage_->GlobalColors().EntryCount() > 0) return parentImage_->GlobalColors();
  return localColors_;
}

HPALETTE TGIFSubImage::FramePaletteHandle() {
  // The bitmap's own palette wins over the cache. Dithering caches a fixed cube palette, otherwise
  // the local table is cached. With neither, the image's palette is returned uncached.
  if (frameBitmap_)
    if (HPALETTE palette = frameBitmap_->Palette()) return palette;
  if (paletteCache_) return paletteCache_;
  if (parentImage_ && parentImage_->DitherWhenPainting())
    paletteCache_ = CreateCubePalette();
  else if (localColors_.EntryCount() > 0)
    paletteCache_ = localColors_.ToPaletteHandle();
  else
    return parentImage_ ? parentImage_->Palette() : nullptr;
  return paletteCache_;
}

void TGIFSubImage::SetFramePalette(HPALETTE palette) {
  // A new palette drops a cached bitmap whose palette differs, then marks the image's palette
  // modified and the image changed.
  if (palette == paletteCache_) return;
  paletteCache_ = std::move(palette);
  if (frameBitmap_ && frameBitmap_->Palette() != paletteCache_) {
    ReleaseFrameBitmap();
    if (parentImage_) {
      parentImage_->SetPaletteModified(true);
      parentImage_->Changed();
    }
  }
}

void TGIFSubImage::NewFrameBitmap() { frameBitmap_ = std::make_unique<TBitmap>(); }

}  // namespace velto
