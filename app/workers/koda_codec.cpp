// The worker of every format read and written through a codec of the table of formats: resize
// in both grades and the quarter turns. The picture goes from the codec's reader into the
// resampler a strip at a time; only the output is ever whole.

#include <memory>
#include <string>

#include "app/formats/PictureCodec.h"
#include "app/workers/koda.h"
#include "app/workers/koda_support.h"
#include "platform/core/AtomicFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/StretchBlt.h"
#include "platform/jpeg/Orientation.h"

namespace velto {

namespace {

DibFormat FormatOfRows(const RowSource& rows) { return rows.Channels() == 4 ? DibFormat::Bgra32 : DibFormat::Bgr24; }

// The orientation the reader's rows are turned by: the file's own when photos are honoured.
int OrientationToApply(const PictureReader& reader) {
  return koda::HonoursPhotoMetadata() ? reader.Info().orientation : 1;
}

// Writes pixels, upright already, in the source's format and kind, with the source's metadata
// made the output's, at path; a failure leaves no file.
void WriteLikeSource(const PictureCodec& codec, const PictureInfo& source, const PictureMetadata& metadata,
                     const Dib& pixels, int quality, const std::string& path) {
  PictureWriteOptions options;
  options.kind = source.kind;
  options.quality = quality;
  options.lossless = source.lossless;
  if (koda::HonoursPhotoMetadata())
    options.metadata = metadata.ForOutput(static_cast<uint32_t>(pixels.width), static_cast<uint32_t>(pixels.height));
  SaveFileAtomically(path, [&](TStream& stream) { codec.write(pixels, options, stream); });
}

// The quarter turn that makes turn's output from an upright picture, as an EXIF orientation:
// right (0) is a quarter turn clockwise, left (1) counter-clockwise, 2 a half turn.
int OrientationOfTurn(int turn) {
  static constexpr int kOrientations[] = {6, 8, 3};
  return turn >= 0 && turn <= 2 ? kOrientations[turn] : 1;
}

}  // namespace

void ResizeWithCodec(const PictureCodec& codec, const std::string& name, const WorkerSettings& settings, Grade grade) {
  const int target = TargetSize(settings.sizeText);
  const std::unique_ptr<PictureReader> reader = codec.open(name);
  const int orientation = OrientationToApply(*reader);
  const bool turned = OrientationSwapsSides(orientation);
  // The output's size, upright, and the size it has before it is turned.
  const ScaledDimensions upright = turned ? ScaledSize(reader->Height(), reader->Width(), target)
                                          : ScaledSize(reader->Width(), reader->Height(), target);
  const ScaledDimensions stored = turned ? ScaledDimensions{upright.height, upright.width} : upright;

  Dib resized;
  if (grade == Grade::Fast) {
    // A decoder that scales as it decodes hands the rows at the target size already; nearest
    // neighbour then takes every one as it is.
    reader->DecodeScaledTo(stored.width, stored.height);
    resized.Allocate(stored.width, stored.height, FormatOfRows(*reader));
    StretchNearest(*reader, resized);
  } else {
    const std::unique_ptr<TBitmap> bitmap = koda::NewBitmap(stored);
    koda::StretchWithFilter(*reader, *bitmap, koda::kLanczos3FilterIndex);
    resized = std::move(bitmap->Image());
  }
  const PictureMetadata& metadata = reader->Finish();
  WriteLikeSource(codec, reader->Info(), metadata, orientation == 1 ? resized : UprightDib(resized, orientation),
                  settings.jpegQuality, OutputPath(settings.outputPrefix, name));
}

void TurnWithCodec(const PictureCodec& codec, const std::string& name, int turn, int quality,
                   const std::string& outputPrefix) {
  const std::unique_ptr<PictureReader> reader = codec.open(name);
  Dib picture;
  picture.Allocate(reader->Width(), reader->Height(), FormatOfRows(*reader));
  reader->ReadRows(picture.Row(0), static_cast<ptrdiff_t>(picture.RowBytes()), picture.height);
  const PictureMetadata& metadata = reader->Finish();
  const int orientation = OrientationToApply(*reader);
  if (orientation != 1) picture = UprightDib(picture, orientation);
  WriteLikeSource(codec, reader->Info(), metadata, UprightDib(picture, OrientationOfTurn(turn)), quality,
                  OutputPath(outputPrefix, name));
}

}  // namespace velto
