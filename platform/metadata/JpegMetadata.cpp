/*
 * Collects a JPEG source's metadata segments as Add is fed them in file order, then turns them
 * into output segments or a format-neutral PictureMetadata, or builds them back from one. Add
 * keeps whole payloads, except EXIF, which it keeps as the TIFF block after its header once that
 * block parses, together with the orientation read from it. ForOutput and Picture both go through
 * RgbProfileChunks, so a colour profile passes only when its chunks form one numbered RGB whole.
 * FromPicture builds its segments through Add, so they pass the same checks as a source's.
 */
#include "platform/metadata/JpegMetadata.h"

#include <algorithm>
#include <string_view>

#include "platform/metadata/ExifParser.h"
#include "platform/metadata/ExifRewriter.h"
#include "platform/metadata/XmpLocation.h"
#include "platform/metadata/XmpOrientation.h"

namespace velto {

namespace {

// Identifiers that open the payloads, NULs included.
constexpr std::string_view kExifHeader{"Exif\0\0", 6};
constexpr std::string_view kXmpHeader{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kExtendedXmpHeader{"http://ns.adobe.com/xmp/extension/\0", 35};
constexpr std::string_view kIccHeader{"ICC_PROFILE\0", 12};
// After the ICC identifier: the chunk's number (1..count) and the count, one byte each.
constexpr size_t kIccChunkHeader = kIccHeader.size() + 2;
// In the profile's own header: the colour space of its data, 4 characters at bytes 16..19.
constexpr size_t kIccColourSpaceAt = 16;

// Compares byte by byte, taking each character as unsigned, so the NULs inside the headers count;
// a payload shorter than the prefix never matches.
bool StartsWith(std::span<const uint8_t> payload, std::string_view prefix) {
  return payload.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), payload.begin(),
                                                       [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

// The chunks in their numbered order when they make one whole profile whose data are RGB:
// every number from 1 to the common count present once. Otherwise none.
std::vector<const std::vector<uint8_t>*> RgbProfileChunks(const std::vector<std::vector<uint8_t>>& chunks) {
  if (chunks.empty()) return {};
  // Indexing the first chunk stays in range because Add keeps an ICC payload only when it is
  // longer than the 14-byte chunk header.
  const size_t count = chunks.front()[kIccHeader.size() + 1];
  if (count != chunks.size()) return {};
  std::vector<const std::vector<uint8_t>*> ordered(count, nullptr);
  for (const auto& chunk : chunks) {
    const size_t number = chunk[kIccHeader.size()];
    // A chunk that disagrees on the count, has a number outside 1..count, or repeats a number
    // already placed voids the whole profile.
    if (chunk[kIccHeader.size() + 1] != count || number < 1 || number > count || ordered[number - 1]) return {};
    ordered[number - 1] = &chunk;
  }
  const std::vector<uint8_t>& first = *ordered.front();
  const size_t colourSpace = kIccChunkHeader + kIccColourSpaceAt;
  // The colour space sits 14 + 16 = 30 bytes into the first chunk, so that chunk needs at least 34
  // bytes before its four characters can be compared.
  if (first.size() < colourSpace + 4 || !StartsWith(std::span(first).subspan(colourSpace), "RGB ")) return {};
  return ordered;
}

}  // namespace

void JpegMetadata::Add(uint8_t marker, std::span<const uint8_t> payload) {
  if (payload.size() > kMaxSegmentPayload) return;
  if (marker == kMarkerApp1 && StartsWith(payload, kExifHeader)) {
    // exifSeen_ is set before the block is parsed, so only the first EXIF segment is ever
    // considered: when it does not parse, exif_ stays empty and any later EXIF segment is still
    // passed over.
    if (exifSeen_) return;
    exifSeen_ = true;
    const std::span<const uint8_t> block = payload.subspan(kExifHeader.size());
    if (!exif::Parse(block)) return;
    exif_.assign(block.begin(), block.end());
    orientation_ = exif::ReadOrientation(block);
  } else if (marker == kMarkerApp1 && StartsWith(payload, kXmpHeader)) {
    // Only the first XMP packet is kept; every packet starts with its header, so xmp_ is never
    // empty once one was taken.
    if (xmp_.empty()) xmp_.assign(payload.begin(), payload.end());
  } else if (marker == kMarkerApp1 && StartsWith(payload, kExtendedXmpHeader)) {
    extendedXmp_.emplace_back(payload.begin(), payload.end());
  } else if (marker == kMarkerApp2 && payload.size() > kIccChunkHeader && StartsWith(payload, kIccHeader)) {
    iccChunks_.emplace_back(payload.begin(), payload.end());
  } else if (marker == kMarkerCom) {
    comments_.emplace_back(payload.begin(), payload.end());
  }
}

bool JpegMetadata::Empty() const {
  return exif_.empty() && xmp_.empty() && extendedXmp_.empty() && iccChunks_.empty() && comments_.empty();
}

std::vector<JpegSegment> JpegMetadata::ForOutput(uint32_t width, uint32_t height, bool grayscale) const {
  std::vector<JpegSegment> segments;
  const bool all = strip_ == MetadataStrip::All;
  const bool location = strip_ == MetadataStrip::Location;
  // The block is rewritten for the output's size before GPS is taken out; a failure at either step
  // leaves the EXIF segment out rather than writing the source's block.
  if (!exif_.empty() && !all) {
    std::optional<Bytes> block = exif::RewriteForOutput(exif_, width, height);
    if (block && location) block = exif::WithoutGps(*block);
    if (block) {
      Bytes payload(kExifHeader.begin(), kExifHeader.end());
      payload.insert(payload.end(), block->begin(), block->end());
      segments.push_back({kMarkerApp1, std::move(payload)});
    }
  }
  if (!xmp_.empty() && !all) {
    Bytes packet = xmp_;
    SetXmpOrientationToOne(packet);
    if (location) BlankXmpLocation(packet);
    segments.push_back({kMarkerApp1, std::move(packet)});
    // An extended part is checked by its digest: one that tells a location goes whole.
    for (const Bytes& part : extendedXmp_)
      if (!location || !XmpHasLocation(part)) segments.push_back({kMarkerApp1, part});
  }
  // ICC chunks stay even under MetadataStrip::All; only a grey output drops them.
  if (!grayscale) {
    for (const Bytes* chunk : RgbProfileChunks(iccChunks_)) segments.push_back({kMarkerApp2, *chunk});
  }
  if (!all)
    for (const Bytes& comment : comments_) segments.push_back({kMarkerCom, comment});
  return segments;
}

PictureMetadata JpegMetadata::Picture() const {
  PictureMetadata picture;
  picture.exif = exif_;
  // The 29-byte namespace header is cut off; a payload no longer than it gives no packet.
  if (xmp_.size() > kXmpHeader.size()) picture.xmp.assign(xmp_.begin() + kXmpHeader.size(), xmp_.end());
  for (const Bytes* chunk : RgbProfileChunks(iccChunks_))
    picture.icc.insert(picture.icc.end(), chunk->begin() + kIccChunkHeader, chunk->end());
  return picture;
}

JpegMetadata JpegMetadata::FromPicture(const PictureMetadata& picture) {
  JpegMetadata metadata;
  auto add = [&](uint8_t marker, std::string_view header, std::span<const uint8_t> bytes) {
    Bytes payload(header.begin(), header.end());
    payload.insert(payload.end(), bytes.begin(), bytes.end());
    // Going through Add applies its checks: a payload over kMaxSegmentPayload is passed over, and
    // an EXIF block that does not parse is not kept.
    metadata.Add(marker, payload);
  };
  if (!picture.exif.empty()) add(kMarkerApp1, kExifHeader, picture.exif);
  if (!picture.xmp.empty()) add(kMarkerApp1, kXmpHeader, picture.xmp);
  // The profile in numbered chunks of at most what a segment holds beside the chunk header.
  constexpr size_t kChunkBytes = kMaxSegmentPayload - kIccChunkHeader;
  // Rounds up: with 65533 - 14 = 65519 bytes per chunk, a 100000-byte profile needs 2 chunks, the
  // second holding 34481 bytes; an empty profile needs none.
  const size_t chunks = (picture.icc.size() + kChunkBytes - 1) / kChunkBytes;
  // The chunk number and count are one byte each, so a profile needing more than 255 chunks is
  // left out entirely.
  if (chunks <= 255) {
    for (size_t i = 0; i < chunks; ++i) {
      Bytes payload(kIccHeader.begin(), kIccHeader.end());
      payload.push_back(static_cast<uint8_t>(i + 1));
      payload.push_back(static_cast<uint8_t>(chunks));
      const auto from = picture.icc.begin() + static_cast<ptrdiff_t>(i * kChunkBytes);
      payload.insert(payload.end(), from, from + static_cast<ptrdiff_t>(std::min(kChunkBytes, picture.icc.size() - i * kChunkBytes)));
      metadata.Add(kMarkerApp2, payload);
    }
  }
  return metadata;
}

}  // namespace velto
