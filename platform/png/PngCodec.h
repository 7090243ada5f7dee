#pragma once
// PNG files: the header's facts, the rows for the resampler with the file's metadata, and the
// writer. Every colour type and bit depth is read as 8-bit blue-green-red rows, with a straight
// alpha when the file has transparency; 16-bit channels are rounded to 8 bits.

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/PictureCodec.h"

namespace velto {

// The facts of the PNG file at path, from the chunks before its pixel data, without decoding a
// pixel; nothing when the file cannot be opened or its header is not a readable PNG one.
std::optional<PictureInfo> ReadPngInfo(const std::string& path);

class PngReader final : public PictureReader {
 public:
  // Opens the file and reads its header: EFOpenError when it cannot be opened, EInvalidGraphic
  // when it is no PNG or the header is broken, EOutOfMemory when the picture is beyond the pixel
  // ceiling or an interlaced one is far larger than its file can describe.
  explicit PngReader(const std::string& path);
  ~PngReader() override;

  const PictureInfo& Info() const override;
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) override;
  const PictureMetadata& Finish() override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Writes pixels (Bgr24, or Bgra32 with straight alpha) as a PNG of options.kind; a grey kind takes
// one channel of pixels that are grey already. The metadata go along as eXIf, iCCP and an XMP
// iTXt chunk; a profile libpng finds unfit is left out.
void WritePng(const Dib& pixels, const PictureWriteOptions& options, TStream& out);

}  // namespace velto
