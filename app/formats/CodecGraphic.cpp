/*
 * Loads a codec format's file into a bitmap for the picture registry. The codec's reader decodes
 * the whole picture, any alpha is flattened over white, and the result is turned upright only when
 * photo metadata is honoured.
 */
#include "app/formats/CodecGraphic.h"

#include <memory>

#include "app/formats/PictureCodec.h"
#include "app/formats/PictureFormats.h"
#include "app/workers/koda.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/PixelConvert.h"
#include "platform/jpeg/Orientation.h"

namespace velto {

// Upright by its EXIF orientation when photos are turned, as a JPEG is shown.
void TCodecBitmap::LoadFromFile(const std::string& fileName) {
  const std::unique_ptr<PictureReader> reader = codec_.open(fileName);
  Dib picture = ReadWholePicture(*reader);
  if (picture.format == DibFormat::Bgra32) picture = OverWhite(picture);
  const int orientation = koda::HonoursPhotoMetadata() ? reader->Info().orientation : 1;
  // Orientation 1 means the picture is already upright, so it is moved in without making a turned
  // copy.
  LoadFromDib(orientation == 1 ? std::move(picture) : UprightDib(picture, orientation));
}

void RegisterCodecPictures() {
  for (const PictureFormat& format : PictureFormats()) {
    if (!format.codec) continue;
    const PictureCodec* codec = format.codec;
    // The registry keys on the extension without its dot, so ".heic" becomes "heic".
    for (std::string_view ext : format.extensions)
      TPicture::RegisterFileFormat(std::string(ext.substr(1)), std::string(format.name),
                                   [codec] { return std::make_unique<TCodecBitmap>(*codec); });
  }
}

}  // namespace velto
