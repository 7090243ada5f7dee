/*
 * Implements the image's lifetime, logical size, palette and frame list. The image owns its frame
 * list and header. Changes to the size, the palette or the frames drop the cached composite and
 * signal Changed. Destruction stops the painters, detaches any still listed, then resets.
 */
#include "gif/GIFImage.h"

#include "gif/coding/GIFErrors.h"
#include "gif/color/FixedPalettes.h"
#include "gif/render/GIFPainter.h"
#include "platform/core/Exceptions.h"

namespace velto {

TGIFImage::TGIFImage()
    : frames_(std::make_unique<TGIFImageList>(this)), screenHeader_(std::make_unique<TGIFHeader>(this)) {
  Reset();
}

TGIFImage::~TGIFImage() {
  StopPainters();
  {
    // Painters cut off on the way have left the list already; whatever is still listed must not
    // come back to this image.
    TLockedList<TGIFPainter> painters(activePainters_);
    for (TGIFPainter* painter : painters.Items()) painter->ForgetImage();
  }
  // Reset runs StopPainters again and empties the frames and the global table.
  Reset();
}

void TGIFImage::SetWidth(int width) {
  // Every frame is checked before anything changes, so a raise leaves the width as it was; a frame
  // at Left 10 with Width 20 needs a width of at least 30.
  for (int i = 0; i < frames_->ItemCount(); ++i) {
    const TGIFSubImage& frame = *frames_->ItemAt(i);
    if (width < frame.Left() + frame.Width()) RaiseGIFError(gifmsg::kWidthTooSmall);
  }
  if (width == Width()) return;
  screenHeader_->ScreenRecord.LogicalWidth = static_cast<uint16_t>(width);
  ReleaseComposite();
  Changed();
}

void TGIFImage::SetHeight(int height) {
  for (int i = 0; i < frames_->ItemCount(); ++i) {
    const TGIFSubImage& frame = *frames_->ItemAt(i);
    if (height < frame.Top() + frame.Height()) RaiseGIFError(gifmsg::kHeightTooSmall);
  }
  if (height == Height()) return;
  screenHeader_->ScreenRecord.LogicalHeight = static_cast<uint16_t>(height);
  ReleaseComposite();
  Changed();
}

HPALETTE TGIFImage::Palette() const {
  // A frame without colours of its own asks the image back; a second entry means there are none.
  if (inPaletteQuery_) RaiseGIFError(gifmsg::kNoColorTable);
  // The guard clears the flag on every return and on a raise, so only a call nested inside a
  // running query raises.
  inPaletteQuery_ = true;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{inPaletteQuery_};

  // Order of preference: the composite's own palette, then the cache, a cube palette when
  // dithering, and the global table. Last comes frame 0's palette, which is not cached.
  if (compositeBitmap_)
    if (HPALETTE palette = compositeBitmap_->Palette()) return palette;
  if (paletteCache_) return paletteCache_;
  if (DitherWhenPainting())
    paletteCache_ = CreateCubePalette();
  else if (screenHeader_->GlobalColors().EntryCount() > 0)
    paletteCache_ = screenHeader_->GlobalColors().ToPaletteHandle();
  else
    return frames_->ItemCount() > 0 ? frames_->ItemAt(0)->FramePaletteHandle() : nullptr;
  return paletteCache_;
}

void TGIFImage::SetPalette(HPALETTE palette) {
  if (palette == paletteCache_) return;
  paletteCache_ = std::move(palette);
  // The composite is dropped only when its palette differs from the new one; without a composite
  // only the cache changes and nothing is signalled.
  if (compositeBitmap_ && compositeBitmap_->Palette() != paletteCache_) {
    ReleaseComposite();
    SetPaletteModified(true);
    Changed();
  }
}

void TGIFImage::ReportWarning(TPersistent* sender, uint8_t severity, const std::string& message) {
  if (WarningHandler) WarningHandler(sender, severity, message);
}

void TGIFImage::Reset() {
  StopPainters();
  ReleaseComposite();
  frames_->RemoveAll();
  screenHeader_->GlobalColors().Reset();
  screenHeader_->ScreenRecord.LogicalWidth = 0;
  screenHeader_->ScreenRecord.LogicalHeight = 0;
  // Repacking after the table is emptied keeps the screen flags in line with the empty table and
  // the removed frames.
  screenHeader_->PackFlags();
  // Null clears the cache; ReleaseComposite has already dropped the composite, so nothing is
  // signalled.
  SetPalette(nullptr);
}

int TGIFImage::AddFrame(std::unique_ptr<TGIFSubImage> frame) {
  // A frame built for another image is moved over to this one before it is listed.
  if (frame->ParentImage() != this) frame->SetParentImage(this);
  const int index = frames_->Append(std::move(frame));
  ReleaseComposite();
  Changed();
  return index;
}

int TGIFImage::AddFrame(const TPersistent& source) {
  // Only graphics are converted; any other persistent raises before a frame is made.
  if (!dynamic_cast<const TGraphic*>(&source)) RaiseGIFError(gifmsg::kUnsupportedOperation);
  auto frame = std::make_unique<TGIFSubImage>(this);
  frame->Assign(&source);
  return AddFrame(std::move(frame));
}

TColor TGIFImage::ScreenBackground() {
  return screenHeader_->GlobalColors().ColorAt(screenHeader_->ScreenRecord.BackgroundIndex);
}

bool TGIFImage::DitherWhenPainting() const {
  if (!(PaintFlags & paintDither)) return false;
  // Dithering needs paintDither; with paintDitherIfPaletted also set, it further needs
  // ScreenIsPaletted. paintDither alone dithers on any screen.
  return (PaintFlags & paintDitherIfPaletted) ? ScreenIsPaletted : true;
}

}  // namespace velto
