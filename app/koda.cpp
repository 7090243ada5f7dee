/*
 * Does the work of the batch commands on one picture file. Each resize worker reads the size text,
 * loads the picture and gets the output size from ScaledSize. The fast grade then draws it with
 * the canvas's own stretch, and the quality grade resamples it with a FilterTable kernel; the
 * result is written under OutputPath. The conversions write beside the source with an extension
 * added. The rotate, quality and grayscale workers decode and encode again. Every GIF path raises
 * kGifNotBuilt.
 */
#include "app/koda.h"

#include <cfenv>
#include <cmath>
#include <memory>

#include "app/messages.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FileTime.h"
#include "platform/core/StringUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/jpeg/JPEGImage.h"
#include "resample/resample.h"
#include "rotate/FlipReverseRotateLibrary.h"

namespace velto {

// ---- Keep date and time

int32_t ReadFileDate(const std::string& name) { return FileAge(name); }

void WriteFileDate(const std::string& name, int32_t value) { FileSetDate(name, value); }

// ---- Output naming and the scale rule

std::string OutputPath(const std::string& prefix, const std::string& name) {
  // The prefix goes before the last path part: prefix "s-" with "a/b.jpg" gives "a/s-b.jpg", and
  // with "b.jpg" gives "s-b.jpg".
  const auto slash = name.rfind('/');
  if (slash == std::string::npos) return prefix + name;
  return name.substr(0, slash + 1) + prefix + name.substr(slash + 1);
}

int TargetSize(const std::string& sizeText) {
  const int target = StrToInt(sizeText);
  // Zero or a negative size is refused, with the text as the user typed it.
  if (target <= 0) throw EConvertError(Format(appmsg::kSizeNotPositive, sizeText));
  return target;
}

namespace {

// Nearest integer, halves to the even one (the current rounding mode is round-to-nearest).
int RoundHalfEven(long double value) {
  const long double rounded = std::nearbyintl(value);
  // A side that rounds below 1 still gets one pixel (0.4 gives 1), and a huge value is capped at
  // the int range; 2.5 gives 2 and 3.5 gives 4.
  return rounded < 1 ? 1 : static_cast<int>(std::min<long double>(rounded, 2147483647.0L));
}

}  // namespace

ScaledDimensions ScaledSize(int width, int height, int target) {
  // A picture without pixels has nothing to scale.
  if (width <= 0 || height <= 0) throw Exception(appmsg::kSourceTooSmall);
  // The quotient at extended precision, stored as a double; the products at extended precision.
  const double factor = static_cast<double>(static_cast<long double>(target) / (height > width ? height : width));
  // The longer side becomes the target and the shorter keeps the ratio: 4000×3000 with target 800
  // gives a factor of 0.2 and a size of 800×600.
  return {RoundHalfEven(static_cast<long double>(width) * factor), RoundHalfEven(static_cast<long double>(height) * factor)};
}

// ---- Resize workers

namespace {

// The BMP quality grade always uses this filter, while the JPEG quality grade takes
// settings.filterIndex.
constexpr int kBmpFilterIndex = 5;  // "Lanczos3"

// A new bitmap of the given size, its format left at the default, as the fast grade wants it.
std::unique_ptr<TBitmap> NewBitmap(const ScaledDimensions& size) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetWidth(size.width);
  bitmap->SetHeight(size.height);
  return bitmap;
}

void StretchWithFilter(TBitmap& source, TBitmap& target, int filterIndex) {
  // An index outside the table raises before any pixel is touched.
  if (filterIndex < 0 || filterIndex >= kFilterCount) throw Exception(Format(appmsg::kNoSuchFilter, filterIndex));
  const FilterEntry& filter = FilterTable[static_cast<size_t>(filterIndex)];
  Stretch(source, target, filter.Kernel, filter.Support);
}

void SaveJpeg(TJPEGImage& jpeg, const TBitmap& pixels, int quality, const std::string& path) {
  // The given pixels replace the picture loaded earlier, so the same object can save the resized
  // result.
  jpeg.Assign(&pixels);
  jpeg.SetCompressionQuality(static_cast<TJPEGQualityRange>(quality));
  jpeg.SaveToFile(path);
}

[[noreturn]] void GifNotBuilt() { throw Exception(appmsg::kGifNotBuilt); }

}  // namespace

void ResizeJpgFast(const std::string& name, const WorkerSettings& settings) {
  const int target = TargetSize(settings.sizeText);
  TJPEGImage jpeg;
  jpeg.LoadFromFile(name);
  auto bitmap = NewBitmap(ScaledSize(jpeg.Width(), jpeg.Height(), target));
  // ClipRect spans the whole new bitmap, so the picture fills it exactly at the scaled size.
  bitmap->Canvas().StretchDraw(bitmap->Canvas().ClipRect(), jpeg);
  SaveJpeg(jpeg, *bitmap, settings.jpegQuality, OutputPath(settings.outputPrefix, name));
}

void ResizeJpgQuality(const std::string& name, const WorkerSettings& settings) {
  const int target = TargetSize(settings.sizeText);
  TJPEGImage jpeg;
  jpeg.LoadFromFile(name);
  const ScaledDimensions size = ScaledSize(jpeg.Width(), jpeg.Height(), target);
  // Drawing the picture onto a bitmap of its own size would copy the decoded pixels unchanged,
  // so the decoded bitmap itself is the source: one whole picture less in memory.
  TBitmap& source = jpeg.Bitmap();
  TBitmap resized;
  resized.SetWidth(size.width);
  resized.SetHeight(size.height);
  // The filter index comes from the settings, so a bad choice in the window raises here, after
  // decoding.
  StretchWithFilter(source, resized, settings.filterIndex);
  SaveJpeg(jpeg, resized, settings.jpegQuality, OutputPath(settings.outputPrefix, name));
}

void ResizeBmpFast(const std::string& name, const WorkerSettings& settings) {
  const int target = TargetSize(settings.sizeText);
  TBitmap loaded;
  loaded.LoadFromFile(name);
  auto bitmap = NewBitmap(ScaledSize(loaded.Width(), loaded.Height(), target));
  bitmap->Canvas().StretchDraw(bitmap->Canvas().ClipRect(), loaded);
  bitmap->SaveToFile(OutputPath(settings.outputPrefix, name));
}

void ResizeBmpQuality(const std::string& name, const WorkerSettings& settings) {
  const int target = TargetSize(settings.sizeText);
  TBitmap loaded;
  loaded.LoadFromFile(name);
  const ScaledDimensions size = ScaledSize(loaded.Width(), loaded.Height(), target);
  TBitmap resized;
  resized.SetWidth(size.width);
  resized.SetHeight(size.height);
  StretchWithFilter(loaded, resized, kBmpFilterIndex);
  resized.SaveToFile(OutputPath(settings.outputPrefix, name));
}

void ResizeGifFast(const std::string&, const WorkerSettings& settings) {
  // The size is checked first, so a bad size is reported rather than the missing GIF support.
  TargetSize(settings.sizeText);
  GifNotBuilt();
}

// The quality grade has nothing of its own and takes the fast grade's path.
void ResizeGifQuality(const std::string& name, const WorkerSettings& settings) { ResizeGifFast(name, settings); }

// ---- Conversions

void GifToJpg(const std::string&) { GifNotBuilt(); }
void JpgToGif(const std::string&) { GifNotBuilt(); }
void BmpToGif(const std::string&) { GifNotBuilt(); }

void BmpToJpg(const std::string& name) {
  TBitmap bitmap;
  bitmap.LoadFromFile(name);
  TJPEGImage jpeg;
  jpeg.Assign(&bitmap);
  // The output keeps the whole source name and adds ".jpg" ("a.bmp" gives "a.bmp.jpg"), with no
  // prefix.
  jpeg.SaveToFile(name + ".jpg");
}

// ---- Rotate, JPEG quality, grayscale

void RotateImageFile(const std::string& name, int turn, int jpegQuality, const std::string& outputPrefix) {
  // The extension is compared in upper case, so ".jpg" and ".JPG" match alike.
  const std::string ext = UpperCaseAscii(ExtractFileExt(name));
  const bool isJpeg = ext == ".JPG" || ext == ".JPE" || ext == ".JPEG";
  if (ext == ".GIF") GifNotBuilt();
  // Any file that is not JPEG, BMP or GIF is passed over without output.
  if (!isJpeg && ext != ".BMP") return;

  TBitmap bitmap;
  if (isJpeg) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(name);
    bitmap.Assign(&jpeg);
  } else {
    bitmap.LoadFromFile(name);
  }
  bitmap.SetPixelFormat(pf24bit);
  // Positive angles turn counter-clockwise.
  static constexpr int kAngles[] = {270, 90, 180};
  // Turn 0, 1 and 2 choose 270, 90 and 180 degrees. Any other turn gives 0, so the picture is
  // saved again under the prefix without turning.
  const std::unique_ptr<TBitmap> turned = RotateBitmap(turn >= 0 && turn <= 2 ? kAngles[turn] : 0, bitmap);
  const std::string path = OutputPath(outputPrefix, name);
  if (isJpeg) {
    TJPEGImage jpeg;
    // A fresh JPEG object encodes the turned pixels at the requested quality.
    SaveJpeg(jpeg, *turned, jpegQuality, path);
  } else {
    turned->SaveToFile(path);
  }
}

void ChangeJpegQuality(const std::string& name, int quality, const std::string& outputPrefix) {
  TJPEGImage jpeg;
  jpeg.LoadFromFile(name);
  // Decoding first lets Compress encode the pixels again at the new quality instead of reusing the
  // stored data.
  jpeg.DIBNeeded();
  jpeg.SetCompressionQuality(static_cast<TJPEGQualityRange>(quality));
  jpeg.Compress();
  jpeg.SaveToFile(OutputPath(outputPrefix, name));
}

void MakeGrayscaleJpeg(const std::string& name, int quality) {
  TJPEGImage jpeg;
  jpeg.LoadFromFile(name);
  jpeg.SetGrayscale(true);
  jpeg.DIBNeeded();
  jpeg.SetCompressionQuality(static_cast<TJPEGQualityRange>(quality));
  jpeg.Compress();
  // Grayscale output always takes the "bw-" prefix, whatever prefix the settings hold.
  jpeg.SaveToFile(OutputPath("bw-", name));
}

}  // namespace velto
