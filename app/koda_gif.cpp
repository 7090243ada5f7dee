// Unit koda, the workers that read or write GIF files.

#include <memory>

#include "app/koda.h"
#include "app/koda_support.h"
#include "gif/GIFImage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/jpeg/JPEGImage.h"

namespace velto {

using koda::NewBitmap;
using koda::StretchWithFilter;

// The GIF paints itself onto the bitmap (an animation through its painter, which puts its first
// frame there) and then takes the bitmap back as its only frame, reduced to the web palette.
void ResizeGifFast(const std::string& name, const WorkerSettings& settings) {
  TGIFImage gif;
  const int target = TargetSize(settings.sizeText);
  gif.LoadFromFile(name);
  const std::unique_ptr<TBitmap> bitmap = NewBitmap(ScaledSize(gif.Width(), gif.Height(), target));
  bitmap->Canvas().StretchDraw(bitmap->Canvas().ClipRect(), gif);
  gif.Assign(bitmap.get());
  gif.SaveToFile(OutputPath(settings.outputPrefix, name));
}

void ResizeGifQuality(const std::string& name, const WorkerSettings& settings) {
  TGIFImage gif;
  const int target = TargetSize(settings.sizeText);
  gif.LoadFromFile(name);
  const ScaledDimensions size = ScaledSize(gif.Width(), gif.Height(), target);
  const std::unique_ptr<TBitmap> source = NewBitmap({gif.Width(), gif.Height()});
  source->Canvas().StretchDraw(source->Canvas().ClipRect(), gif);
  const std::unique_ptr<TBitmap> resized = NewBitmap(size);
  StretchWithFilter(*source, *resized, koda::kLanczos3FilterIndex);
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

void JpgToGif(const std::string& name) {
  TJPEGImage jpeg;
  koda::LoadJpeg(jpeg, name);
  TBitmap bitmap;
  bitmap.Assign(&jpeg);
  TGIFImage gif;
  gif.Assign(&bitmap);
  gif.SaveToFile(name + ".gif");
}

void BmpToGif(const std::string& name) {
  TBitmap bitmap;
  bitmap.LoadFromFile(name);
  TGIFImage gif;
  gif.Assign(&bitmap);
  gif.SaveToFile(name + ".gif");
}

}  // namespace velto
