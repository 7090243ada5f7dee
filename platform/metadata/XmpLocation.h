#pragma once
// Where a photo was taken, as an XMP packet states it: the exif:GPS... properties.

#include <cstdint>
#include <vector>

namespace velto {

// Each exif:GPS... property, as an attribute (exif:GPSLatitude="...") or as an element with its
// content (<exif:GPSLatitude>...</exif:GPSLatitude>), becomes blanks. The packet keeps its length
// and stays well-formed: XML allows white space wherever a property stood.
void BlankXmpLocation(std::vector<uint8_t>& packet);

// Whether the packet names any exif:GPS... property.
bool XmpHasLocation(const std::vector<uint8_t>& packet);

}  // namespace velto
