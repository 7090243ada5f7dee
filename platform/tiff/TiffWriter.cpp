#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/graphics/PictureSamples.h"
#include "platform/tiff/TiffCodec.h"
#include "platform/tiff/TiffExif.h"
#include "platform/tiff/TiffLibrary.h"

namespace velto {

namespace {

// The compressions the writer repeats from its source; any other (old JPEG, the newer codecs,
// CCITT's bilevel ones) becomes Deflate, which every reader knows and which loses nothing.
constexpr uint16_t kRepeatedCompressions[] = {
    COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_DEFLATE, COMPRESSION_JPEG,
    COMPRESSION_PACKBITS,
};

uint16_t CompressionFor(int requested) {
  const bool repeated = std::find(std::begin(kRepeatedCompressions), std::end(kRepeatedCompressions), requested) !=
                        std::end(kRepeatedCompressions);
  if (repeated && TIFFIsCODECConfigured(static_cast<uint16_t>(requested))) return static_cast<uint16_t>(requested);
  return COMPRESSION_ADOBE_DEFLATE;
}

// Strips of about this many bytes of samples: large enough that Deflate and LZW find their
// matches, small enough that a reader need not hold much of the picture at once.
constexpr uint64_t kStripBytes = uint64_t(256) << 10;

// Sets the directory's fields for pixels of kind with compression.
void SetFields(TIFF* tiff, const Dib& pixels, PixelKind kind, uint16_t compression, int quality) {
  const int samples = SamplesOf(kind);
  const bool grey = kind == PixelKind::Grey || kind == PixelKind::GreyAlpha;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(pixels.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(pixels.height));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
  if (HasAlpha(kind)) {
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  // JPEG codes colour as YCbCr, its chroma at half resolution, as a JPEG file does; with an
  // alpha the samples stay RGB, which the codec codes as they are.
  const bool ycbcr = compression == COMPRESSION_JPEG && kind == PixelKind::Rgb;
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : ycbcr ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
  if (compression == COMPRESSION_JPEG) {
    TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, std::clamp(quality, 1, 100));
    if (ycbcr) TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE)
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  const uint64_t rowBytes = uint64_t(std::max(pixels.width, 1)) * samples;
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
               TIFFDefaultStripSize(tiff, static_cast<uint32_t>(std::max<uint64_t>(kStripBytes / rowBytes, 1))));
}

void SetMetadata(TIFF* tiff, const PictureMetadata& metadata) {
  if (!metadata.icc.empty())
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(metadata.icc.size()), metadata.icc.data());
  if (!metadata.xmp.empty())
    TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(metadata.xmp.size()), metadata.xmp.data());
  tiff::SetExifTextTags(tiff, metadata.exif);
}

}  // namespace

void WriteTiff(const Dib& pixels, const PictureWriteOptions& options, TStream& out) {
  if (pixels.format != DibFormat::Bgr24 && pixels.format != DibFormat::Bgra32)
    throw EInvalidGraphic(msg::kInvalidBitmap);
  std::vector<uint8_t> row =
      AllocateVector<uint8_t>(CheckedAllocationSize(uint64_t(std::max(pixels.width, 0)), SamplesOf(options.kind)));
  const int inChannels = pixels.format == DibFormat::Bgra32 ? 4 : 3;
  // The library seeks back and reads what it wrote; the file is made in memory and copied out.
  TMemoryStream file;
  {
    const tiff::File writer(file, tiff::File::Mode::Write);
    TIFF* tiff = writer.get();
    SetFields(tiff, pixels, options.kind, CompressionFor(options.compression), options.quality);
    SetMetadata(tiff, options.metadata);
    for (int y = 0; y < pixels.height; ++y) {
      PackSamples(pixels.Row(y), inChannels, options.kind, row.data(), pixels.width);
      if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) < 0) writer.Raise();
    }
    if (!TIFFWriteDirectory(tiff)) writer.Raise();
    tiff::AddExifDirectory(tiff, options.metadata.exif);
    writer.CheckNoError();
  }
  out.WriteBuffer(file.Memory(), file.Size());
}

}  // namespace velto
