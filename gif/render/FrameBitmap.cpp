// The frame's cached bitmap and mask, built on demand.

#include <exception>

#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"
#include "gif/coding/GIFErrors.h"
#include "gif/render/FrameBuilders.h"

namespace velto {

TBitmap* TGIFSubImage::FrameBitmap() {
  if (frameBitmap_ || IsEmpty()) return frameBitmap_.get();
  TGIFImage* image = ParentImage();
  if (image) image->Progress(this, TProgressStage::psStarting, 0, false, TRect{}, gifmsg::kPainting);

  std::exception_ptr failure;
  try {
    const bool maskWanted = maskPending_ && hasTransparency_;
    maskPending_ = false;
    TFrameRendering rendering = image && image->DitherWhenPainting() ? BuildDitheredFrameBitmap(*this, maskWanted)
                                                                     : BuildPlainFrameBitmap(*this, maskWanted);
    if (maskWanted) frameMask_ = std::move(rendering.Mask);
    frameBitmap_ = std::move(rendering.Bitmap);
  } catch (...) {
    failure = std::current_exception();
  }

  if (image) {
    image->Progress(this, TProgressStage::psEnding, failure ? 0 : 100, image->PaletteModified(), TRect{},
                    gifmsg::kPainting);
    if (image->PaletteModified()) image->Changed();
  }
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const EAbort&) {
      // Someone cancelled the build on purpose: the frame stays without a bitmap.
    }
  }
  return frameBitmap_.get();
}

void TGIFSubImage::ReleaseMask() {
  frameMask_.reset();
  maskPending_ = true;
}

bool TGIFSubImage::MaskAvailable() {
  if (maskPending_ && hasTransparency_) {
    ReleaseFrameBitmap();
    FrameBitmap();
  }
  return frameMask_ != nullptr;
}

void TGIFSubImage::AssignTo(TPersistent& dest) const {
  auto* bitmap = dynamic_cast<TBitmap*>(&dest);
  if (!bitmap) return TGIFItem::AssignTo(dest);
  // The frame bitmap is a cache: building it changes nothing the caller can see of the frame.
  bitmap->Assign(const_cast<TGIFSubImage*>(this)->FrameBitmap());
}

}  // namespace velto
