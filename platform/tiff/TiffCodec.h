#pragma once
// TIFF files: the first directory's facts, its rows for the resampler with the file's metadata,
// and the writer. Only the first picture of a file of several pages is read. Grey, colour,
// palette and CMYK pictures of 8 or 16 bits a sample (and the library's other layouts) come out
// as 8-bit blue-green-red rows, with a straight alpha when the file has an alpha sample; the
// pixels are handed out as stored, and Info().orientation says how to turn them upright.

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/PictureCodec.h"

namespace velto {

// The facts of the TIFF file at path from its first directory, without decoding a pixel; nothing
// when the file cannot be opened or is no readable TIFF. compression is the Compression tag.
std::optional<PictureInfo> ReadTiffInfo(const std::string& path);

class TiffReader final : public PictureReader {
 public:
  // Opens the file and reads its first directory: EFOpenError when it cannot be opened,
  // EInvalidGraphic when it is no TIFF, is broken or stores pixels the reader cannot convert,
  // EOutOfMemory when the picture is beyond the ceilings (see CheckPictureCost).
  explicit TiffReader(const std::string& path);
  // The file from the stream's current position.
  explicit TiffReader(std::unique_ptr<TStream> stream);
  ~TiffReader() override;

  const PictureInfo& Info() const override;
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) override;
  // The ICC profile and XMP packet of the first directory, and its Exif directory as an EXIF
  // block of its own.
  const PictureMetadata& Finish() override;

  class Decoding;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Writes pixels (Bgr24, or Bgra32 with straight alpha) as a TIFF of options.kind, with the
// compression options.compression names when it is one the writer offers (none, LZW, Deflate,
// JPEG, PackBits), else Deflate; LZW and Deflate with horizontal differencing. The profile and
// the XMP packet go in their tags, the EXIF block's Exif directory in an Exif directory of the
// file; Orientation is 1.
void WriteTiff(const Dib& pixels, const PictureWriteOptions& options, TStream& out);

}  // namespace velto
