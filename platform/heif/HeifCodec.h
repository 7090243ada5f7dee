#pragma once
// HEIF files (.heic, .heif): the primary image's facts without decoding it, its rows for the
// resampler with the file's metadata, and the writer. libheif applies the file's rotation and
// mirror (irot, imir), so the rows are upright and the facts give the upright size with
// orientation 1; an EXIF Orientation inside is only what the camera noted. Pictures of 10 and 12
// bits are rounded to 8; alpha is kept, made straight when the file stores it premultiplied.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/PictureCodec.h"

namespace velto {

// The facts of the HEIF file at path from its boxes, without decoding a pixel; nothing when the
// file cannot be opened or is no readable HEIF file.
std::optional<PictureInfo> ReadHeifInfo(const std::string& path);

class HeifReader final : public PictureReader {
 public:
  // Reads the file's boxes: EFOpenError when it cannot be opened, EInvalidGraphic when it is no
  // HEIF file or they are broken, EOutOfMemory when the primary image is beyond the pixel
  // ceiling. The image is decoded at the first row.
  explicit HeifReader(const std::string& path);
  // The same for a file of size bytes at data, which must outlive the reader.
  HeifReader(const uint8_t* data, size_t size);
  ~HeifReader() override;

  const PictureInfo& Info() const override;
  int Width() const override;
  int Height() const override;
  // Takes the file's smallest thumbnail that is at least width x height (upright) instead of the
  // primary image, when there is one with the same alpha: its rows, and its size as Width() and
  // Height(). False, and nothing changes, when there is none or a row was read.
  bool DecodeScaledTo(int width, int height) override;
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) override;
  void SkipRows(int count) override;
  // Decodes the image when no row did, and returns the primary image's metadata.
  const PictureMetadata& Finish() override;

 private:
  struct State;
  explicit HeifReader(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

// Writes pixels (Bgr24, or Bgra32 with straight alpha) as an HEVC-coded HEIF at options.quality,
// with alpha when options.kind has it; grey is written in colour, and there is no lossless mode.
// The EXIF block and the XMP packet go along as metadata items, the profile as the image's
// colour property; the image carries no rotation or mirror (the pixels are upright).
void WriteHeif(const Dib& pixels, const PictureWriteOptions& options, TStream& out);

}  // namespace velto
