#pragma once
// Steps that several workers of unit koda share.

#include <memory>
#include <string>

#include "app/SizeRequest.h"
#include "app/workers/koda.h"
#include "app/messages.h"
#include "platform/bmp/Dib.h"
#include "platform/graphics/Types.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"
#include "platform/jpeg/JPEGImage.h"
#include "resample/resample.h"

namespace velto {

class TBitmap;
class TGIFImage;

namespace koda {

// "Lanczos3": the filter of every quality grade but the JPEG one, which the window chooses.
inline constexpr int kLanczos3FilterIndex = 5;

// A new bitmap of the given size, its format left at the default (Stretch sets its own).
std::unique_ptr<TBitmap> NewBitmap(const ScaledDimensions& size);

// ---- Sizes (koda_sizes.cpp)

// What a resize writes of the picture it resampled to geometry.scaled: the middle
// geometry.output of it where the size fills and crops, all of it otherwise. Every format's
// worker crops here.
Dib OutputPart(Dib resized, const SizeGeometry& geometry);
// The part of area (a rectangle of the output) cut from resized into part, of the output's size.
void CopyOutputPart(const Dib& resized, const SizeGeometry& geometry, Dib& part, const TRect& area);
void KeepOutputPart(TBitmap& resized, const SizeGeometry& geometry);

// Stretch with the FilterTable entry filterIndex; another index raises. source: a TBitmap, or a
// RowSource read a strip at a time.
template <class Source>
void StretchWithFilter(Source& source, TBitmap& target, int filterIndex) {
  if (filterIndex < 0 || filterIndex >= kFilterCount) throw Exception(Format(appmsg::kNoSuchFilter, filterIndex));
  const FilterEntry& filter = FilterTable[static_cast<size_t>(filterIndex)];
  Stretch(source, target, filter.Kernel, filter.Support);
}

// A JPEG's decoded rows as the resampler reads them, a strip at a time.
class JpegRows final : public RowSource {
 public:
  explicit JpegRows(TJPEGRowReader& reader) : reader_(reader) {}
  int Width() const override { return reader_.Width(); }
  int Height() const override { return reader_.Height(); }
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) override {
    reader_.ReadRows(rows, stride, count);
  }
  void SkipRows(int count) override { reader_.SkipRows(count); }

 private:
  TJPEGRowReader& reader_;
};

// A picture whole in memory (Bgr24 or Bgra32), as rows for the resampler.
class DibRows final : public RowSource {
 public:
  explicit DibRows(const Dib& dib) : dib_(dib) {}
  int Width() const override { return dib_.width; }
  int Height() const override { return dib_.height; }
  int Channels() const override { return dib_.format == DibFormat::Bgra32 ? 4 : 3; }
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) override;
  void SkipRows(int count) override { next_ += count; }

 private:
  const Dib& dib_;
  int next_ = 0;
};

// The picture source makes at size, by the grade's means: nearest neighbour, or Lanczos3.
Dib Resized(RowSource& source, const ScaledDimensions& size, Grade grade);
// The picture turned upright from an EXIF orientation.
Dib Turned(Dib picture, int orientation);

// Loads a JPEG file, upright and with its metadata unless SetHonourPhotoMetadata switched that off.
void LoadJpeg(TJPEGImage& jpeg, const std::string& name);

// The pixels, as the JPEG image's new picture, written at quality.
void SaveJpeg(TJPEGImage& jpeg, std::unique_ptr<TBitmap> pixels, int quality, const std::string& path);

// The same for a resize, as its output choices say: LoadJpeg with the metadata that outputs are to
// leave out marked, and SaveJpeg within the ceiling.
void LoadJpegFor(TJPEGImage& jpeg, const std::string& name, const OutputChoices& choices);
void SaveResizedJpeg(TJPEGImage& jpeg, std::unique_ptr<TBitmap> pixels, const WorkerSettings& settings,
                     const std::string& path);

// ---- GIF options (koda_gif.cpp, koda_animation.cpp)

// Sets the image's reduction settings to the octree palette and Floyd-Steinberg diffusion when
// the palette option asks for them; otherwise leaves the image's own (the cube, nearest colour).
void UseGifPalette(TGIFImage& gif, const GifOptions& options);

// The animation workers: every frame composed over the ones before it, resized by the grade's
// resampler (or turned by angle degrees, counter-clockwise) and written with its delay, disposal
// and transparency.
void ResizeGifAnimation(const std::string& name, const WorkerSettings& settings, Grade grade);
void TurnGifAnimation(const std::string& name, int angle, const std::string& path, const GifOptions& options);

// An animation resized into the other animated format, every frame whole with its delay and
// transparency, and the loop count: false, with nothing written, for a file of one frame.
bool ConvertGifAnimationToWebp(const std::string& name, const std::string& path, const WorkerSettings& settings,
                               Grade grade);
bool ConvertWebpAnimationToGif(const std::string& name, const std::string& path, const WorkerSettings& settings,
                               Grade grade);

}  // namespace koda
}  // namespace velto
