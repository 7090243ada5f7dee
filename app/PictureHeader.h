#pragma once
// The size a picture file declares, read from its header alone: no pixel is
// decoded, and only the first bytes of the file are read (a JPEG's header
// segments, a GIF's logical screen, a BMP's info header). The resize commands'
// "never enlarge" rule and the window's size panel both read it here.

#include <optional>
#include <string>

namespace velto {

enum class PictureFormat { Jpeg, Gif, Bmp };

struct PictureHeader {
  int width = 0;        // pixels, as stored
  int height = 0;       // pixels, as stored
  int orientation = 1;  // a JPEG's EXIF Orientation, 1..8; 1 for the other formats

  // The size of the picture the resize workers see: turned by the orientation
  // when photos are honoured (SetHonourPhotoMetadata), as stored otherwise.
  PictureHeader Upright(bool honourPhotoMetadata) const;
};

// The header of the file read as format, the way the resize workers read it: a
// GIF's logical screen, a BMP's info header (height without its sign), a JPEG's
// frame header with its EXIF Orientation. Nothing when the file cannot be
// opened or that reader refuses its header; the worker then reports what is
// wrong with the file.
std::optional<PictureHeader> ReadPictureHeader(const std::string& name, PictureFormat format);

}  // namespace velto
