#pragma once
// The on-disk headers of BMP files: the file header and every info header variant in use
// (OS/2 1.x core header, OS/2 2.x header and its 16-byte short form, Windows 3.x, the 52- and
// 56-byte extensions, v4 and v5), each read into one widened struct and written in the
// 40-byte form. All fields are little-endian on disk.

#include <cstddef>
#include <cstdint>

namespace velto::bmp {

inline constexpr uint16_t kSignature = 0x4D42;  // "BM"

inline constexpr uint32_t kFileHeaderBytes = 14;
inline constexpr uint32_t kCoreHeaderBytes = 12;      // OS/2 1.x: 16-bit sizes, RGB triples
inline constexpr uint32_t kOs2ShortHeaderBytes = 16;  // OS/2 2.x cut after the bit count
inline constexpr uint32_t kInfoHeaderBytes = 40;      // Windows 3.x
inline constexpr uint32_t kV2HeaderBytes = 52;        // + red, green, blue masks
inline constexpr uint32_t kV3HeaderBytes = 56;        // + alpha mask
inline constexpr uint32_t kOs2HeaderBytes = 64;       // OS/2 2.x full header
inline constexpr uint32_t kV4HeaderBytes = 108;
inline constexpr uint32_t kV5HeaderBytes = 124;

// biCompression values.
inline constexpr uint32_t kBiRgb = 0;
inline constexpr uint32_t kBiRle8 = 1;
inline constexpr uint32_t kBiRle4 = 2;
inline constexpr uint32_t kBiBitfields = 3;  // Huffman 1D under an OS/2 2.x header
inline constexpr uint32_t kBiJpeg = 4;       // RLE24 under an OS/2 2.x header
inline constexpr uint32_t kBiPng = 5;
inline constexpr uint32_t kBiAlphaBitfields = 6;

struct ChannelMasks {
  uint32_t red = 0;
  uint32_t green = 0;
  uint32_t blue = 0;
  uint32_t alpha = 0;  // 0: the format has no alpha channel
  friend bool operator==(const ChannelMasks&, const ChannelMasks&) = default;
};

struct BitmapFileHeader {
  uint16_t bfType = kSignature;
  uint32_t bfSize = 0;  // bytes, whole file (some OS/2 writers put the header size here)
  uint16_t bfReserved1 = 0;
  uint16_t bfReserved2 = 0;
  uint32_t bfOffBits = 0;  // bytes from the start of the file to the first pixel row
};

// Any info header variant, widened; fields the variant lacks read as 0.
struct BitmapInfoHeader {
  uint32_t biSize = kInfoHeaderBytes;  // bytes on disk: tells the variant
  int32_t biWidth = 0;                 // pixels
  int32_t biHeight = 0;                // pixels; negative: rows stored top-down
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;  // bits per pixel
  uint32_t biCompression = kBiRgb;
  uint32_t biSizeImage = 0;     // bytes of pixel data, 0 when not given
  int32_t biXPelsPerMeter = 0;  // pixels per metre
  int32_t biYPelsPerMeter = 0;  // pixels per metre
  uint32_t biClrUsed = 0;       // colour table entries, 0: as many as the gap holds
  uint32_t biClrImportant = 0;  // entries
  // Only meaningful with (alpha) bitfields compression. A 40-byte header keeps them in the
  // 12 or 16 bytes after it; they are folded in here.
  ChannelMasks masks;
  // Where the colour table starts and how wide its entries are, both fixed by the variant.
  size_t colorTableOffset = 0;   // bytes from the start of the file
  uint32_t colorEntryBytes = 4;  // 3 for OS/2 1.x RGB triples

  bool IsOs2V2() const { return biSize == kOs2ShortHeaderBytes || biSize == kOs2HeaderBytes; }
};

// Raise EInvalidGraphic "位图图像无效" when the header is missing, cut short or of an unknown
// variant. Neither reads outside [data, data + size).
BitmapFileHeader ReadFileHeader(const uint8_t* data, size_t size);
BitmapInfoHeader ReadInfoHeader(const uint8_t* data, size_t size);

// Write the 14-byte file header and the 40-byte info header.
void WriteFileHeader(const BitmapFileHeader& header, uint8_t* out);
void WriteInfoHeader(const BitmapInfoHeader& header, uint8_t* out);

[[noreturn]] void ThrowInvalidBitmap();

}  // namespace velto::bmp
