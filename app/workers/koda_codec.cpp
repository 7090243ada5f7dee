// The worker of every format read and written through a codec of the table of formats: resize
// in both grades and the quarter turns, of still pictures and, with the animation option, of
// every frame of an animation. A still picture goes from the codec's reader into the resampler a
// strip at a time; only the output is ever whole.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "app/formats/PictureCodec.h"
#include "app/workers/koda.h"
#include "app/workers/OutputWriting.h"
#include "app/workers/koda_support.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/StretchBlt.h"
#include "platform/jpeg/Orientation.h"

namespace velto {

namespace koda {

void DibRows::ReadRows(uint8_t* rows, ptrdiff_t stride, int count) {
  const size_t bytes = Dib::PixelBytesFor(dib_.width, dib_.format);
  for (int i = 0; i < count; ++i) std::copy_n(dib_.Row(next_ + i), bytes, rows + i * stride);
  next_ += count;
}

// A decoder that scales as it decodes hands the fast grade its rows at that size already;
// nearest neighbour then takes each as it is.
Dib Resized(RowSource& source, const ScaledDimensions& size, Grade grade) {
  Dib resized;
  if (grade == Grade::Fast) {
    resized.Allocate(size.width, size.height, FormatOfRows(source));
    StretchNearest(source, resized);
  } else {
    const std::unique_ptr<TBitmap> bitmap = koda::NewBitmap(size);
    koda::StretchWithFilter(source, *bitmap, koda::kLanczos3FilterIndex);
    resized = std::move(bitmap->Image());
  }
  return resized;
}

Dib Turned(Dib picture, int orientation) { return orientation == 1 ? picture : UprightDib(picture, orientation); }

}  // namespace koda

using koda::DibRows;
using koda::Resized;
using koda::Turned;

namespace {

// The quarter turn that makes turn's output from an upright picture, as an EXIF orientation:
// right (0) is a quarter turn clockwise, left (1) counter-clockwise, 2 a half turn.
int OrientationOfTurn(int turn) {
  static constexpr int kOrientations[] = {6, 8, 3};
  return turn >= 0 && turn <= 2 ? kOrientations[turn] : 1;
}

// One file of a codec's format on its way to its output: the reader opened on it, and how its
// pictures are turned upright.
class CodecFile {
 public:
  CodecFile(const PictureCodec& codec, const std::string& name)
      : codec_(codec),
        name_(name),
        reader_(codec.open(name)),
        orientation_(koda::HonoursPhotoMetadata() ? reader_->Info().orientation : 1) {}

  PictureReader& Reader() { return *reader_; }
  int Orientation() const { return orientation_; }
  // Whether the file's frames are to be written as an animation.
  bool KeepsAnimation(const GifOptions& options) const {
    return options.keepAnimation && codec_.animate && reader_->Info().frames > 1;
  }

  // pixels (or, for an animation, what frame makes of each of the file's frames) written in the
  // source's format and kind, with the source's metadata made the output's, at path, as choices
  // say; a failure leaves no file.
  void Write(const Dib& pixels, int quality, const std::string& path, const OutputChoices& choices) {
    PictureWriteOptions options = OptionsFor(pixels.width, pixels.height, quality, choices.strip);
    Save(path, options, choices, [&](TStream& stream) { codec_.write(pixels, options, stream); });
  }
  void WriteAnimation(const ScaledDimensions& size, const std::function<Dib(const Dib&)>& frame, int quality,
                      const std::string& path, const OutputChoices& choices) {
    PictureWriteOptions options = OptionsFor(size.width, size.height, quality, choices.strip);
    Save(path, options, choices, [&](TStream& stream) { codec_.animate(name_, frame, options, stream); });
  }

 private:
  PictureWriteOptions OptionsFor(int width, int height, int quality, MetadataStrip strip) {
    PictureWriteOptions options;
    options.kind = reader_->Info().kind;
    options.quality = quality;
    options.lossless = reader_->Info().lossless;
    options.compression = reader_->Info().compression;
    const PictureMetadata& metadata = reader_->Finish();
    if (koda::HonoursPhotoMetadata())
      options.metadata = metadata.ForOutput(static_cast<uint32_t>(width), static_cast<uint32_t>(height)).Stripped(strip);
    return options;
  }

  // encode writes the file at options.quality, which a ceiling changes between its tries.
  void Save(const std::string& path, PictureWriteOptions& options, const OutputChoices& choices,
            const std::function<void(TStream&)>& encode) {
    SaveOutput(path, options.quality, codec_.lossy && !options.lossless, choices, [&](int quality, TStream& stream) {
      options.quality = quality;
      encode(stream);
    });
  }

  const PictureCodec& codec_;
  const std::string name_;
  std::unique_ptr<PictureReader> reader_;
  const int orientation_;
};

}  // namespace

void ResizeWithCodec(const PictureCodec& codec, const std::string& name, const WorkerSettings& settings, Grade grade) {
  const SizeRequest size = ParseSize(settings.sizeText);
  CodecFile file(codec, name);
  PictureReader& reader = file.Reader();
  // The size is the upright picture's; the picture is resampled to it as stored, before it is
  // turned, and cropped once upright.
  const bool turned = OrientationSwapsSides(file.Orientation());
  const SizeGeometry geometry = turned ? GeometryOf(size, reader.Height(), reader.Width())
                                       : GeometryOf(size, reader.Width(), reader.Height());
  const ScaledDimensions upright = geometry.scaled;
  const ScaledDimensions stored = turned ? ScaledDimensions{upright.height, upright.width} : upright;
  const std::string path = OutputPath(settings.outputPrefix, name);
  const auto output = [&](RowSource& rows) {
    return koda::OutputPart(Turned(Resized(rows, stored, grade), file.Orientation()), geometry);
  };

  if (file.KeepsAnimation(settings.gif)) {
    return file.WriteAnimation(
        geometry.output,
        [&](const Dib& canvas) {
          DibRows rows(canvas);
          return output(rows);
        },
        settings.jpegQuality, path, settings.output);
  }
  if (grade == Grade::Fast) reader.DecodeScaledTo(stored.width, stored.height);
  file.Write(output(reader), settings.jpegQuality, path, settings.output);
}

void TurnWithCodec(const PictureCodec& codec, const std::string& name, int turn, int quality,
                   const std::string& outputPrefix, const GifOptions& gif) {
  CodecFile file(codec, name);
  PictureReader& reader = file.Reader();
  const std::string path = OutputPath(outputPrefix, name);
  // Upright first, as the file's orientation says, then the command's turn.
  const auto turnedPicture = [&](Dib picture) {
    return Turned(Turned(std::move(picture), file.Orientation()), OrientationOfTurn(turn));
  };

  if (file.KeepsAnimation(gif)) {
    const bool sideways = OrientationSwapsSides(file.Orientation()) != OrientationSwapsSides(OrientationOfTurn(turn));
    const ScaledDimensions size = sideways ? ScaledDimensions{reader.Height(), reader.Width()}
                                           : ScaledDimensions{reader.Width(), reader.Height()};
    return file.WriteAnimation(size, turnedPicture, quality, path, {});
  }
  file.Write(turnedPicture(ReadWholePicture(reader)), quality, path, {});
}

}  // namespace velto
