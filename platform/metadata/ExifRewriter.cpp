#include "platform/metadata/ExifRewriter.h"

#include <algorithm>

#include "platform/metadata/ExifParser.h"

namespace velto::exif {

namespace {

struct Range {
  size_t begin = 0;
  size_t end = 0;  // one past the last byte
};

bool Overlaps(const Range& a, const Range& b) { return a.begin < b.end && b.begin < a.end; }

// The bytes a directory owns: its table and the values stored outside it.
void AddRanges(const Directory& directory, std::vector<Range>& ranges) {
  ranges.push_back({directory.position, directory.position + directory.TableBytes()});
  for (const Entry& entry : directory.entries) {
    if (!entry.Inline()) ranges.push_back({entry.valueOffset, entry.valueOffset + entry.valueBytes});
  }
}

// A single SHORT or LONG number of a directory, when the entry holds exactly that.
std::optional<uint32_t> SingleNumber(std::span<const uint8_t> block, const ByteOrder& order, const Directory& directory,
                                     uint16_t tag) {
  const Entry* entry = directory.Find(tag);
  if (!entry || entry->count != 1) return std::nullopt;
  if (entry->type == kTypeShort) return order.Get16(block, entry->valueOffset);
  if (entry->type == kTypeLong) return order.Get32(block, entry->valueOffset);
  return std::nullopt;
}

// What IFD1 owns beyond its directory: the thumbnail, as a JPEG stream or a single strip.
void AddThumbnailRange(std::span<const uint8_t> block, const ByteOrder& order, const Directory& ifd1,
                       uint16_t offsetTag, uint16_t lengthTag, std::vector<Range>& ranges) {
  const std::optional<uint32_t> offset = SingleNumber(block, order, ifd1, offsetTag);
  const std::optional<uint32_t> length = SingleNumber(block, order, ifd1, lengthTag);
  if (offset && length && *offset <= block.size() && *length <= block.size() - *offset)
    ranges.push_back({*offset, size_t(*offset) + *length});
}

// Makes the entry hold one number inline: a LONG stays LONG, anything else becomes SHORT while
// the value fits. A value that used to lie outside the entry stays where it was, unreferenced.
void SetNumber(std::span<uint8_t> block, const ByteOrder& order, const Entry& entry, uint32_t value) {
  const bool asShort = value <= 0xFFFF && entry.type != kTypeLong;
  order.Put16(block, entry.position + 2, asShort ? kTypeShort : kTypeLong);
  order.Put32(block, entry.position + 4, 1);
  order.Put32(block, entry.position + 8, 0);
  if (asShort) {
    order.Put16(block, entry.position + 8, static_cast<uint16_t>(value));
  } else {
    order.Put32(block, entry.position + 8, value);
  }
}

void SetIfPresent(std::span<uint8_t> block, const ByteOrder& order, const Directory& directory, uint16_t tag,
                  uint32_t value) {
  if (const Entry* entry = directory.Find(tag)) SetNumber(block, order, *entry, value);
}

// Zeroes each range that shares no byte with what stays.
void ZeroUnshared(std::vector<uint8_t>& out, const std::vector<Range>& dropped, const std::vector<Range>& kept) {
  for (const Range& range : dropped) {
    const bool shared = std::any_of(kept.begin(), kept.end(), [&](const Range& k) { return Overlaps(k, range); });
    if (!shared)
      std::fill(out.begin() + static_cast<ptrdiff_t>(range.begin), out.begin() + static_cast<ptrdiff_t>(range.end), 0);
  }
}

// Removes IFD1's bytes. When they all lie behind everything that stays (the usual layout) the
// block simply ends where they begin; otherwise each of their ranges that shares no byte with
// what stays is zeroed, so the old thumbnail cannot be recovered from the output.
void DropIfd1(std::vector<uint8_t>& out, const Layout& layout, const ByteOrder& order) {
  const std::span<const uint8_t> block(out);
  std::vector<Range> kept = {{0, 8}};
  AddRanges(layout.ifd0, kept);
  for (const auto* directory : {&layout.exif, &layout.gps, &layout.interop}) {
    if (*directory) AddRanges(**directory, kept);
  }
  std::vector<Range> dropped;
  AddRanges(*layout.ifd1, dropped);
  AddThumbnailRange(block, order, *layout.ifd1, kTagThumbnailOffset, kTagThumbnailLength, dropped);
  AddThumbnailRange(block, order, *layout.ifd1, kTagStripOffsets, kTagStripByteCounts, dropped);

  size_t keptEnd = 0;
  for (const Range& range : kept) keptEnd = std::max(keptEnd, range.end);
  size_t droppedBegin = out.size();
  for (const Range& range : dropped) droppedBegin = std::min(droppedBegin, range.begin);
  if (droppedBegin >= keptEnd) {
    out.resize(droppedBegin);
    return;
  }
  ZeroUnshared(out, dropped, kept);
}

}  // namespace

std::optional<std::vector<uint8_t>> RewriteForOutput(std::span<const uint8_t> block, uint32_t width, uint32_t height) {
  const std::optional<Layout> layout = Parse(block);
  if (!layout) return std::nullopt;
  const ByteOrder order(layout->bigEndian);
  std::vector<uint8_t> out(block.begin(), block.end());

  SetIfPresent(out, order, layout->ifd0, kTagOrientation, 1);
  SetIfPresent(out, order, layout->ifd0, kTagImageWidth, width);
  SetIfPresent(out, order, layout->ifd0, kTagImageLength, height);
  if (layout->exif) {
    SetIfPresent(out, order, *layout->exif, kTagPixelXDimension, width);
    SetIfPresent(out, order, *layout->exif, kTagPixelYDimension, height);
  }
  if (layout->ifd0.next != 0) {
    order.Put32(out, layout->ifd0.NextLinkPosition(), 0);
    if (layout->ifd1) DropIfd1(out, *layout, order);
  }
  return out;
}

std::optional<std::vector<uint8_t>> WithoutGps(std::span<const uint8_t> block) {
  const std::optional<Layout> layout = Parse(block);
  if (!layout) return std::nullopt;
  std::vector<uint8_t> out(block.begin(), block.end());
  const Directory& ifd0 = layout->ifd0;
  const auto pointer = std::find_if(ifd0.entries.begin(), ifd0.entries.end(),
                                    [](const Entry& entry) { return entry.tag == kTagGpsIfd; });
  if (pointer == ifd0.entries.end()) return out;

  // IFD0's table closes up over the pointer; its last 12 bytes, now outside the table, are zeroed.
  const ByteOrder order(layout->bigEndian);
  const size_t tableEnd = ifd0.position + ifd0.TableBytes();
  std::copy(out.begin() + static_cast<ptrdiff_t>(pointer->position + 12), out.begin() + static_cast<ptrdiff_t>(tableEnd),
            out.begin() + static_cast<ptrdiff_t>(pointer->position));
  std::fill(out.begin() + static_cast<ptrdiff_t>(tableEnd - 12), out.begin() + static_cast<ptrdiff_t>(tableEnd), 0);
  order.Put16(out, ifd0.position, static_cast<uint16_t>(ifd0.entries.size() - 1));

  std::vector<Range> kept = {{0, 8}};
  for (const Entry& entry : ifd0.entries)
    if (entry.tag != kTagGpsIfd && !entry.Inline()) kept.push_back({entry.valueOffset, entry.valueOffset + entry.valueBytes});
  kept.push_back({ifd0.position, tableEnd - 12});
  for (const auto* directory : {&layout->exif, &layout->interop, &layout->ifd1})
    if (*directory) AddRanges(**directory, kept);
  if (layout->ifd1) {
    AddThumbnailRange(block, order, *layout->ifd1, kTagThumbnailOffset, kTagThumbnailLength, kept);
    AddThumbnailRange(block, order, *layout->ifd1, kTagStripOffsets, kTagStripByteCounts, kept);
  }
  if (layout->gps) {
    std::vector<Range> dropped;
    AddRanges(*layout->gps, dropped);
    ZeroUnshared(out, dropped, kept);
  }
  return out;
}

}  // namespace velto::exif
