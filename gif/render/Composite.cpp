// The composite picture of the whole image, and copying it out.

#include "gif/GIFImage.h"
#include "gif/render/GIFPainter.h"
#include "gif/render/Tiles.h"
#include "platform/core/Memory.h"

namespace velto {

namespace {

// Every change of the composite is a change of the image. The screen may declare far more than
// its frames hold: the composite is as large as any picture read may be, no larger.
std::unique_ptr<TBitmap> NewComposite(TGIFImage& image) {
  CheckPicturePixels(image.Width(), image.Height(), 3);
  auto composite = std::make_unique<TBitmap>();
  composite->OnChange = [&image](TPersistent*) { image.Changed(); };
  return composite;
}

}  // namespace

TBitmap* TGIFImage::PrepareComposite() {
  if (compositeBitmap_) return compositeBitmap_.get();
  std::unique_ptr<TBitmap> composite = NewComposite(*this);
  composite->SetPalette(CopyPalette(Palette()));
  composite->SetHeight(Height());
  composite->SetWidth(Width());
  compositeBitmap_ = std::move(composite);
  return compositeBitmap_.get();
}

TBitmap* TGIFImage::ObtainComposite() {
  if (Empty()) return nullptr;
  if (compositeBitmap_) return compositeBitmap_.get();
  std::unique_ptr<TBitmap> composite = NewComposite(*this);
  TGIFSubImage& first = *frames_->ItemAt(0);
  if (first.Width() == Width() && first.Height() == Height()) {
    composite->Assign(first.FrameBitmap());
  } else {
    composite->SetPalette(CopyPalette(Palette()));
    composite->SetHeight(Height());
    composite->SetWidth(Width());
    first.PaintTo(composite->Canvas(), Rect(0, 0, Width(), Height()), false, false);
  }
  compositeBitmap_ = std::move(composite);
  return compositeBitmap_.get();
}

void TGIFImage::ReleaseComposite() {
  // The foreground painter may be drawing on the composite; once told to stop it never touches
  // its target again.
  if (foregroundPainter_) foregroundPainter_->Stop();
  compositeBitmap_.reset();
}

void TGIFImage::AssignTo(TPersistent& dest) const {
  auto* bitmap = dynamic_cast<TBitmap*>(&dest);
  if (!bitmap) return TGraphic::AssignTo(dest);
  // The composite is a cache: obtaining it changes nothing the caller can see of the image.
  bitmap->Assign(const_cast<TGIFImage*>(this)->ObtainComposite());
}

void TGIFImage::TileOrStretch(TCanvas& canvas, const TRect& rect, TBitmap& bitmap) {
  if (!(PaintFlags & paintTiled)) return canvas.StretchDraw(rect, bitmap);
  ForEachTile({rect.left, rect.top}, Width(), Height(), Width(), Height(), rect,
              [&](const TRect& tile) { canvas.StretchDraw(tile, bitmap); });
}

}  // namespace velto
