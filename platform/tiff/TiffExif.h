#pragma once
// A TIFF's EXIF as the program carries it, one block for every format: the file's first
// directory gives the descriptive text tags (Make, Model, DateTime, ...) and its Orientation, its
// Exif directory the rest. A block's GPS and interoperability directories, maker notes that
// point elsewhere and IFD1's thumbnail do not go into a TIFF.

#include <cstdint>
#include <vector>

#include "platform/tiff/TiffLibrary.h"

namespace velto::tiff {

// The EXIF block of the file's first directory (the current one): empty when it has neither an
// Exif directory nor any of the text tags, or when the file is a BigTIFF.
std::vector<uint8_t> ReadExifBlock(const File& file, TStream& stream, int orientation);

// Sets the text tags of block's IFD0 in the current directory.
void SetExifTextTags(TIFF* tiff, const std::vector<uint8_t>& block);

// Writes the Exif directory of block, when it has one, after the file's first directory, which
// is written already, and points that directory's ExifIFD tag to it.
void AddExifDirectory(TIFF* tiff, const std::vector<uint8_t>& block);

}  // namespace velto::tiff
