#pragma once
// JPEG XL files: the header's facts, the picture's rows with the file's metadata, and the writer.
// The decoder turns the picture upright as its header says, so the reader reports orientation 1
// and the upright size; its samples come as 8 bits (the decoder rounds), grey and alpha kept.

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/PictureCodec.h"

namespace velto {

// The facts of the JPEG XL file at path from the start of its codestream, without decoding a
// pixel; nothing when the file cannot be opened or is no readable JPEG XL file. lossless says the
// codestream keeps the original colour space (as only lossless coding does) and is no JPEG
// recompressed (a "jbrd" box met before the header).
std::optional<PictureInfo> ReadJxlInfo(const std::string& path);

class JxlReader final : public PictureReader {
 public:
  // Reads and checks the header: EFOpenError when the file cannot be opened, EInvalidGraphic when
  // it is no JPEG XL file or its header is broken, EOutOfMemory beyond the ceilings
  // (CheckPictureCost).
  explicit JxlReader(const std::string& path);
  // The file from the stream's current position.
  explicit JxlReader(std::unique_ptr<TStream> stream);
  ~JxlReader() override;

  // lossless turns false once the decode meets a JPEG's reconstruction data.
  const PictureInfo& Info() const override;
  // The whole picture is decoded at the first row (on both cores), into the rows' own format.
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) override;
  // The Exif and XMP boxes, and the colour profile of the decoded pixels unless they are plain sRGB.
  const PictureMetadata& Finish() override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Writes pixels (Bgr24, or Bgra32 with straight alpha) as a JPEG XL file of options.kind: lossless
// when options.lossless, else at the distance options.quality maps to (JxlDistanceOfQuality). The
// profile is the picture's colour encoding (sRGB without one); the EXIF block and the XMP packet
// go in "Exif" and "xml " boxes.
void WriteJxl(const Dib& pixels, const PictureWriteOptions& options, TStream& out);

// The butteraugli distance of a quality 1..100, as the reference encoder's command maps its -q:
// 0.1 + (100 - q) * 0.09 from 30 up (quality 90 is distance 1, "visually lossless"), growing
// faster below.
float JxlDistanceOfQuality(int quality);

}  // namespace velto
