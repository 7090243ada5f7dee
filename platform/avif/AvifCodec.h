#pragma once
// AVIF files: the primary image's facts without decoding it, its rows for the resampler with the
// file's metadata, and the writer. libavif leaves the file's rotation and mirror (irot, imir) to
// its caller: the reader applies them to the decoded picture, so the rows are upright and the
// facts give the upright size with orientation 1; an EXIF Orientation inside is only what the
// camera noted. Pictures of 10 and 12 bits are rounded to 8; alpha is kept, made straight when
// the file stores it premultiplied. A crop (clap) is not applied. An image sequence gives its
// first picture.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/PictureCodec.h"

namespace velto {

// The facts of the AVIF file at path from its boxes, without decoding a pixel; nothing when the
// file cannot be opened or is no readable AVIF file.
std::optional<PictureInfo> ReadAvifInfo(const std::string& path);

class AvifReader final : public PictureReader {
 public:
  // Parses the file's boxes: EFOpenError when it cannot be opened, EInvalidGraphic when it is no
  // AVIF file or they are broken, EOutOfMemory when the picture is beyond the pixel ceiling. The
  // picture is decoded whole at the first row.
  explicit AvifReader(const std::string& path);
  // The same for a file of size bytes at data, which must outlive the reader.
  AvifReader(const uint8_t* data, size_t size);
  ~AvifReader() override;

  const PictureInfo& Info() const override;
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) override;
  void SkipRows(int count) override;
  // Decodes the picture when no row did, and returns the file's metadata.
  const PictureMetadata& Finish() override;

 private:
  struct State;
  explicit AvifReader(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

// Writes pixels (Bgr24, or Bgra32 with straight alpha) as an AV1-coded AVIF at options.quality,
// with alpha when options.kind has it; grey is written in colour, and there is no lossless mode.
// The EXIF block, the XMP packet and the profile go along; the image carries no rotation or
// mirror (the pixels are upright).
void WriteAvif(const Dib& pixels, const PictureWriteOptions& options, TStream& out);

}  // namespace velto
