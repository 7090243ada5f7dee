/*
 * Converts the bitmap once on construction, then hands out its scan lines as rows.
 */
#include "gif/dib/DIBReader.h"

namespace velto {

TDIBReader::TDIBReader(TBitmap& bitmap, TPixelFormat pixelFormat) : TDIB(bitmap, pixelFormat) {
  bitmap.SetPixelFormat(pixelFormat);
}

uint8_t* TDIBReader::RowAt(int y) { return Bitmap().ScanLine(y); }

}  // namespace velto
