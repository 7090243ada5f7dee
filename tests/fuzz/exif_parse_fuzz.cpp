// libFuzzer target: the EXIF parser, the rewrite of a block for an output, and the rules for a
// source's metadata segments. Input starting like a JPEG file (FF D8) has its segments up to the
// first scan handed over as a source's are; any other input is taken as an EXIF (TIFF) block.
// Besides the sanitizers' findings, a breach of what must hold of the results traps.
// Built and run by tests/fuzz/run-fuzz.sh exif_parse_fuzz.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/metadata/ExifParser.h"
#include "platform/metadata/ExifRewriter.h"
#include "platform/metadata/JpegMetadata.h"

namespace {

using namespace velto;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// A block that reads is rewritten into one that reads again, no longer, with Orientation 1,
// without IFD1, and that a second rewrite leaves as it is.
void CheckBlock(std::span<const uint8_t> block, uint32_t width, uint32_t height) {
  const auto layout = exif::Parse(block);
  const int orientation = exif::ReadOrientation(block);
  Require(orientation >= 1 && orientation <= 8);
  Require(layout || orientation == 1);
  const auto out = exif::RewriteForOutput(block, width, height);
  Require(out.has_value() == layout.has_value());
  if (!out) return;
  Require(out->size() <= block.size());
  const auto again = exif::Parse(*out);
  Require(again && again->ifd0.next == 0 && !again->ifd1);
  Require(exif::ReadOrientation(*out) == 1);
  const auto twice = exif::RewriteForOutput(*out, width, height);
  Require(twice && *twice == *out);
}

void CheckSegments(const uint8_t* data, size_t size, uint32_t width, uint32_t height) {
  JpegMetadata metadata;
  size_t at = 2;
  while (at + 4 <= size && data[at] == 0xFF && data[at + 1] != 0xDA) {
    const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
    if (length < 2 || length - 2 > size - at - 4) break;
    metadata.Add(data[at + 1], std::span(data + at + 4, length - 2));
    at += 2 + length;
  }
  Require(metadata.Orientation() >= 1 && metadata.Orientation() <= 8);
  for (const bool grayscale : {false, true}) {
    for (const JpegSegment& segment : metadata.ForOutput(width, height, grayscale)) {
      Require(segment.payload.size() <= kMaxSegmentPayload);
      Require(!grayscale || segment.marker != kMarkerApp2);
      const std::span<const uint8_t> payload(segment.payload);
      static constexpr uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
      if (segment.marker == kMarkerApp1 && payload.size() >= 6 &&
          std::equal(kExifHeader, kExifHeader + 6, payload.begin())) {
        Require(exif::ReadOrientation(payload.subspan(6)) == 1);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Output sizes from the input's length: small ones, and ones that no longer fit a SHORT.
  const uint32_t width = static_cast<uint32_t>(size % 3 == 0 ? 70000 + size : size + 1);
  const uint32_t height = static_cast<uint32_t>(size % 5 + 1);
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
    CheckSegments(data, size, width, height);
  } else {
    CheckBlock(std::span(data, size), width, height);
  }
  return 0;
}
