#pragma once
// A picture on its way from one format to another (the resize's output format): each row of the
// table of formats opens its files as a SourcePicture and writes pictures made from another
// format's file with a PictureWriter.

#include <memory>
#include <string>

#include "platform/graphics/PictureCodec.h"

namespace velto {

struct PictureCodec;

// A picture file opened for a conversion: its rows, how they are turned upright once resized,
// and, after the rows, what else the file says.
class SourcePicture {
 public:
  virtual ~SourcePicture() = default;
  virtual RowSource& Rows() = 0;
  // The EXIF orientation the resized rows are still to be turned by; 1 when they come upright.
  virtual int Orientation() const { return 1; }
  virtual PixelKind Kind() const { return PixelKind::Rgb; }
  // After the last row: reads the rest of the file, so that a broken end fails it, and gives its
  // metadata (none where photos are not honoured).
  virtual PictureMetadata Finish() = 0;
};

std::unique_ptr<SourcePicture> OpenJpegPicture(const std::string& path);
std::unique_ptr<SourcePicture> OpenBmpPicture(const std::string& path);
// The first frame, as the GIF's painter shows it.
std::unique_ptr<SourcePicture> OpenGifPicture(const std::string& path);
std::unique_ptr<SourcePicture> OpenCodecPicture(const PictureCodec& codec, const std::string& path);

// PictureWriters of the formats with workers of their own. None stores alpha: a Bgra32 picture is
// written over white. JPEG takes options.quality and options.metadata, GIF
// options.adaptivePalette; BMP takes neither.
void WriteJpegPicture(const Dib& pixels, const PictureWriteOptions& options, TStream& out);
void WriteBmpPicture(const Dib& pixels, const PictureWriteOptions& options, TStream& out);
void WriteGifPicture(const Dib& pixels, const PictureWriteOptions& options, TStream& out);

}  // namespace velto
