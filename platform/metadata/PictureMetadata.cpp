/*
 * Works on the format-neutral metadata set: reads its orientation from the EXIF block, derives the
 * set for an upright output of a new size, removes what a strip setting names, and recovers the
 * bare TIFF block from the forms in which formats store it. ForOutput and Stripped are separate
 * steps, and ForOutput applies no strip.
 */
#include "platform/metadata/PictureMetadata.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/metadata/ExifParser.h"
#include "platform/metadata/ExifRewriter.h"
#include "platform/metadata/XmpLocation.h"
#include "platform/metadata/XmpOrientation.h"

namespace velto {

namespace {

bool StartsWithTiffHeader(const uint8_t* p, size_t size) {
  return size >= 4 && ((p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0) ||
                       (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42));
}

}  // namespace

int PictureMetadata::Orientation() const { return exif.empty() ? 1 : exif::ReadOrientation(exif); }

PictureMetadata PictureMetadata::ForOutput(uint32_t width, uint32_t height) const {
  PictureMetadata out;
  if (!exif.empty()) {
    // When the rewrite fails, out.exif stays empty, so the source's block with its old orientation
    // and thumbnail is never carried over.
    if (std::optional<std::vector<uint8_t>> block = exif::RewriteForOutput(exif, width, height)) out.exif = *block;
  }
  out.xmp = xmp;
  SetXmpOrientationToOne(out.xmp);
  out.icc = icc;
  return out;
}

PictureMetadata PictureMetadata::Stripped(MetadataStrip strip) const {
  PictureMetadata out = *this;
  if (strip == MetadataStrip::All) {
    out.exif.clear();
    out.xmp.clear();
  } else if (strip == MetadataStrip::Location) {
    // value_or drops the whole block when WithoutGps cannot parse it, so no location survives in a
    // block in doubt.
    if (!exif.empty()) out.exif = exif::WithoutGps(exif).value_or(std::vector<uint8_t>{});
    BlankXmpLocation(out.xmp);
  }
  return out;
}

std::vector<uint8_t> TiffBlockOf(const std::vector<uint8_t>& stored) {
  constexpr std::string_view kExifHeader{"Exif\0\0", 6};
  const uint8_t* p = stored.data();
  size_t size = stored.size();
  if (StartsWithTiffHeader(p, size)) return stored;
  if (size >= kExifHeader.size() && std::equal(kExifHeader.begin(), kExifHeader.end(), p,
                                               [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }))
    return {p + kExifHeader.size(), p + size};
  // HEIF: a 4-byte big-endian offset from its end to the TIFF header.
  if (size >= 4) {
    const size_t offset = (size_t{p[0]} << 24) | (size_t{p[1]} << 16) | (size_t{p[2]} << 8) | p[3];
    // Checking offset against size - 4 first keeps p + 4 + offset inside the buffer; for example,
    // 20 stored bytes with offset 6 leave 10 bytes, which must start with a TIFF header.
    if (offset <= size - 4 && StartsWithTiffHeader(p + 4 + offset, size - 4 - offset)) return {p + 4 + offset, p + size};
  }
  return {};
}

}  // namespace velto
