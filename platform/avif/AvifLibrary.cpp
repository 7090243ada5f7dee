#include "platform/avif/AvifLibrary.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/core/Streams.h"
#include "platform/core/StringUtils.h"
#include "platform/jpeg/Orientation.h"

namespace velto::avif {

namespace {

// Both cores for dav1d, as for the other decoders.
constexpr int kDecodingThreads = 2;

// The EXIF orientation of a rotation by irot's angle (quarter turns counter-clockwise), then the
// mirror of imir's mode (none, 0: top and bottom exchanged, 1: left and right).
constexpr int kOrientations[4][3] = {
    {1, 4, 2},  // no rotation
    {8, 5, 7},  // a quarter turn counter-clockwise
    {3, 2, 4},  // a half turn
    {6, 7, 5},  // three quarter turns counter-clockwise: one clockwise
};

// The file type box comes first and is short; this many bytes hold it with any list of brands
// a writer puts in it.
constexpr int64_t kFileTypeBytes = 4096;

// Refuses what has no file type box naming an AVIF brand (avif, avis) before the library parses
// it, so that another file, a HEIF picture among them, is told apart from a broken AVIF file.
void CheckFileType(const uint8_t* data, size_t size) {
  const avifROData head{data, size};
  if (!avifPeekCompatibleFileType(&head)) throw EInvalidGraphic(msg::kAvifNotAvif);
}

}  // namespace

void Check(avifResult result, const char* diagnostic, uint64_t pictureBytes) {
  switch (result) {
    case AVIF_RESULT_OK:
      return;
    case AVIF_RESULT_OUT_OF_MEMORY:
      ThrowOutOfMemory(pictureBytes);
    case AVIF_RESULT_TRUNCATED_DATA:
      throw EInvalidGraphic(msg::kAvifTruncated);
    case AVIF_RESULT_INVALID_FTYP:
      throw EInvalidGraphic(msg::kAvifNotAvif);
    default: {
      std::string text = avifResultToString(result);
      if (diagnostic && *diagnostic) text += std::string(": ") + diagnostic;
      throw EInvalidGraphic(Format(msg::kAvifError, text));
    }
  }
}

Decoder NewDecoder() {
  Decoder decoder(avifDecoderCreate());
  if (!decoder) throw EOutOfResources(msg::kOutOfResources);
  if (avifCodecName(AVIF_CODEC_CHOICE_DAV1D, AVIF_CODEC_FLAG_CAN_DECODE))
    decoder->codecChoice = AVIF_CODEC_CHOICE_DAV1D;
  decoder->maxThreads = kDecodingThreads;
  // The library refuses a picture beyond the pixel ceiling while it parses the boxes, with its
  // own text ("dimensions are too large"), before any pixel memory is taken.
  decoder->imageSizeLimit = static_cast<uint32_t>(kMaxPicturePixels);
  decoder->imageDimensionLimit = static_cast<uint32_t>(kMaxPictureSide);
  return decoder;
}

Decoder ParseFile(const std::string& path, bool withMetadata) {
  Decoder decoder = NewDecoder();
  decoder->ignoreExif = decoder->ignoreXMP = !withMetadata;
  {
    TFileStream file(path, TFileMode::fmOpenRead);
    uint8_t head[kFileTypeBytes];
    CheckFileType(head, static_cast<size_t>(std::max<int64_t>(file.Read(head, sizeof head), 0)));
  }
  if (avifDecoderSetIOFile(decoder.get(), path.c_str()) != AVIF_RESULT_OK)
    throw EFOpenError(Format(msg::kFOpenError, path));
  Check(avifDecoderParse(decoder.get()), decoder->diag.error);
  return decoder;
}

Decoder ParseMemory(const uint8_t* data, size_t size) {
  CheckFileType(data, size);
  Decoder decoder = NewDecoder();
  Check(avifDecoderSetIOMemory(decoder.get(), data, size), decoder->diag.error);
  Check(avifDecoderParse(decoder.get()), decoder->diag.error);
  return decoder;
}

int OrientationOf(const avifImage& image) {
  const int angle = (image.transformFlags & AVIF_TRANSFORM_IROT) ? image.irot.angle & 3 : 0;
  const int mirror = (image.transformFlags & AVIF_TRANSFORM_IMIR) ? 1 + (image.imir.mode & 1) : 0;
  return kOrientations[angle][mirror];
}

PictureInfo InfoOf(const avifDecoder& decoder) {
  const avifImage& image = *decoder.image;
  PictureInfo info;
  const bool turned = OrientationSwapsSides(OrientationOf(image));
  info.width = static_cast<int>(turned ? image.height : image.width);
  info.height = static_cast<int>(turned ? image.width : image.height);
  info.kind = decoder.alphaPresent ? PixelKind::Rgba : PixelKind::Rgb;
  info.frames = std::max(decoder.imageCount, 1);
  return info;
}

}  // namespace velto::avif
