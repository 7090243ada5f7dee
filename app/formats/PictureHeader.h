#pragma once
// The size a picture file declares, read from its header alone: no pixel is
// decoded, and only the first bytes of the file are read (a JPEG's header
// segments, a GIF's logical screen, a BMP's info header, a codec's header
// chunks). The resize commands' "never enlarge" rule and the window's size
// panel both read it through the table of formats (PictureFormats.h).

#include <optional>
#include <string>

namespace velto {

struct PictureHeader {
  int width = 0;        // pixels, as stored
  int height = 0;       // pixels, as stored
  int orientation = 1;  // the EXIF Orientation, 1..8; 1 for GIF, BMP and files without one

  // The size of the picture the resize workers see: turned by the orientation
  // when photos are honoured (SetHonourPhotoMetadata), as stored otherwise.
  PictureHeader Upright(bool honourPhotoMetadata) const;
};

// The headers of the formats with workers of their own, the way those workers
// read them: a JPEG's frame header with its EXIF Orientation, a GIF's logical
// screen, a BMP's info header (height without its sign). Nothing when the file
// cannot be opened or the reader refuses its header; the worker then reports
// what is wrong with the file.
std::optional<PictureHeader> ReadJpegHeader(const std::string& name);
std::optional<PictureHeader> ReadGifHeader(const std::string& name);
std::optional<PictureHeader> ReadBmpHeader(const std::string& name);

}  // namespace velto
