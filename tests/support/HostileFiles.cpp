#include "support/HostileFiles.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "gif/GIFImage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/jpeg/JPEGImage.h"

namespace velto::testing {

namespace {

// ---- byte helpers

std::string Le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string Be16(uint32_t v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}
std::string Repeat(int byte, size_t count) { return std::string(count, static_cast<char>(byte)); }

// ---- GIF

// Codes packed least significant bit first, as GIF data is.
class CodePacker {
 public:
  void Put(uint32_t code, int width) {
    for (int i = 0; i < width; ++i, ++bits_) {
      if (bits_ % 8 == 0) bytes_ += '\0';
      if (code >> i & 1) bytes_.back() = static_cast<char>(bytes_.back() | 1 << (bits_ % 8));
    }
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  size_t bits_ = 0;
};

// Cut into sub-blocks of at most 255 bytes, each behind its length; no terminator.
std::string SubBlocks(const std::string& data) {
  std::string out;
  for (size_t at = 0; at < data.size(); at += 255) {
    const std::string part = data.substr(at, 255);
    out += static_cast<char>(part.size());
    out += part;
  }
  return out;
}

constexpr int kMinCodeSize = 2;  // four colours
constexpr uint32_t kClear = 1 << kMinCodeSize;
constexpr uint32_t kEnd = kClear + 1;
constexpr int kCodeWidth = kMinCodeSize + 1;

// Every pixel as a literal code, a clear code before each pair: the table never grows past the
// first code width, so each code keeps kCodeWidth bits.
std::string LzwLiterals(const std::string& pixels) {
  CodePacker packer;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (i % 2 == 0) packer.Put(kClear, kCodeWidth);
    packer.Put(static_cast<uint8_t>(pixels[i]), kCodeWidth);
  }
  packer.Put(kEnd, kCodeWidth);
  return packer.Bytes();
}

constexpr int kGifWidth = 7, kGifHeight = 5;

std::string GifPixels() {
  std::string pixels;
  for (int y = 0; y < kGifHeight; ++y)
    for (int x = 0; x < kGifWidth; ++x) pixels += static_cast<char>((x + y) % 4);
  return pixels;
}

// Flags: a global table of 4 entries (size field 1), colour resolution 2 bits.
std::string GifScreen(int width, int height, int flags = 0x91) {
  return Le16(width) + Le16(height) + Bytes({flags, 0, 0});
}
const std::string kGifHeader = "GIF89a";
const std::string kGifTable = Bytes({0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255});
const std::string kGifControl = Bytes({0x21, 0xF9, 4, 0, 0, 0, 0, 0});
std::string GifDescriptor(int width, int height, int flags = 0) {
  return "\x2C" + Le16(0) + Le16(0) + Le16(width) + Le16(height) + static_cast<char>(flags);
}
const std::string kGifData = static_cast<char>(kMinCodeSize) + SubBlocks(LzwLiterals(GifPixels())) + '\0';
const std::string kGifTrailer = ";";

std::string GifBefore(const std::string& descriptor) {
  return kGifHeader + GifScreen(kGifWidth, kGifHeight) + kGifTable + kGifControl + descriptor;
}
const std::string kGoodGif = GifBefore(GifDescriptor(kGifWidth, kGifHeight)) + kGifData + kGifTrailer;

// A code that is defined as its own prefix: 1, then the undefined 7 (entry 6 becomes "1 1"), then
// 0, which defines entry 7 with the code read before it, 7 itself, as prefix; reading 7 again
// (at 4 bits, the table having reached 8) follows that chain.
std::string GifSelfReferenceData() {
  CodePacker packer;
  packer.Put(1, 3);
  packer.Put(7, 3);
  packer.Put(0, 3);
  packer.Put(7, 4);
  return static_cast<char>(kMinCodeSize) + SubBlocks(packer.Bytes()) + '\0';
}

// Nothing but clear codes, to the end of the file: no end code, no terminator, no trailer.
std::string GifEndlessClearCodes() {
  CodePacker packer;
  for (int i = 0; i < 4000; ++i) packer.Put(kClear, kCodeWidth);
  return static_cast<char>(kMinCodeSize) + SubBlocks(packer.Bytes());
}

// ---- BMP

struct BmpSpec {
  int32_t width = 7;
  int32_t height = 5;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  uint32_t paletteEntries = 0;  // written after the header
  std::string pixels;
};

std::string Bmp(const BmpSpec& s) {
  std::string palette;
  for (uint32_t i = 0; i < s.paletteEntries; ++i)
    palette +=
        Bytes({static_cast<int>(i & 0xFF), static_cast<int>(255 - (i & 0xFF)), static_cast<int>(i * 7 & 0xFF), 0});
  const uint32_t offBits = 14 + 40 + static_cast<uint32_t>(palette.size());
  const uint32_t size = offBits + static_cast<uint32_t>(s.pixels.size());
  return "BM" + Le32(size) + Le32(0) + Le32(offBits) + Le32(40) + Le32(static_cast<uint32_t>(s.width)) +
         Le32(static_cast<uint32_t>(s.height)) + Le16(1) + Le16(s.bitCount) + Le32(s.compression) +
         Le32(static_cast<uint32_t>(s.pixels.size())) + Le32(2835) + Le32(2835) + Le32(s.colorsUsed) + Le32(0) +
         palette + s.pixels;
}

// Rows of 7 pixels at 24 bits take 21 bytes, padded to 24.
std::string Rows24(int rows) {
  std::string pixels;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < 21; ++x) pixels += static_cast<char>(x * 12 + y * 40);
    pixels += Repeat(0, 3);
  }
  return pixels;
}

const std::string kGoodBmp = Bmp({.pixels = Rows24(5)});

constexpr uint32_t kRle8 = 1, kRle4 = 2;

// A run-length picture of 7 x 5 with the given stream, 16 palette entries.
std::string RleBmp(uint32_t compression, const std::string& stream, int32_t height = 5, int32_t width = 7) {
  return Bmp({.width = width,
              .height = height,
              .bitCount = static_cast<uint16_t>(compression == kRle8 ? 8 : 4),
              .compression = compression,
              .paletteEntries = 16,
              .pixels = stream});
}

// Rows of one run each (index 3, or nibbles 0 and 3; then index 1 for padRun more pixels), then
// the end of the bitmap.
std::string RleRows(int runLength, int rows, int padRun = 0) {
  std::string stream;
  for (int y = 0; y < rows; ++y) {
    stream += Bytes({runLength, 3});
    if (padRun > 0) stream += Bytes({padRun, 1});
    stream += Bytes({0, 0});
  }
  return stream + Bytes({0, 1});
}

// Rows of width pixels in full runs of index 3, each ended by an end of line, until budget bytes
// are spent; no end of the bitmap. Far fewer rows than the bombs declare.
std::string RleRowsWithin(int width, size_t budget) {
  std::string row;
  for (int left = width; left > 0; left -= 255) row += Bytes({std::min(left, 255), 3});
  row += Bytes({0, 0});
  std::string stream;
  while (stream.size() + row.size() <= budget) stream += row;
  return stream;
}

// ---- JPEG

// A baseline JPEG whose every block is flat grey: each component has one Huffman table pair in
// which the only code, a single 0 bit, means "DC difference 0" and "end of block", so the
// entropy data is two 0 bits a block.
struct JpegParts {
  std::string soi = Bytes({0xFF, 0xD8});
  std::string app0;
  std::string dqt;
  std::string sof;
  std::string dht;
  std::string sos;
  std::string entropy;
  std::string eoi = Bytes({0xFF, 0xD9});
  std::string All() const { return soi + app0 + dqt + sof + dht + sos + entropy + eoi; }
};

std::string Sof(int width, int height, int components = 3, int precision = 8) {
  std::string sof = Bytes({0xFF, 0xC0}) + Be16(8 + 3 * components) + static_cast<char>(precision) + Be16(height) +
                    Be16(width) + static_cast<char>(components);
  for (int c = 1; c <= components; ++c) sof += Bytes({c, 0x11, 0});
  return sof;
}

JpegParts Jpeg(int width, int height, int components = 3, int precision = 8) {
  JpegParts j;
  j.app0 = Bytes({0xFF, 0xE0}) + Be16(16) + std::string("JFIF\0", 5) + Bytes({1, 1, 0, 0, 1, 0, 1, 0, 0});
  if (components == 4) j.app0 = Bytes({0xFF, 0xEE}) + Be16(14) + "Adobe" + Bytes({0, 100, 0, 0, 0, 0, 0});
  j.dqt = Bytes({0xFF, 0xDB}) + Be16(67) + '\0' + Repeat(1, 64);
  j.sof = Sof(width, height, components, precision);
  for (int tableClass : {0x00, 0x10}) j.dht += Bytes({0xFF, 0xC4}) + Be16(20) + Bytes({tableClass, 1}) + Repeat(0, 16);
  j.sos = Bytes({0xFF, 0xDA}) + Be16(6 + 2 * components) + static_cast<char>(components);
  for (int c = 1; c <= components; ++c) j.sos += Bytes({c, 0});
  j.sos += Bytes({0, 63, 0});
  const uint64_t blocks = uint64_t((width + 7) / 8) * uint64_t((height + 7) / 8) * uint64_t(components);
  j.entropy = Repeat(0, static_cast<size_t>((blocks * 2 + 7) / 8));
  return j;
}

// 24 x 16: six blocks a component, so the entropy data has bytes to cut.
const JpegParts kJpeg = Jpeg(24, 16);

// The picture of parts under another frame header, its data staying that of the small picture., the data staying that
// of the small picture.
std::string WithSof(JpegParts parts, const std::string& sof) {
  parts.sof = sof;
  return parts.All();
}

// The JPEG error text of the library's message number.
std::string JpegError(int code) { return "JPEG 错误 #" + std::to_string(code); }
// The library's numbers for the failures met below.
constexpr int kJerrBadComponentId = 5, kJerrBadLength = 11, kJerrBadPrecision = 15, kJerrEmptyImage = 32,
              kJerrImageTooBig = 41, kJerrInputEmpty = 42, kJerrNoImage = 51, kJerrNoSoi = 53, kJerrSofNoSos = 59;

// ---- messages

const std::string kPrematureEnd = "数据过早的结束";
const std::string kInvalidBitmap = "位图图像无效";

std::vector<HostileFile> MakeTable() {
  const std::string gifFront = kGifHeader + GifScreen(kGifWidth, kGifHeight) + kGifTable;
  const std::string descriptor = GifDescriptor(kGifWidth, kGifHeight);
  // Rows of 8 indices at 8 bits, the largest index given.
  const auto pixels8 = [](int largest) {
    std::string rows;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 8; ++x) rows += static_cast<char>(x * largest / 7);
    return rows;
  };
  const JpegParts& j = kJpeg;
  const std::string jpegFront = j.soi + j.app0;

  return {
      // GIF, cut at every block boundary and inside each block.
      {"gif-empty.gif", "", kPrematureEnd},
      {"gif-cut-in-signature.gif", "GIF8", kPrematureEnd},
      {"gif-cut-after-header.gif", kGifHeader, kPrematureEnd},
      {"gif-cut-in-screen.gif", kGifHeader + GifScreen(kGifWidth, kGifHeight).substr(0, 4), kPrematureEnd},
      {"gif-cut-after-screen.gif", kGifHeader + GifScreen(kGifWidth, kGifHeight), kPrematureEnd},
      {"gif-cut-in-global-table.gif", kGifHeader + GifScreen(kGifWidth, kGifHeight) + kGifTable.substr(0, 7),
       kPrematureEnd},
      // Without frames there is no picture to convert: its JPEG would be empty.
      HostileFile("gif-cut-after-global-table.gif", gifFront, "").FailingIn("gif2jpg", JpegError(kJerrEmptyImage)),
      {"gif-cut-in-control-extension.gif", gifFront + kGifControl.substr(0, 5), ""},
      {"gif-cut-after-control-extension.gif", gifFront + kGifControl, ""},
      {"gif-cut-in-comment.gif", gifFront + Bytes({0x21, 0xFE, 40}) + "only part of forty bytes", kPrematureEnd},
      {"gif-cut-in-application-extension.gif", gifFront + Bytes({0x21, 0xFF, 11}) + "NETSC", kPrematureEnd},
      {"gif-loop-sub-block-too-short.gif",
       gifFront + Bytes({0x21, 0xFF, 11}) + "NETSCAPE2.0" + Bytes({1, 1, 0}) + descriptor + kGifData + kGifTrailer,
       "无效的 GIF 数据"},
      {"gif-unknown-extension.gif",
       gifFront + Bytes({0x21, 0x77, 3}) + "abc" + '\0' + descriptor + kGifData + kGifTrailer, "未知的扩展类型"},
      {"gif-cut-in-descriptor.gif", gifFront + kGifControl + descriptor.substr(0, 6), kPrematureEnd},
      {"gif-cut-after-descriptor.gif", gifFront + kGifControl + descriptor, ""},
      {"gif-cut-in-local-table.gif",
       gifFront + kGifControl + GifDescriptor(kGifWidth, kGifHeight, 0x81) + kGifTable.substr(0, 5), kPrematureEnd},
      {"gif-cut-in-lzw-sub-block.gif", GifBefore(descriptor) + kGifData.substr(0, kGifData.size() / 2), ""},
      {"gif-cut-before-terminator.gif", GifBefore(descriptor) + kGifData.substr(0, kGifData.size() - 1), ""},
      {"gif-without-trailer.gif", GifBefore(descriptor) + kGifData, ""},
      // LZW data that never ends.
      {"gif-sub-block-longer-than-file.gif", GifBefore(descriptor) + Bytes({kMinCodeSize, 255}) + Repeat(0x4C, 100),
       ""},
      {"gif-only-clear-codes.gif", GifBefore(descriptor) + GifEndlessClearCodes(), ""},
      {"gif-self-referencing-code.gif", GifBefore(descriptor) + GifSelfReferenceData() + kGifTrailer,
       "循环解码器表条目"},
      {"gif-code-size-12.gif", GifBefore(descriptor) + Bytes({12, 2, 0xFF, 0xFF, 0}) + kGifTrailer, ""},
      // Absurd sizes: a 65535 x 65535 frame is beyond the largest picture read; the message names
      // the bytes of its indices.
      {"gif-frame-65535-tiny-data.gif", gifFront + GifDescriptor(65535, 65535) + kGifData + kGifTrailer,
       "内存不足，无法分配 4294836225 字节"},
      // A screen far larger than its file could paint; the message names the bytes of the painted
      // screen. Up to 4096 x 4096 a screen is taken as declared.
      {"gif-screen-16384-two-tiny-frames.gif",
       kGifHeader + GifScreen(16384, 16384) + kGifTable + kGifControl + descriptor + kGifData + kGifControl +
           descriptor + kGifData + kGifTrailer,
       "内存不足，无法分配 805306368 字节"},
      {"gif-screen-4097x4096-tiny-frame.gif",
       kGifHeader + GifScreen(4097, 4096) + kGifTable + kGifControl + descriptor + kGifData + kGifTrailer,
       "内存不足，无法分配 50343936 字节"},
      {"gif-screen-4096-tiny-frame.gif", GifOnLargeScreen(4096), ""},
      // The same of a frame: its indices.
      {"gif-frame-16384-tiny-data.gif", gifFront + GifDescriptor(16384, 16384) + kGifData + kGifTrailer,
       "内存不足，无法分配 268435456 字节"},
      // Tables the flags announce but the file does not hold, or holds larger than announced.
      {"gif-global-table-announced-not-held.gif",
       kGifHeader + GifScreen(kGifWidth, kGifHeight, 0x97) + kGifControl + descriptor + kGifData + kGifTrailer,
       kPrematureEnd},
      {"gif-local-table-announced-not-held.gif",
       GifBefore(GifDescriptor(kGifWidth, kGifHeight, 0x87)) + kGifData + kGifTrailer, kPrematureEnd},
      // The extra entries are read as an unknown block, which ends the frames: there are none.
      HostileFile("gif-global-table-larger-than-announced.gif",
                  gifFront + Repeat(0x99, 12) + kGifControl + descriptor + kGifData + kGifTrailer, "")
          .FailingIn("gif2jpg", JpegError(kJerrEmptyImage)),
      // Zero-sized frames and screens.
      {"gif-zero-size-frame.gif", GifBefore(GifDescriptor(0, 0)) + kGifData + kGifTrailer, ""},
      // The picture's size is the screen's, whatever its frames: nothing to scale, and converted,
      // an empty JPEG.
      HostileFile("gif-zero-size-screen.gif",
                  kGifHeader + GifScreen(0, 0) + kGifTable + kGifControl + descriptor + kGifData + kGifTrailer,
                  "源位图太小！")
          .FailingIn("gif2jpg", JpegError(kJerrEmptyImage)),
      HostileFile("gif-zero-size-screen-and-frame.gif",
                  kGifHeader + GifScreen(0, 0) + kGifTable + kGifControl + GifDescriptor(0, 0) + kGifData + kGifTrailer,
                  "源位图太小！")
          .FailingIn("gif2jpg", JpegError(kJerrEmptyImage)),
      {"gif-not-a-gif.gif", kGoodBmp, "无效的 GIF 签名"},

      // BMP, cut inside each part.
      {"bmp-empty.bmp", "", kInvalidBitmap},
      {"bmp-cut-in-file-header.bmp", kGoodBmp.substr(0, 9), kInvalidBitmap},
      {"bmp-cut-in-info-header.bmp", kGoodBmp.substr(0, 14 + 22), kInvalidBitmap},
      {"bmp-cut-in-palette.bmp", RleBmp(kRle8, RleRows(7, 5)).substr(0, 14 + 40 + 30), kInvalidBitmap},
      {"bmp-cut-in-pixel-rows.bmp", kGoodBmp.substr(0, kGoodBmp.size() - 30), kInvalidBitmap},
      // The same, with the file size field matching the cut.
      {"bmp-rows-missing-size-agrees.bmp", Bmp({.pixels = Rows24(3)}), kInvalidBitmap},
      // Declared dimensions.
      {"bmp-65535-square.bmp", Bmp({.width = 65535, .height = 65535, .pixels = Rows24(2)}), kInvalidBitmap},
      {"bmp-100000-square.bmp", Bmp({.width = 100000, .height = 100000, .pixels = Rows24(2)}), kInvalidBitmap},
      {"bmp-rle8-65535-square.bmp", RleBmp(kRle8, Bytes({0, 1}), 65535, 65535), kInvalidBitmap},
      // Decompression bombs: 32 KB of run-length data declaring 1.7 and 1.8 gigapixels.
      {"bmp-rle8-bomb-900x1900000.bmp", RleBmp(kRle8, RleRowsWithin(900, 32 << 10), 1900000, 900), kInvalidBitmap},
      {"bmp-rle8-bomb-60000x30000.bmp", RleBmp(kRle8, RleRowsWithin(60000, 32 << 10), 30000, 60000), kInvalidBitmap},
      // One very long side, with just the data the run-length rule asks for: the resampler's
      // tables and strips grow with a side, so each side is bounded as JPEG and GIF bound theirs.
      {"bmp-rle8-16777216x1.bmp", RleBmp(kRle8, Bytes({0, 1}) + Repeat(0, (64 << 10) - 2), 1, 16777216),
       "内存不足，无法分配 50331648 字节"},
      {"bmp-rle8-268435456x1.bmp", RleBmp(kRle8, Bytes({0, 1}) + Repeat(0, (1 << 20) - 2), 1, 268435456),
       "内存不足，无法分配 805306368 字节"},
      {"bmp-rle8-2767000x97.bmp", RleBmp(kRle8, Bytes({0, 1}) + Repeat(0, (1 << 20) - 2), 97, 2767000),
       "内存不足，无法分配 805197000 字节"},
      {"bmp-rle8-65536x2.bmp", RleBmp(kRle8, RleRowsWithin(65536, 2 * 518), 2, 65536),
       "内存不足，无法分配 393216 字节"},
      // The longest side read; JPEG itself stops at 65500.
      HostileFile("bmp-rle8-65535x2.bmp", RleBmp(kRle8, RleRowsWithin(65535, 2 * 516), 2, 65535), "")
          .FailingIn("bmp2jpg", JpegError(kJerrImageTooBig)),
      {"bmp-top-down.bmp", Bmp({.height = -5, .pixels = Rows24(5)}), ""},
      {"bmp-height-most-negative.bmp", Bmp({.height = INT32_MIN, .pixels = Rows24(5)}), kInvalidBitmap},
      {"bmp-zero-width.bmp", Bmp({.width = 0, .pixels = Rows24(5)}), kInvalidBitmap},
      {"bmp-zero-height.bmp", Bmp({.height = 0, .pixels = Rows24(5)}), kInvalidBitmap},
      // Palettes.
      {"bmp-palette-announced-not-held.bmp",
       Bmp({.width = 8, .bitCount = 8, .colorsUsed = 256, .paletteEntries = 2, .pixels = pixels8(1)}), kInvalidBitmap},
      {"bmp-palette-larger-than-announced.bmp",
       Bmp({.width = 8, .bitCount = 8, .colorsUsed = 2, .paletteEntries = 256, .pixels = pixels8(1)}), ""},
      // Written as GIF, an 8-bit picture keeps its own colour table, which cannot index these.
      HostileFile("bmp-indices-beyond-palette.bmp",
                  Bmp({.width = 8, .bitCount = 8, .colorsUsed = 2, .paletteEntries = 2, .pixels = pixels8(255)}), "")
          .FailingIn("bmp2gif", "颜色不在颜色表中"),
      // Run-length data off the edges of the bitmap.
      {"bmp-rle8-valid.bmp", RleBmp(kRle8, RleRows(7, 5)), ""},
      {"bmp-rle8-runs-into-row-padding.bmp", RleBmp(kRle8, RleRows(7, 5, 1)), ""},
      {"bmp-rle8-run-past-row-padding.bmp", RleBmp(kRle8, RleRows(9, 1)), kInvalidBitmap},
      {"bmp-rle8-rows-past-top.bmp", RleBmp(kRle8, RleRows(7, 6)), kInvalidBitmap},
      {"bmp-rle8-delta-past-right-edge.bmp", RleBmp(kRle8, Bytes({0, 2, 9, 0, 0, 1})), kInvalidBitmap},
      {"bmp-rle8-delta-past-top.bmp", RleBmp(kRle8, Bytes({0, 2, 0, 6, 0, 1})), kInvalidBitmap},
      {"bmp-rle8-literal-past-right-edge.bmp", RleBmp(kRle8, Bytes({0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 1})),
       kInvalidBitmap},
      {"bmp-rle8-literal-past-end-of-data.bmp", RleBmp(kRle8, Bytes({0, 6, 1, 2})), kInvalidBitmap},
      {"bmp-rle4-run-past-right-edge.bmp", RleBmp(kRle4, RleRows(9, 1)), kInvalidBitmap},
      {"bmp-rle4-literal-past-right-edge.bmp", RleBmp(kRle4, Bytes({0, 9, 0x12, 0x34, 0x56, 0x78, 0x90, 0, 0, 1})),
       kInvalidBitmap},
      {"bmp-rle4-delta-past-top.bmp", RleBmp(kRle4, Bytes({0, 2, 1, 9, 0, 1})), kInvalidBitmap},
      {"bmp-rle-top-down.bmp", RleBmp(kRle8, RleRows(7, 5), -5), kInvalidBitmap},
      {"bmp-not-a-bmp.bmp", kGoodGif, kInvalidBitmap},

      // JPEG, cut inside each segment.
      {"jpg-empty.jpg", "", JpegError(kJerrInputEmpty)},
      {"jpg-cut-in-soi.jpg", j.soi.substr(0, 1), JpegError(kJerrNoSoi)},
      {"jpg-cut-after-soi.jpg", j.soi, JpegError(kJerrNoImage)},
      {"jpg-cut-in-app0.jpg", j.soi + j.app0.substr(0, 9), JpegError(kJerrNoImage)},
      {"jpg-cut-in-dqt.jpg", jpegFront + j.dqt.substr(0, 30), JpegError(kJerrNoImage)},
      {"jpg-cut-in-sof.jpg", jpegFront + j.dqt + j.sof.substr(0, 8), JpegError(kJerrBadLength)},
      {"jpg-cut-after-sof.jpg", jpegFront + j.dqt + j.sof, JpegError(kJerrSofNoSos)},
      {"jpg-cut-in-sos.jpg", jpegFront + j.dqt + j.sof + j.dht + j.sos.substr(0, 7), JpegError(kJerrBadComponentId)},
      {"jpg-cut-in-entropy-data.jpg", jpegFront + j.dqt + j.sof + j.dht + j.sos + j.entropy.substr(0, 2), ""},
      {"jpg-without-eoi.jpg", jpegFront + j.dqt + j.sof + j.dht + j.sos + j.entropy, ""},
      // Absurd dimensions and formats.
      {"jpg-sof-65535-square.jpg", WithSof(kJpeg, Sof(65535, 65535)), JpegError(kJerrImageTooBig)},
      {"jpg-sof-zero-size.jpg", Jpeg(0, 0).All(), JpegError(kJerrEmptyImage)},
      {"jpg-12-bit.jpg", Jpeg(24, 16, 3, 12).All(), JpegError(kJerrBadPrecision)},
      {"jpg-cmyk.jpg", Jpeg(24, 16, 4).All(), ""},
      {"jpg-not-a-jpeg.jpg", kGoodGif, JpegError(kJerrNoSoi)},

      // Not files, or files nobody may read.
      {"folder.jpg", "", "无法打开文件 folder.jpg", HostileKind::Folder},
      {"locked.gif", kGoodGif, "无法打开文件 locked.gif", HostileKind::Unreadable},
      // Odd names of good files: these are resized.
      {"with spaces  in it.jpg", kJpeg.All(), ""},
      {"quotes 'single' \"double\".gif", kGoodGif, ""},
      {"new\nline.bmp", kGoodBmp, ""},
      {"latin1 \xE9t\xE9 \xFF.jpg", kJpeg.All(), ""},
  };
}

}  // namespace

const std::vector<HostileFile>& HostileFiles() {
  static const std::vector<HostileFile> table = MakeTable();
  return table;
}

std::vector<HostileFile> LargePictures() {
  // The BMP's run-length stream carries the data that lets it declare that many pixels.
  constexpr int kSide = 20000;
  return {
      {"large.gif",
       kGifHeader + GifScreen(kSide, kSide) + kGifTable + GifDescriptor(kSide, kSide) + kGifData + kGifTrailer, ""},
      {"large.bmp", RleBmp(kRle8, Bytes({0, 1}) + Repeat(0, 1600000), kSide, kSide), ""},
      {"large.jpg", WithSof(kJpeg, Sof(kSide, kSide)), ""},
  };
}

std::string GifOnLargeScreen(int side) {
  return kGifHeader + GifScreen(side, side) + kGifTable + GifDescriptor(kGifWidth, kGifHeight) + kGifData + kGifTrailer;
}

std::string ValidFile(const std::string& extension) {
  if (extension == ".gif") return kGoodGif;
  if (extension == ".bmp") return kGoodBmp;
  if (extension == ".jpg") return kJpeg.All();
  throw std::invalid_argument("no valid file for " + extension);
}

void WriteHostileFile(const std::filesystem::path& folder, const HostileFile& file) {
  const std::filesystem::path path = folder / file.name;
  if (file.kind == HostileKind::Folder) {
    std::filesystem::create_directory(path);
    return;
  }
  std::ofstream(path, std::ios::binary) << file.bytes;
  if (file.kind == HostileKind::Unreadable) std::filesystem::permissions(path, std::filesystem::perms::none);
}

int LongerSide(const std::string& path) {
  try {
    const std::string ext = std::filesystem::path(path).extension().string();
    std::unique_ptr<TGraphic> picture;
    if (ext == ".gif")
      picture = std::make_unique<TGIFImage>();
    else if (ext == ".bmp")
      picture = std::make_unique<TBitmap>();
    else
      picture = std::make_unique<TJPEGImage>();
    picture->LoadFromFile(path);
    return std::max(picture->Width(), picture->Height());
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace velto::testing
