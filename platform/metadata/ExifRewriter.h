#pragma once
// The EXIF block of an output picture, made from its source's block by editing in place:
// Orientation becomes 1, the dimension tags that are present (ImageWidth/ImageLength in IFD0,
// PixelXDimension/PixelYDimension in the Exif directory) take the output's size, and IFD1 with
// its thumbnail goes, since it shows the source. Every other byte stays where it was, so maker
// notes and other values that point into the block by absolute offset keep pointing right.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velto::exif {

// The rewritten block, never longer than the source's; nothing when the source block is in doubt.
std::optional<std::vector<uint8_t>> RewriteForOutput(std::span<const uint8_t> block, uint32_t width, uint32_t height);

// The block without its location: IFD0's pointer to the GPS directory taken out of its table (the
// entries behind it move up by one) and the GPS directory with its values zeroed, except bytes
// another kept directory shares. Nothing when the block is in doubt: the caller then drops it.
std::optional<std::vector<uint8_t>> WithoutGps(std::span<const uint8_t> block);

}  // namespace velto::exif
