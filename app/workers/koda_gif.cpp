// Unit koda, the workers that read or write GIF files.

#include <memory>

#include "app/workers/koda.h"
#include "app/workers/koda_support.h"
#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"
#include "gif/render/LookupPainting.h"
#include "platform/core/Memory.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/StretchBlt.h"
#include "platform/jpeg/JPEGImage.h"

namespace velto {

using koda::NewBitmap;
using koda::StretchWithFilter;

namespace koda {

void UseGifPalette(TGIFImage& gif, const GifOptions& options) {
  if (!options.adaptivePalette) return;
  gif.ReductionMethod = rdOctree;
  gif.PaletteBits = 8;
  gif.DiffusionKind = dkFloydSteinberg;
}

}  // namespace koda

using koda::UseGifPalette;

// The GIF paints itself onto the bitmap (an animation through its painter, which puts its first
// frame there) and then takes the bitmap back as its only frame, reduced to the web palette (or,
// with the palette option, to its own).
void ResizeGifFast(const std::string& name, const WorkerSettings& settings) {
  if (settings.gif.keepAnimation) return koda::ResizeGifAnimation(name, settings, Grade::Fast);
  TGIFImage gif;
  const SizeRequest size = ParseSize(settings.sizeText);
  gif.LoadFromFile(name);
  const SizeGeometry geometry = GeometryOf(size, gif.Width(), gif.Height());
  const std::unique_ptr<TBitmap> bitmap = NewBitmap(geometry.scaled);
  // Where painting is a colour lookup, the picked pixels are looked up directly instead of
  // drawn from a painted copy of the whole picture.
  if (TGIFSubImage* frame = FramePaintedByLookup(gif)) {
    PaintedGifRows rows(*frame);
    StretchNearest(rows, bitmap->Image());
  } else {
    bitmap->Canvas().StretchDraw(bitmap->Canvas().ClipRect(), gif);
  }
  koda::KeepOutputPart(*bitmap, geometry);
  UseGifPalette(gif, settings.gif);
  gif.Assign(bitmap.get());
  gif.SaveToFile(OutputPath(settings.outputPrefix, name));
}

void ResizeGifQuality(const std::string& name, const WorkerSettings& settings) {
  if (settings.gif.keepAnimation) return koda::ResizeGifAnimation(name, settings, Grade::Quality);
  TGIFImage gif;
  const SizeRequest size = ParseSize(settings.sizeText);
  gif.LoadFromFile(name);
  const SizeGeometry geometry = GeometryOf(size, gif.Width(), gif.Height());
  const std::unique_ptr<TBitmap> resized = NewBitmap(geometry.scaled);
  // Where painting is a colour lookup, the resampler reads the looked-up rows directly instead
  // of a painted copy of the whole picture.
  if (TGIFSubImage* frame = FramePaintedByLookup(gif)) {
    PaintedGifRows rows(*frame);
    StretchWithFilter(rows, *resized, koda::kLanczos3FilterIndex);
  } else {
    CheckPicturePixels(gif.Width(), gif.Height(), 3);  // the screen may declare far more than its frames hold
    const std::unique_ptr<TBitmap> source = NewBitmap({gif.Width(), gif.Height()});
    source->Canvas().StretchDraw(source->Canvas().ClipRect(), gif);
    StretchWithFilter(*source, *resized, koda::kLanczos3FilterIndex);
  }
  koda::KeepOutputPart(*resized, geometry);
  UseGifPalette(gif, settings.gif);
  gif.Assign(resized.get());
  gif.SaveToFile(OutputPath(settings.outputPrefix, name));
}

// ---- Conversions

void GifToJpg(const std::string& name) {
  TGIFImage gif;
  gif.LoadFromFile(name);
  TBitmap bitmap;
  bitmap.Assign(&gif);
  TJPEGImage jpeg;
  jpeg.Assign(&bitmap);
  jpeg.SaveToFile(name + ".jpg");
}

void JpgToGif(const std::string& name, const GifOptions& options) {
  TJPEGImage jpeg;
  koda::LoadJpeg(jpeg, name);
  TBitmap bitmap;
  bitmap.Assign(&jpeg);
  TGIFImage gif;
  UseGifPalette(gif, options);
  gif.Assign(&bitmap);
  gif.SaveToFile(name + ".gif");
}

void BmpToGif(const std::string& name, const GifOptions& options) {
  TBitmap bitmap;
  bitmap.LoadFromFile(name);
  TGIFImage gif;
  UseGifPalette(gif, options);
  gif.Assign(&bitmap);
  gif.SaveToFile(name + ".gif");
}

}  // namespace velto
