#pragma once
// What every codec of a picture format beyond JPEG, GIF and BMP offers: the picture's facts from
// its header, its rows for the resampler with its metadata, and a writer. One codec folder under
// platform/ per format implements it over its library; the table of formats in app/ names them.

#include <cstdint>
#include <string>

#include "platform/bmp/Dib.h"
#include "platform/core/Streams.h"
#include "platform/graphics/RowSource.h"
#include "platform/metadata/PictureMetadata.h"

namespace velto {

// The kind of pixels a file stores; a palette counts as the colours it holds (RGB, or RGBA when
// some entry is not opaque). A writer writes the kind it is given where its format can.
enum class PixelKind : uint8_t { Grey, GreyAlpha, Rgb, Rgba };

inline bool HasAlpha(PixelKind kind) { return kind == PixelKind::GreyAlpha || kind == PixelKind::Rgba; }

// A picture's facts, read from its header without decoding a pixel.
struct PictureInfo {
  int width = 0;   // pixels, as stored
  int height = 0;  // pixels, as stored
  PixelKind kind = PixelKind::Rgb;
  int orientation = 1;    // the EXIF Orientation the file carries, 1..8; 1 without one
  int frames = 1;         // pictures of an animation; 1 for a still picture
  bool lossless = false;  // the pixels are coded without loss (a lossless WebP, every PNG)
  // How the pixels are compressed, in the format's own numbering, for a format that offers a
  // choice its writer can repeat (a TIFF's Compression tag); 0 when the format names none.
  int compression = 0;
};

// The rows of one picture file, top-down. Channels() is 4 when the picture has alpha (HasAlpha
// of its kind), else 3. Constructing a reader reads and checks the header; a header that is not
// the format's, a size beyond the pixel ceiling or a file that cannot be read raises before any
// pixel memory is taken. Rows that cannot be decoded raise from ReadRows.
class PictureReader : public RowSource {
 public:
  virtual const PictureInfo& Info() const = 0;

  int Width() const override { return Info().width; }
  int Height() const override { return Info().height; }
  int Channels() const override { return HasAlpha(Info().kind) ? 4 : 3; }

  // Asks for the rows at width x height instead, scaled by the decoder itself (the fast grade's
  // shortcut). Before the first row only; false when the format cannot, and nothing changes. A
  // reader that can overrides Width() and Height() too, to give the new size once it said true.
  virtual bool DecodeScaledTo(int width, int height) { (void)width, (void)height; return false; }

  // After the last row: reads the rest of the file, so that a broken end fails the file as a
  // broken start does, and returns the metadata found anywhere in it.
  virtual const PictureMetadata& Finish() = 0;
};

// How a writer writes a picture. The metadata are the output's own already (ForOutput).
struct PictureWriteOptions {
  PixelKind kind = PixelKind::Rgb;  // what to store: grey or colour, with alpha or without
  int quality = 89;                 // 1..100, for lossy coding
  bool lossless = false;            // code without loss, where the format has the choice
  PictureMetadata metadata;
  int compression = 0;  // the source's PictureInfo::compression; 0 leaves the choice to the writer
  bool adaptivePalette = false;  // a palette format: the picture's own colours, not the 216-colour cube
};

// A writer takes pixels of format Bgr24, or Bgra32 with straight alpha, and writes the whole file
// to out; every failure raises, and the caller removes what was written.
using PictureWriter = void (*)(const Dib& pixels, const PictureWriteOptions& options, TStream& out);

}  // namespace velto
