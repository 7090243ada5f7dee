#pragma once
// Reading a bitmap's rows into a frame's pixels, one routine per pixel format. Each reads the
// frame's Height rows of Width pixels through the reader, writes one index per pixel into the
// frame's PixelBuffer, top row first, and fills the frame's LocalColors.

#include "gif/GIFSubImage.h"
#include "gif/dib/DIBReader.h"

namespace velto {

// Indices as they are; the colour map is the bitmap's palette.
void CopyIndexed1(TGIFSubImage& frame, TDIBReader& reader);
void CopyIndexed4(TGIFSubImage& frame, TDIBReader& reader);
// Indices as they are; the colour map is the bitmap's whole colour table.
void CopyIndexed8(TGIFSubImage& frame, TDIBReader& reader);
// Blue-green-red pixels: every new colour is appended to the colour map in order of first
// appearance; the 257th raises "颜色表溢出".
void CollectColors24(TGIFSubImage& frame, TDIBReader& reader);

}  // namespace velto
