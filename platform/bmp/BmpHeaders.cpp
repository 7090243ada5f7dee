/*
 * Parses the 14-byte file header and any of the eight known info header sizes into the widened
 * structs, and writes both back in the 14- and 40-byte forms. ReadFileHeader checks the length and
 * the signature. ReadInfoHeader then picks the variant by its first four bytes and refuses any
 * size it does not know or that runs past the data. The header's size decides which fields are
 * read and where the colour table starts. For a 40-byte header with bitfields compression, the
 * masks that follow it are read too, and the table start moves past them.
 */
#include "platform/bmp/BmpHeaders.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"

namespace velto::bmp {

namespace {

// Little-endian loads with no bounds checks of their own; every caller has already checked the
// length.
uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Load32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Keeps the sign bit, so a top-down height stored as 0xFFFFFF9C reads as -100.
int32_t LoadSigned32(const uint8_t* p) { return static_cast<int32_t>(Load32(p)); }

void Store16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Store32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Only these exact lengths are accepted; any other biSize is refused rather than guessed at.
bool KnownInfoHeaderSize(uint32_t bytes) {
  switch (bytes) {
    case kCoreHeaderBytes:
    case kOs2ShortHeaderBytes:
    case kInfoHeaderBytes:
    case kV2HeaderBytes:
    case kV3HeaderBytes:
    case kOs2HeaderBytes:
    case kV4HeaderBytes:
    case kV5HeaderBytes: return true;
    default: return false;
  }
}

ChannelMasks LoadMasks(const uint8_t* p, bool withAlpha) {
  return {Load32(p), Load32(p + 4), Load32(p + 8), withAlpha ? Load32(p + 12) : 0};
}

}  // namespace

void ThrowInvalidBitmap() { throw EInvalidGraphic(msg::kInvalidBitmap); }

BitmapFileHeader ReadFileHeader(const uint8_t* data, size_t size) {
  if (size < kFileHeaderBytes) ThrowInvalidBitmap();
  BitmapFileHeader h;
  h.bfType = Load16(data);
  if (h.bfType != kSignature) ThrowInvalidBitmap();
  h.bfSize = Load32(data + 2);
  h.bfReserved1 = Load16(data + 6);
  h.bfReserved2 = Load16(data + 8);
  h.bfOffBits = Load32(data + 10);
  return h;
}

BitmapInfoHeader ReadInfoHeader(const uint8_t* data, size_t size) {
  if (size < kFileHeaderBytes + 4) ThrowInvalidBitmap();
  const uint8_t* p = data + kFileHeaderBytes;
  BitmapInfoHeader h;
  h.biSize = Load32(p);
  if (!KnownInfoHeaderSize(h.biSize) || h.biSize > size - kFileHeaderBytes) ThrowInvalidBitmap();
  h.colorTableOffset = kFileHeaderBytes + h.biSize;

  // The OS/2 1.x header stores unsigned 16-bit sizes, so its height is never negative and its rows
  // are always bottom-up.
  if (h.biSize == kCoreHeaderBytes) {
    h.biWidth = Load16(p + 4);
    h.biHeight = Load16(p + 6);
    h.biPlanes = Load16(p + 8);
    h.biBitCount = Load16(p + 10);
    h.colorEntryBytes = 3;
    return h;
  }

  h.biWidth = LoadSigned32(p + 4);
  h.biHeight = LoadSigned32(p + 8);
  h.biPlanes = Load16(p + 12);
  h.biBitCount = Load16(p + 14);
  // The short OS/2 form ends here, so compression stays kBiRgb and the table count stays 0.
  if (h.biSize == kOs2ShortHeaderBytes) return h;

  h.biCompression = Load32(p + 16);
  h.biSizeImage = Load32(p + 20);
  h.biXPelsPerMeter = LoadSigned32(p + 24);
  h.biYPelsPerMeter = LoadSigned32(p + 28);
  h.biClrUsed = Load32(p + 32);
  h.biClrImportant = Load32(p + 36);
  // The OS/2 header's extra fields (units, halftoning) change nothing here. It has no masks: its
  // codes 3 and 4 mean Huffman 1D and RLE24, which, left without masks, are refused.
  if (h.IsOs2V2()) return h;

  const bool bitfields = h.biCompression == kBiBitfields || h.biCompression == kBiAlphaBitfields;
  if (h.biSize == kInfoHeaderBytes) {
    if (bitfields) {
      const uint32_t maskBytes = h.biCompression == kBiAlphaBitfields ? 16 : 12;
      // The earlier size check keeps colorTableOffset within size, so this cannot wrap. With alpha
      // bitfields the masks fill bytes 54 to 69, and the table starts at 70.
      if (maskBytes > size - h.colorTableOffset) ThrowInvalidBitmap();
      h.masks = LoadMasks(data + h.colorTableOffset, maskBytes == 16);
      h.colorTableOffset += maskBytes;
    }
  } else {
    // These variants hold the masks at offset 40 whatever the compression. Below 56 bytes there is
    // no alpha mask, so alpha reads as 0.
    h.masks = LoadMasks(p + 40, h.biSize >= kV3HeaderBytes);
  }
  return h;
}

void WriteFileHeader(const BitmapFileHeader& h, uint8_t* out) {
  Store16(out, h.bfType);
  Store32(out + 2, h.bfSize);
  Store16(out + 6, h.bfReserved1);
  Store16(out + 8, h.bfReserved2);
  Store32(out + 10, h.bfOffBits);
}

// Always writes 40 as the size, whatever biSize holds, because only the Windows 3.x layout is
// produced.
void WriteInfoHeader(const BitmapInfoHeader& h, uint8_t* out) {
  Store32(out, kInfoHeaderBytes);
  Store32(out + 4, static_cast<uint32_t>(h.biWidth));
  Store32(out + 8, static_cast<uint32_t>(h.biHeight));
  Store16(out + 12, h.biPlanes);
  Store16(out + 14, h.biBitCount);
  Store32(out + 16, h.biCompression);
  Store32(out + 20, h.biSizeImage);
  Store32(out + 24, static_cast<uint32_t>(h.biXPelsPerMeter));
  Store32(out + 28, static_cast<uint32_t>(h.biYPelsPerMeter));
  Store32(out + 32, h.biClrUsed);
  Store32(out + 36, h.biClrImportant);
}

}  // namespace velto::bmp
