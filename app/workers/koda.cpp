#include "app/workers/koda.h"

#include <atomic>
#include <cfenv>
#include <cmath>
#include <memory>

#include "app/workers/OutputWriting.h"
#include "app/workers/koda_support.h"
#include "app/messages.h"
#include "gif/GIFImage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FileTime.h"
#include "platform/core/StringUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/StretchBlt.h"
#include "platform/jpeg/JPEGImage.h"
#include "resample/resample.h"
#include "rotate/FlipReverseRotateLibrary.h"

namespace velto {

// ---- Keep date and time

int32_t ReadFileDate(const std::string& name) { return FileAge(name); }

void WriteFileDate(const std::string& name, int32_t value) { FileSetDate(name, value); }

// ---- Output naming and the scale rule

std::string OutputPath(const std::string& prefix, const std::string& name) {
  const auto slash = name.rfind('/');
  if (slash == std::string::npos) return prefix + name;
  return name.substr(0, slash + 1) + prefix + name.substr(slash + 1);
}

namespace {

// Nearest integer, halves to the even one (the current rounding mode is round-to-nearest).
int RoundHalfEven(long double value) {
  const long double rounded = std::nearbyintl(value);
  return rounded < 1 ? 1 : static_cast<int>(std::min<long double>(rounded, 2147483647.0L));
}

}  // namespace

double ScaleFactor(long double to, long double from) { return static_cast<double>(to / from); }

int ScaledSide(int side, double factor) { return RoundHalfEven(static_cast<long double>(side) * factor); }

ScaledDimensions ScaledSize(int width, int height, int target) {
  // A picture without pixels has nothing to scale.
  if (width <= 0 || height <= 0) throw Exception(appmsg::kSourceTooSmall);
  const double factor = ScaleFactor(target, height > width ? height : width);
  return {ScaledSide(width, factor), ScaledSide(height, factor)};
}

// ---- Resize workers

namespace {

std::atomic<bool> honourPhotoMetadata{true};

}  // namespace

void SetHonourPhotoMetadata(bool on) { honourPhotoMetadata = on; }

namespace koda {

bool HonoursPhotoMetadata() { return honourPhotoMetadata; }

void LoadJpeg(TJPEGImage& jpeg, const std::string& name) {
  jpeg.SetUseMetadata(honourPhotoMetadata);
  jpeg.LoadFromFile(name);
}

std::unique_ptr<TBitmap> NewBitmap(const ScaledDimensions& size) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetWidth(size.width);
  bitmap->SetHeight(size.height);
  return bitmap;
}

void SaveJpeg(TJPEGImage& jpeg, std::unique_ptr<TBitmap> pixels, int quality, const std::string& path) {
  jpeg.TakeBitmap(std::move(pixels));
  jpeg.SetCompressionQuality(static_cast<TJPEGQualityRange>(quality));
  jpeg.SaveToFile(path);
}

// A resize's JPEG: its source's metadata less what the choices strip, within their ceiling.
void LoadJpegFor(TJPEGImage& jpeg, const std::string& name, const OutputChoices& choices) {
  LoadJpeg(jpeg, name);
  if (choices.strip == MetadataStrip::None) return;
  JpegMetadata metadata = jpeg.Metadata();
  metadata.Strip(choices.strip);
  jpeg.SetMetadata(std::move(metadata));
}

void SaveResizedJpeg(TJPEGImage& jpeg, std::unique_ptr<TBitmap> pixels, const WorkerSettings& settings,
                     const std::string& path) {
  if (settings.output.maxBytes == 0) return SaveJpeg(jpeg, std::move(pixels), settings.jpegQuality, path);
  jpeg.TakeBitmap(std::move(pixels));
  SaveOutput(path, settings.jpegQuality, true, settings.output, [&](int quality, TStream& out) {
    jpeg.SetCompressionQuality(static_cast<TJPEGQualityRange>(quality));
    jpeg.Compress();
    jpeg.SaveToStream(out);
  });
}

}  // namespace koda

using koda::LoadJpeg;
using koda::NewBitmap;
using koda::SaveJpeg;
using koda::StretchWithFilter;

void ResizeJpgFast(const std::string& name, const WorkerSettings& settings) {
  const SizeRequest size = ParseSize(settings.sizeText);
  TJPEGImage jpeg;
  koda::LoadJpegFor(jpeg, name, settings.output);
  const SizeGeometry geometry = GeometryOf(size, jpeg.Width(), jpeg.Height());
  auto bitmap = NewBitmap(geometry.scaled);
  // Drawing takes only the rows under the target rows' centres: the picture is decoded a strip at
  // a time, those rows kept and the rest passed over, and it never exists whole. The data after
  // the last row kept is still read, so that the file fails as the whole decode would fail it.
  // A picture whose rows cannot be had that way is decoded whole and drawn.
  if (const std::unique_ptr<TJPEGRowReader> reader = jpeg.RowReader()) {
    koda::JpegRows rows(*reader);
    StretchNearest(rows, bitmap->Image());
    reader->ReadToEnd();
  } else {
    bitmap->Canvas().StretchDraw(bitmap->Canvas().ClipRect(), jpeg);
  }
  koda::KeepOutputPart(*bitmap, geometry);
  koda::SaveResizedJpeg(jpeg, std::move(bitmap), settings, OutputPath(settings.outputPrefix, name));
}

void ResizeJpgQuality(const std::string& name, const WorkerSettings& settings) {
  const SizeRequest size = ParseSize(settings.sizeText);
  TJPEGImage jpeg;
  koda::LoadJpegFor(jpeg, name, settings.output);
  const SizeGeometry geometry = GeometryOf(size, jpeg.Width(), jpeg.Height());
  std::unique_ptr<TBitmap> resized = NewBitmap(geometry.scaled);
  // Drawing the picture onto a bitmap of its own size would copy the decoded pixels unchanged,
  // and the resampler's first pass reads each source row once: so the picture is decoded a strip
  // at a time straight into that pass and never exists whole. A picture whose rows cannot be had
  // that way is decoded whole, and its decoded bitmap itself is the source.
  if (const std::unique_ptr<TJPEGRowReader> reader = jpeg.RowReader()) {
    koda::JpegRows rows(*reader);
    StretchWithFilter(rows, *resized, settings.filterIndex);
    reader->ReadToEnd();
  } else {
    StretchWithFilter(jpeg.Bitmap(), *resized, settings.filterIndex);
  }
  koda::KeepOutputPart(*resized, geometry);
  koda::SaveResizedJpeg(jpeg, std::move(resized), settings, OutputPath(settings.outputPrefix, name));
}

// ---- Conversions

void BmpToJpg(const std::string& name) {
  TBitmap bitmap;
  bitmap.LoadFromFile(name);
  TJPEGImage jpeg;
  jpeg.Assign(&bitmap);
  jpeg.SaveToFile(name + ".jpg");
}

// ---- Rotate, JPEG quality, grayscale

namespace {

bool IsJpegName(const std::string& ext) { return ext == ".JPG" || ext == ".JPE" || ext == ".JPEG"; }

}  // namespace

bool TurnsFile(const std::string& name) {
  const std::string ext = UpperCaseAscii(ExtractFileExt(name));
  return IsJpegName(ext) || ext == ".GIF" || ext == ".BMP";
}

void RotateImageFile(const std::string& name, int turn, int jpegQuality, const std::string& outputPrefix,
                     const GifOptions& gifOptions) {
  if (!TurnsFile(name)) return;
  const std::string ext = UpperCaseAscii(ExtractFileExt(name));
  const bool isJpeg = IsJpegName(ext);
  const bool isGif = ext == ".GIF";
  // Positive angles turn counter-clockwise.
  static constexpr int kAngles[] = {270, 90, 180};
  const int angle = turn >= 0 && turn <= 2 ? kAngles[turn] : 0;
  if (isGif && gifOptions.keepAnimation)
    return koda::TurnGifAnimation(name, angle, OutputPath(outputPrefix, name), gifOptions);

  TBitmap bitmap;
  JpegMetadata metadata;  // the source's, for the turned JPEG
  if (isJpeg) {
    TJPEGImage jpeg;
    LoadJpeg(jpeg, name);
    bitmap.Assign(&jpeg);
    metadata = jpeg.Metadata();
  } else if (isGif) {
    TGIFImage gif;
    gif.LoadFromFile(name);
    bitmap.Assign(&gif);
  } else {
    bitmap.LoadFromFile(name);
  }
  bitmap.SetPixelFormat(pf24bit);
  std::unique_ptr<TBitmap> turned = RotateBitmap(angle, bitmap);
  const std::string path = OutputPath(outputPrefix, name);
  if (isJpeg) {
    TJPEGImage jpeg;
    jpeg.SetUseMetadata(honourPhotoMetadata);
    jpeg.SetMetadata(std::move(metadata));
    SaveJpeg(jpeg, std::move(turned), jpegQuality, path);
  } else if (isGif) {
    TGIFImage gif;
    koda::UseGifPalette(gif, gifOptions);
    gif.Assign(turned.get());
    gif.SaveToFile(path);
  } else {
    turned->SaveToFile(path);
  }
}

void ChangeJpegQuality(const std::string& name, int quality, const std::string& outputPrefix) {
  TJPEGImage jpeg;
  LoadJpeg(jpeg, name);
  jpeg.DIBNeeded();
  jpeg.SetCompressionQuality(static_cast<TJPEGQualityRange>(quality));
  jpeg.Compress();
  jpeg.SaveToFile(OutputPath(outputPrefix, name));
}

void MakeGrayscaleJpeg(const std::string& name, int quality) {
  TJPEGImage jpeg;
  LoadJpeg(jpeg, name);
  jpeg.SetGrayscale(true);
  jpeg.DIBNeeded();
  jpeg.SetCompressionQuality(static_cast<TJPEGQualityRange>(quality));
  jpeg.Compress();
  jpeg.SaveToFile(OutputPath(kGrayscalePrefix, name));
}

}  // namespace velto
