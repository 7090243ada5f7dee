/*
 * Lets the tests run giflib entirely in memory and build or take apart one-frame GIF files by
 * hand. Decoding gives giflib a read cursor over a byte vector as its user data, and encoding
 * gives it a write callback that appends to a vector. Each giflib failure closes the handle, if
 * one was opened, and throws std::runtime_error with giflib's error text. WrapImageData writes the
 * header, grey table, image descriptor and trailer around raw image data, and ImageDataOffset
 * walks those same structures to find where a file's first frame data begins.
 */
#include "GiflibReference.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "CodeStream.h"

namespace velto::test {
namespace {

// The vector being read and the next unread offset; giflib receives its address as UserData, so it
// must outlive the GifFileType.
struct TReadCursor {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

// Copies at most n bytes and returns fewer, down to 0, once the data runs out; pos only grows by
// count, which is at most left, so pos never passes size and left never wraps.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int n) {
  auto* cursor = static_cast<TReadCursor*>(gif->UserData);
  const size_t left = cursor->bytes->size() - cursor->pos;
  const size_t count = std::min(left, static_cast<size_t>(n));
  std::memcpy(out, cursor->bytes->data() + cursor->pos, count);
  cursor->pos += count;
  return static_cast<int>(count);
}

// Appends every byte and always reports all n as written, so a giflib write never fails here.
int WriteToMemory(GifFileType* gif, const GifByteType* in, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), in, in + n);
  return n;
}

// GifErrorString can return null for a code it does not know, so "?" takes its place in the
// message.
[[noreturn]] void Fail(const char* what, int error) {
  const char* text = GifErrorString(error);
  throw std::runtime_error(std::string("giflib ") + what + ": " + (text ? text : "?"));
}

// Low byte first, as GIF stores 16-bit fields: 300 becomes 0x2C then 0x01.
void AppendLe16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

std::vector<TReferenceFrame> GiflibDecode(const std::vector<uint8_t>& file) {
  TReadCursor cursor{&file, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&cursor, ReadFromMemory, &error);
  if (gif == nullptr) Fail("DGifOpen", error);
  // On failure the error sits in gif->Error, which is saved before DGifCloseFile releases gif.
  if (DGifSlurp(gif) != GIF_OK) {
    const int slurpError = gif->Error;
    DGifCloseFile(gif, &error);
    Fail("DGifSlurp", slurpError);
  }
  std::vector<TReferenceFrame> frames;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    TReferenceFrame frame;
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    frame.interlaced = image.ImageDesc.Interlace;
    // Copies width times height bytes from RasterBits, one byte per pixel.
    const size_t area = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    frame.pixels.assign(image.RasterBits, image.RasterBits + area);
    frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return frames;
}

std::vector<uint8_t> GiflibEncode(const std::vector<uint8_t>& pixels, int width, int height, int bits,
                                  bool interlaced) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToMemory, &error);
  if (gif == nullptr) Fail("EGifOpen", error);
  // Grey ramp of 2^bits entries from 0 to 255: for bits 2, entries 0, 85, 170, 255; a one-entry
  // table divides by 1 instead of 0.
  std::vector<GifColorType> colors(static_cast<size_t>(1) << bits);
  for (size_t i = 0; i < colors.size(); ++i) {
    const auto grey = static_cast<GifByteType>(i * 255 / (colors.size() > 1 ? colors.size() - 1 : 1));
    colors[i] = {grey, grey, grey};
  }
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
  // The && skips the image descriptor if the screen descriptor fails, and the map is freed on both
  // paths before the error is handled.
  const bool ok = EGifPutScreenDesc(gif, width, height, bits, 0, map) == GIF_OK &&
                  EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr) == GIF_OK;
  GifFreeMapObject(map);
  if (!ok) {
    const int putError = gif->Error;
    EGifCloseFile(gif, &error);
    Fail("EGifPut...Desc", putError);
  }
  // giflib sends the lines in the order given: an interlaced frame is given in pass order.
  std::vector<int> rows = InterlacedRowOrder(height);
  // InterlacedRowOrder gives the rows in pass order, so sorting it yields 0 to height-1: height 5
  // turns {0,4,2,1,3} into {0,1,2,3,4}.
  if (!interlaced) std::sort(rows.begin(), rows.end());
  for (int r : rows) {
    // Row r starts r*width bytes into pixels; the const_cast only satisfies EGifPutLine's
    // non-const parameter.
    auto* line = const_cast<GifPixelType*>(pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(width));
    if (EGifPutLine(gif, line, width) != GIF_OK) {
      const int lineError = gif->Error;
      EGifCloseFile(gif, &error);
      Fail("EGifPutLine", lineError);
    }
  }
  // Closing writes the rest of the data and the trailer, so the file is only complete after this
  // succeeds.
  if (EGifCloseFile(gif, &error) != GIF_OK) Fail("EGifCloseFile", error);
  return out;
}

std::vector<uint8_t> WrapImageData(const std::vector<uint8_t>& imageData, int width, int height, int bits,
                                   bool interlaced) {
  // A GIF colour table has at least 2 entries, so bits 0 still gets a 1-bit table.
  const int tableBits = bits < 1 ? 1 : bits;
  std::vector<uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
  AppendLe16(out, width);
  AppendLe16(out, height);
  // Bit 0x80 marks a global table; colour resolution goes in bits 4 to 6 and table size in bits 0
  // to 2. For tableBits 8 this gives 0x80|0x70|0x07 = 0xF7.
  out.push_back(static_cast<uint8_t>(0x80 | (tableBits - 1) << 4 | (tableBits - 1)));
  out.push_back(0);  // background index
  out.push_back(0);  // aspect
  const int entries = 1 << tableBits;
  for (int i = 0; i < entries; ++i) {
    const auto grey = static_cast<uint8_t>(entries > 1 ? i * 255 / (entries - 1) : 0);
    out.insert(out.end(), {grey, grey, grey});
  }
  // Image descriptor: separator, left and top 0, then width and height, then flags with only the
  // interlace bit 0x40 and no local table. The image data follows as given, then the trailer 0x3B.
  out.push_back(0x2C);
  AppendLe16(out, 0);
  AppendLe16(out, 0);
  AppendLe16(out, width);
  AppendLe16(out, height);
  out.push_back(interlaced ? 0x40 : 0x00);
  out.insert(out.end(), imageData.begin(), imageData.end());
  out.push_back(0x3B);
  return out;
}

size_t ImageDataOffset(const std::vector<uint8_t>& file) {
  // A table flagged by 0x80 holds 3 bytes per entry and 2^(N+1) entries, where N is the low 3
  // bits: N=7 gives 768 bytes.
  auto tableSize = [](uint8_t flags) { return flags & 0x80 ? 3u << ((flags & 7) + 1) : 0u; };
  // 6 header bytes plus the 7-byte logical screen descriptor make 13; byte 10 holds that
  // descriptor's flags.
  size_t pos = 13 + tableSize(file.at(10));
  for (;;) {
    const uint8_t introducer = file.at(pos);
    // The descriptor is 10 bytes with its flags at pos+9; any local table follows it, and the
    // minimum code size byte comes next.
    if (introducer == 0x2C) return pos + 10 + tableSize(file.at(pos + 9));
    if (introducer != 0x21) throw std::runtime_error("no image descriptor");
    pos += 2;  // introducer and label, then the sub-blocks
    while (file.at(pos) != 0) pos += 1 + file[pos];
    ++pos;
  }
}

}  // namespace velto::test
