// Unit koda, the resize into another format: the source read through its row of the table of
// formats, resized and turned upright as its own worker would, and written through the target's.

#include "app/workers/koda_convert.h"

#include <memory>
#include <string>
#include <string_view>

#include "app/formats/PictureCodec.h"
#include "app/formats/PictureFormats.h"
#include "app/SizeRequest.h"
#include "app/workers/BmpRows.h"
#include "app/workers/OutputWriting.h"
#include "app/workers/koda.h"
#include "app/workers/koda_support.h"
#include "gif/GIFImage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PixelConvert.h"
#include "platform/jpeg/JPEGImage.h"
#include "platform/jpeg/Orientation.h"

namespace velto {

namespace {

// Converts a picture from one format to another: each source format opens its file as a
// SourcePicture whose rows feed the resampler, and ConvertPicture resizes them as stored, turns
// the result upright, crops it, then hands it to the target's writer through SaveOutput. A
// source's Finish is called only after its rows are consumed, so metadata and end-of-file checks
// come after the pixels. CodecPicture wraps a table codec's reader, taking orientation and pixel
// kind from its info; orientation stays 1 unless photo metadata is honoured.
class CodecPicture final : public SourcePicture {
 public:
  CodecPicture(const PictureCodec& codec, const std::string& path) : reader_(codec.open(path)) {}
  RowSource& Rows() override { return *reader_; }
  int Orientation() const override { return koda::HonoursPhotoMetadata() ? reader_->Info().orientation : 1; }
  PixelKind Kind() const override { return reader_->Info().kind; }
  PictureMetadata Finish() override { return reader_->Finish(); }

 private:
  std::unique_ptr<PictureReader> reader_;
};

// A JPEG decodes upright already when photos are honoured; where its rows cannot be had a strip
// at a time, it is decoded whole.
class JpegPicture final : public SourcePicture {
 public:
  explicit JpegPicture(const std::string& path) {
    koda::LoadJpeg(jpeg_, path);
    reader_ = jpeg_.RowReader();
    if (reader_) {
      rows_ = std::make_unique<koda::JpegRows>(*reader_);
    } else {
      // No row reader means the whole decoded bitmap is converted to Bgr24 once and its rows are
      // served from memory.
      whole_ = ConvertDib(jpeg_.Bitmap().Image(), DibFormat::Bgr24);
      rows_ = std::make_unique<koda::DibRows>(whole_);
    }
  }
  RowSource& Rows() override { return *rows_; }
  PictureMetadata Finish() override {
    // Reads the rest of the stream before the metadata is taken, so that a broken end fails the
    // conversion.
    if (reader_) reader_->ReadToEnd();
    return jpeg_.Metadata().Picture();
  }

 private:
  TJPEGImage jpeg_;
  std::unique_ptr<TJPEGRowReader> reader_;
  // Declared before rows_, so the DibRows that reads it is destroyed first.
  Dib whole_;
  std::unique_ptr<RowSource> rows_;
};

class BmpPicture final : public SourcePicture {
 public:
  explicit BmpPicture(const std::string& path) : rows_(path) {}
  RowSource& Rows() override { return rows_; }
  // A BMP carries no metadata, so the output's metadata stays empty.
  PictureMetadata Finish() override { return {}; }

 private:
  BmpRows rows_;
};

class GifPicture final : public SourcePicture {
 public:
  explicit GifPicture(const std::string& path) {
    TGIFImage gif;
    gif.LoadFromFile(path);
    TBitmap bitmap;
    bitmap.Assign(&gif);
    // Only this converted picture is kept; the GIF and the bitmap it was painted onto go out of
    // scope here.
    picture_ = ConvertDib(bitmap.Image(), DibFormat::Bgr24);
  }
  RowSource& Rows() override { return rows_; }
  PictureMetadata Finish() override { return {}; }

 private:
  Dib picture_;
  // Declared after picture_, so picture_ exists when rows_ is built over it.
  koda::DibRows rows_{picture_};
};

// The picture as a 24-bit bitmap, alpha over white.
std::unique_ptr<TBitmap> OpaqueBitmap(const Dib& pixels) {
  auto bitmap = std::make_unique<TBitmap>();
  // Any other format, alpha or not, is just converted to Bgr24.
  bitmap->Image() = pixels.format == DibFormat::Bgra32 ? OverWhite(pixels) : ConvertDib(pixels, DibFormat::Bgr24);
  return bitmap;
}

// The conversions that keep an animation, between formats that both hold one.
struct AnimatedConversion {
  std::string_view from, to;  // the formats' names in the table
  // Returns whether it wrote the animation; false lets ConvertPicture fall back to a still
  // conversion.
  bool (*convert)(const std::string& name, const std::string& path, const WorkerSettings& settings, Grade grade);
};
constexpr AnimatedConversion kAnimatedConversions[] = {
    {"GIF", "WebP", koda::ConvertGifAnimationToWebp},
    {"WebP", "GIF", koda::ConvertWebpAnimationToGif},
};

}  // namespace

std::unique_ptr<SourcePicture> OpenJpegPicture(const std::string& path) { return std::make_unique<JpegPicture>(path); }
std::unique_ptr<SourcePicture> OpenBmpPicture(const std::string& path) { return std::make_unique<BmpPicture>(path); }
std::unique_ptr<SourcePicture> OpenGifPicture(const std::string& path) { return std::make_unique<GifPicture>(path); }
std::unique_ptr<SourcePicture> OpenCodecPicture(const PictureCodec& codec, const std::string& path) {
  return std::make_unique<CodecPicture>(codec, path);
}

void WriteJpegPicture(const Dib& pixels, const PictureWriteOptions& options, TStream& out) {
  TJPEGImage jpeg;
  jpeg.SetUseMetadata(true);
  jpeg.SetMetadata(JpegMetadata::FromPicture(options.metadata));
  // The metadata is set before the bitmap is given over and the quality before saving; TakeBitmap
  // takes ownership of the opaque copy.
  jpeg.TakeBitmap(OpaqueBitmap(pixels));
  jpeg.SetCompressionQuality(static_cast<TJPEGQualityRange>(options.quality));
  jpeg.SaveToStream(out);
}

void WriteBmpPicture(const Dib& pixels, const PictureWriteOptions&, TStream& out) { OpaqueBitmap(pixels)->SaveToStream(out); }

void WriteGifPicture(const Dib& pixels, const PictureWriteOptions& options, TStream& out) {
  TGIFImage gif;
  // Only the palette option matters here; setting it before Assign makes the reduction use the
  // adaptive palette.
  koda::UseGifPalette(gif, GifOptions{false, options.adaptivePalette});
  gif.Assign(OpaqueBitmap(pixels).get());
  gif.SaveToStream(out);
}

void ConvertPicture(const PictureFormat& source, const PictureFormat& target, const std::string& name,
                    const std::string& path, const WorkerSettings& settings, Grade grade) {
  // Only the two listed format pairs keep their animation; any other pair, or a failed attempt, is
  // converted as a still picture.
  if (settings.gif.keepAnimation)
    for (const AnimatedConversion& conversion : kAnimatedConversions)
      if (source.name == conversion.from && target.name == conversion.to &&
          conversion.convert(name, path, settings, grade))
        return;
  const SizeRequest size = ParseSize(settings.sizeText);
  const std::unique_ptr<SourcePicture> picture = source.openSource(name);
  RowSource& rows = picture->Rows();
  // The picture is resampled as stored, turned upright, and cropped once upright.
  const bool sideways = OrientationSwapsSides(picture->Orientation());
  // The size request applies to the upright picture. Example: a 400x300 file with orientation 6 is
  // measured as 300x400, and a scaled 150x200 becomes a stored 200x150 for the resampler.
  const SizeGeometry geometry =
      sideways ? GeometryOf(size, rows.Height(), rows.Width()) : GeometryOf(size, rows.Width(), rows.Height());
  const ScaledDimensions upright = geometry.output;
  const ScaledDimensions stored =
      sideways ? ScaledDimensions{geometry.scaled.height, geometry.scaled.width} : geometry.scaled;
  // Resized consumes every row, so Finish must come after this line.
  const Dib pixels = koda::OutputPart(koda::Turned(koda::Resized(rows, stored, grade), picture->Orientation()), geometry);

  PictureWriteOptions options;
  options.kind = picture->Kind();
  options.adaptivePalette = settings.gif.adaptivePalette;
  const PictureMetadata metadata = picture->Finish();
  if (koda::HonoursPhotoMetadata())
    options.metadata = metadata.ForOutput(static_cast<uint32_t>(upright.width), static_cast<uint32_t>(upright.height))
                           .Stripped(settings.output.strip);
  SaveOutput(path, settings.jpegQuality, target.lossy, settings.output, [&](int quality, TStream& out) {
    // SaveOutput may call this more than once with different qualities; each try rewrites the
    // options before encoding.
    options.quality = quality;
    target.write(pixels, options, out);
  });
}

}  // namespace velto
