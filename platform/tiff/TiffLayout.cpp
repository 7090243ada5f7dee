/*
 * Reads how a TIFF's current directory stores its pixels, from its tags, into a Layout, and fills
 * the PictureInfo that ReadTiffInfo returns for a header-only look. ReadLayout also decides
 * whether the samples can be converted directly or must go through the library's RGBA interface.
 * For JPEG-compressed YCbCr it switches the codec to RGB output, which changes what later pixel
 * reads return. IsTiffSignature checks the first four bytes before the library is given the
 * stream.
 */
#include "platform/tiff/TiffLayout.h"

#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/tiff/TiffCodec.h"

namespace velto::tiff {

namespace {

// Compressions that lose detail; every other one gives the samples back as they were.
bool IsLossy(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_OJPEG:
    case COMPRESSION_JPEG:
    case COMPRESSION_WEBP:
    case COMPRESSION_JXL:
    case COMPRESSION_LERC:
      return true;
    default:
      return false;
  }
}

bool IsGrey(uint16_t photometric) {
  return photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
}

}  // namespace

// Bytes 2 and 3 hold the version in the file's own byte order, 42 for classic and 43 for BigTIFF,
// so "II" 42 0 and "MM" 0 43 both pass; fewer than four bytes never does.
bool IsTiffSignature(const uint8_t* head, int64_t bytes) {
  if (bytes < 4) return false;
  return (std::memcmp(head, "II", 2) == 0 && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
         (std::memcmp(head, "MM", 2) == 0 && head[2] == 0 && (head[3] == 42 || head[3] == 43));
}

Layout ReadLayout(TIFF* tiff) {
  Layout layout;
  uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
  uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
  // Without the tag, the library's RGBA interface takes one sample for grey and three for RGB.
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric))
    layout.photometric = layout.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  layout.tiled = TIFFIsTiled(tiff);
  if (layout.tiled) {
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &layout.tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &layout.tileHeight);
  }

  uint16_t extraCount = 0;
  uint16_t* extraKinds = nullptr;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
  // Extra samples follow the colour samples in a pixel. With 4 samples and one alpha,
  // colourSamples is 3 and the alpha is sample 3. Only the first extra sample is taken as alpha.
  const int colourSamples = layout.samples - extraCount;
  if (extraCount > 0 && extraKinds && colourSamples >= 1 &&
      (extraKinds[0] == EXTRASAMPLE_ASSOCALPHA || extraKinds[0] == EXTRASAMPLE_UNASSALPHA)) {
    layout.alphaSample = colourSamples;
    layout.associatedAlpha = extraKinds[0] == EXTRASAMPLE_ASSOCALPHA;
  }

  // JPEG's YCbCr is turned into RGB by the codec as it decodes.
  if (layout.photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG &&
      TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
    layout.photometric = PHOTOMETRIC_RGB;
  const bool colour = layout.photometric == PHOTOMETRIC_RGB && colourSamples >= 3;
  const bool grey = IsGrey(layout.photometric) && colourSamples >= 1;
  uint16_t inks = INKSET_CMYK;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
  const bool cmyk = layout.photometric == PHOTOMETRIC_SEPARATED && inks == INKSET_CMYK && colourSamples >= 4;
  // A planar file with one sample per pixel still counts as one plane, so it can be read directly.
  layout.direct = (colour || grey || cmyk) && (planar == PLANARCONFIG_CONTIG || layout.samples == 1) &&
                  (layout.bits == 8 || layout.bits == 16) && format == SAMPLEFORMAT_UINT &&
                  compression != COMPRESSION_OJPEG;

  PictureInfo& info = layout.info;
  // Sizes above INT32_MAX are clamped to fit in int rather than wrapping to a negative value.
  info.width = static_cast<int>(std::min<uint32_t>(width, INT32_MAX));
  info.height = static_cast<int>(std::min<uint32_t>(height, INT32_MAX));
  const bool alpha = layout.alphaSample >= 0;
  if (IsGrey(layout.photometric)) info.kind = alpha ? PixelKind::GreyAlpha : PixelKind::Grey;
  else info.kind = alpha ? PixelKind::Rgba : PixelKind::Rgb;
  // An orientation outside 1 to 8 falls back to 1, top-left.
  info.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
  info.lossless = !IsLossy(compression);
  info.compression = compression;
  return layout;
}

}  // namespace velto::tiff

namespace velto {

std::optional<PictureInfo> ReadTiffInfo(const std::string& path) {
  try {
    TFileStream stream(path, TFileMode::fmOpenRead);
    uint8_t head[4] = {};
    // The byte count returned by Read is passed on, so a file shorter than four bytes fails the
    // signature check instead of being judged by zeros.
    if (!tiff::IsTiffSignature(head, stream.Read(head, sizeof head))) return std::nullopt;
    // Rewinds so that the library's offset 0 is the file's start, which is also the only case in
    // which the file is read through a mapping.
    stream.SetPosition(0);
    const tiff::File file(stream, tiff::File::Mode::Read);
    return tiff::ReadLayout(file.get()).info;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

}  // namespace velto
