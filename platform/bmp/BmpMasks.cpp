/*
 * Checks BMP bitfield masks and turns masked 16- and 32-bit pixels into 8-bit blue, green, red and
 * alpha bytes. Each Channel keeps its mask's shift and its largest value. For channels up to 16
 * bits wide it also keeps a table filled from Scale.
 */
#include "platform/bmp/BmpMasks.h"

#include <bit>

namespace velto::bmp {

namespace {

// One run of set bits: adding its lowest bit carries through the whole run and clears it.
bool Contiguous(uint32_t mask) {
  // Widening to 64 bits lets a run that ends at bit 31 carry into bit 32 instead of wrapping. For
  // 0x7E0 the carry gives 0x800, and 0x800 & 0x7E0 = 0, so it passes; 0x5 gives 6 & 5 = 4 and
  // fails. Zero passes.
  const uint64_t m = mask;
  return ((m + (m & (~m + 1))) & m) == 0;
}

// Shifting a 32-bit value by 32 is undefined, so full-width pixels skip the shift.
bool FitsPixel(uint32_t mask, int bitCount) { return bitCount >= 32 || (mask >> bitCount) == 0; }

}  // namespace

bool ValidMasks(const ChannelMasks& m, int bitCount) {
  for (uint32_t colour : {m.red, m.green, m.blue})
    if (colour == 0 || !Contiguous(colour) || !FitsPixel(colour, bitCount)) return false;
  // Alpha may be zero, meaning no alpha channel, unlike the three colour masks.
  if (!Contiguous(m.alpha) || !FitsPixel(m.alpha, bitCount)) return false;
  const uint32_t all[] = {m.red, m.green, m.blue, m.alpha};
  uint32_t seen = 0;
  // No bit may belong to two channels.
  for (uint32_t mask : all) {
    if (seen & mask) return false;
    seen |= mask;
  }
  return true;
}

bool SameColorMasks(const ChannelMasks& a, const ChannelMasks& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

MaskedPixelDecoder::Channel::Channel(uint32_t channelMask) : mask(channelMask) {
  if (mask == 0) return;
  // For 0x7E0, shift is 5 and max is 63, which gives a 64-entry table.
  shift = std::countr_zero(mask);
  max = mask >> shift;
  if (max <= 0xFFFF) {
    table.resize(max + 1);
    for (uint64_t v = 0; v <= max; ++v) table[v] = Scale(v);
  }
}

MaskedPixelDecoder::MaskedPixelDecoder(const ChannelMasks& masks)
    : red_(masks.red), green_(masks.green), blue_(masks.blue), alpha_(masks.alpha) {}

void MaskedPixelDecoder::Row16ToBgr24(const uint8_t* src, int32_t width, uint8_t* dst) const {
  for (int32_t x = 0; x < width; ++x, src += 2, dst += 3) {
    const uint32_t pixel = src[0] | src[1] << 8;
    dst[0] = blue_.Get(pixel);
    dst[1] = green_.Get(pixel);
    dst[2] = red_.Get(pixel);
  }
}

void MaskedPixelDecoder::Row32ToBgra32(const uint8_t* src, int32_t width, uint8_t* dst) const {
  for (int32_t x = 0; x < width; ++x, src += 4, dst += 4) {
    const uint32_t pixel = uint32_t(src[0]) | uint32_t(src[1]) << 8 | uint32_t(src[2]) << 16 | uint32_t(src[3]) << 24;
    dst[0] = blue_.Get(pixel);
    dst[1] = green_.Get(pixel);
    dst[2] = red_.Get(pixel);
    dst[3] = alpha_.Get(pixel);
  }
}

}  // namespace velto::bmp
