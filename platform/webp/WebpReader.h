#pragma once
// The rows of a WebP file. A still picture is decoded as its data are read, so its first rows
// come out before the file is read to its end; an animation gives its first frame as a still
// picture, on its canvas.

#include <memory>
#include <string>

#include "platform/graphics/PictureCodec.h"

namespace velto {

class WebpReader final : public PictureReader {
 public:
  // Reads and checks the header: EInvalidGraphic for a file that is no WebP, EOutOfMemory for a
  // picture beyond the ceilings, EFOpenError for a file that cannot be opened.
  explicit WebpReader(const std::string& path);
  // The file from the stream's current position.
  explicit WebpReader(std::unique_ptr<TStream> stream);
  ~WebpReader() override;

  const PictureInfo& Info() const override { return info_; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // A still picture is scaled by the decoder as it decodes; an animation's frame is not.
  bool DecodeScaledTo(int width, int height) override;
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) override;
  // Decodes what the rows did not need and checks the whole file's structure.
  const PictureMetadata& Finish() override;

  // The decoder's state, made at the first row: an incremental decode for a still picture, the
  // animation decoder for an animation's first frame.
  class Decoding;

 private:
  void Start();

  std::unique_ptr<TStream> stream_;
  int64_t start_ = 0;      // where the file begins in the stream
  int64_t fileBytes_ = 0;  // from there to the stream's end
  PictureInfo info_;
  bool animation_ = false;
  int width_ = 0;   // the rows' size: the picture's, or the one DecodeScaledTo asked for
  int height_ = 0;
  bool scaled_ = false;
  std::unique_ptr<Decoding> decoding_;
  int nextRow_ = 0;
  bool finished_ = false;
  PictureMetadata metadata_;
};

}  // namespace velto
