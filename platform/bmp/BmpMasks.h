#pragma once
// Pixels laid out by channel masks: 16- and 32-bit files with bitfields compression.

#include <cstdint>
#include <vector>

#include "platform/bmp/BmpHeaders.h"

namespace velto::bmp {

// The layouts that are stored as they are, without conversion.
inline constexpr ChannelMasks kMasks555{0x7C00, 0x03E0, 0x001F, 0};
inline constexpr ChannelMasks kMasks565{0xF800, 0x07E0, 0x001F, 0};
inline constexpr ChannelMasks kMasks8888{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};

// True when red, green and blue are each one non-empty run of bits inside a pixel of bitCount
// bits, alpha is empty or one such run, and no two masks share a bit.
bool ValidMasks(const ChannelMasks& masks, int bitCount);

// True when red, green and blue match (alpha aside).
bool SameColorMasks(const ChannelMasks& a, const ChannelMasks& b);

// Converts rows of masked pixels to 8 bits per channel. Each channel's range 0..max is scaled to
// 0..255 with rounding (v * 255 / max), so that a 5-bit 31 and a 3-bit 7 both become 255.
class MaskedPixelDecoder {
 public:
  explicit MaskedPixelDecoder(const ChannelMasks& masks);

  // 16-bit little-endian pixels to blue, green, red; alpha is dropped.
  void Row16ToBgr24(const uint8_t* src, int32_t width, uint8_t* dst) const;
  // 32-bit little-endian pixels to blue, green, red, alpha; alpha is 0 without an alpha mask.
  void Row32ToBgra32(const uint8_t* src, int32_t width, uint8_t* dst) const;

 private:
  struct Channel {
    uint32_t mask = 0;
    int shift = 0;               // bit position of the mask's lowest bit
    uint64_t max = 0;            // mask >> shift; 0 for an absent channel
    std::vector<uint8_t> table;  // scaled value of every v in 0..max, when max < 2^16
    explicit Channel(uint32_t channelMask);
    uint8_t Scale(uint64_t v) const { return max == 0 ? 0 : static_cast<uint8_t>((v * 255 + max / 2) / max); }
    uint8_t Get(uint32_t pixel) const {
      const uint32_t v = (pixel & mask) >> shift;
      return table.empty() ? Scale(v) : table[v];
    }
  };
  Channel red_, green_, blue_, alpha_;
};

}  // namespace velto::bmp
