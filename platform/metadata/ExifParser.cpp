/*
 * Walks a TIFF-structured block into a Layout. Parse checks the byte-order mark and the number 42,
 * reads IFD0, then follows the Exif, GPS and interoperability pointers through ReadSubDirectory,
 * while Visited refuses any offset met twice. ReadDirectory bounds each table, and each value
 * stored outside its entry, against the block before keeping the entries. Overlapping tables
 * reject the block, except IFD1, which is read last and dropped alone when it is damaged or
 * overlaps. ByteOrder reads and writes numbers in the block's order.
 */
#include "platform/metadata/ExifParser.h"

#include <algorithm>

namespace velto::exif {

namespace {

// Reads the directory at offset, checking that its table and every value it points to lie in
// the block. Sizes are compared so that no sum can overflow.
bool ReadDirectory(std::span<const uint8_t> block, const ByteOrder& order, size_t offset, Directory& directory) {
  const size_t size = block.size();
  // Parse has already required at least 8 bytes, so size - 2 cannot wrap; the offset must leave
  // room for the 2-byte count and cannot point into the header.
  if (offset < 8 || offset > size - 2) return false;
  const size_t count = order.Get16(block, offset);
  // A table takes 2 bytes of count, 12 a entry and 4 of next link: 3 entries at offset 8 need 42
  // bytes, so a block of at least 50. The count is 16 bits, so the product cannot overflow.
  if (12 * count + 6 > size - offset) return false;

  directory = Directory();
  directory.position = offset;
  directory.entries.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    Entry entry;
    entry.position = offset + 2 + 12 * i;
    entry.tag = order.Get16(block, entry.position);
    entry.type = order.Get16(block, entry.position + 2);
    entry.count = order.Get32(block, entry.position + 4);
    const size_t typeSize = TypeSize(entry.type);
    // Dividing rather than multiplying keeps valueBytes within the block without overflow:
    // 0x40000000 values of an 8-byte type in a 1000-byte block fail, since 0x40000000 > 125.
    if (typeSize == 0 || entry.count > size / typeSize) return false;
    entry.valueBytes = entry.count * typeSize;
    if (entry.Inline()) {
      entry.valueOffset = entry.position + 8;
    } else {
      entry.valueOffset = order.Get32(block, entry.position + 8);
      // valueBytes is at most size, so size - valueBytes cannot wrap, and passing here means the
      // value ends inside the block.
      if (entry.valueOffset > size - entry.valueBytes) return false;
    }
    directory.entries.push_back(entry);
  }
  // The link's 4 bytes were counted in the table's bound above, so this read stays in the block.
  directory.next = order.Get32(block, directory.NextLinkPosition());
  return true;
}

// The directories met so far; a second visit to one of them is a loop.
class Visited {
 public:
  bool Enter(size_t offset) {
    if (std::find(offsets_.begin(), offsets_.end(), offset) != offsets_.end()) return false;
    offsets_.push_back(offset);
    return true;
  }

 private:
  std::vector<size_t> offsets_;  // at most the five directories of a layout
};

// Follows the pointer tag of parent, if present, into a directory. A pointer that is malformed,
// out of the block or loops back makes the block unreadable (false); a zero pointer is absent.
bool ReadSubDirectory(std::span<const uint8_t> block, const ByteOrder& order, const Directory& parent, uint16_t tag,
                      Visited& visited, std::optional<Directory>& directory) {
  const Entry* pointer = parent.Find(tag);
  if (!pointer) return true;
  // Only a single value of type 4 or 13 (both 4 bytes) is accepted, so the offset lies inline in
  // the entry.
  if ((pointer->type != kTypeLong && pointer->type != 13) || pointer->count != 1) return false;
  const uint32_t offset = order.Get32(block, pointer->valueOffset);
  if (offset == 0) return true;
  if (!visited.Enter(offset)) return false;
  directory.emplace();
  return ReadDirectory(block, order, offset, *directory);
}

// Two tables sharing bytes would let an edit of one entry change another.
bool TablesOverlap(const std::vector<const Directory*>& tables) {
  for (size_t i = 0; i < tables.size(); ++i) {
    for (size_t j = i + 1; j < tables.size(); ++j) {
      const Directory& a = *tables[i];
      const Directory& b = *tables[j];
      // Half-open ranges overlap when each starts before the other ends: a table at 8 with 2
      // entries covers 8 to 38, so one at 30 overlaps it.
      if (a.position < b.position + b.TableBytes() && b.position < a.position + a.TableBytes()) return true;
    }
  }
  return false;
}

}  // namespace

const Entry* Directory::Find(uint16_t tag) const {
  for (const Entry& entry : entries) {
    if (entry.tag == tag) return &entry;
  }
  return nullptr;
}

uint16_t ByteOrder::Get16(std::span<const uint8_t> block, size_t at) const {
  const unsigned a = block[at], b = block[at + 1];
  return static_cast<uint16_t>(bigEndian_ ? (a << 8 | b) : (b << 8 | a));
}

uint32_t ByteOrder::Get32(std::span<const uint8_t> block, size_t at) const {
  // In little-endian order the high half lies at at + 2: bytes 01 00 00 00 give high 0, low 1,
  // value 1.
  const uint32_t high = Get16(block, bigEndian_ ? at : at + 2);
  const uint32_t low = Get16(block, bigEndian_ ? at + 2 : at);
  return high << 16 | low;
}

void ByteOrder::Put16(std::span<uint8_t> block, size_t at, uint16_t value) const {
  block[at + (bigEndian_ ? 0 : 1)] = static_cast<uint8_t>(value >> 8);
  block[at + (bigEndian_ ? 1 : 0)] = static_cast<uint8_t>(value);
}

void ByteOrder::Put32(std::span<uint8_t> block, size_t at, uint32_t value) const {
  Put16(block, bigEndian_ ? at : at + 2, static_cast<uint16_t>(value >> 16));
  Put16(block, bigEndian_ ? at + 2 : at, static_cast<uint16_t>(value));
}

std::optional<Layout> Parse(std::span<const uint8_t> block) {
  if (block.size() < 8) return std::nullopt;
  Layout layout;
  if (block[0] == 'I' && block[1] == 'I') {
    layout.bigEndian = false;
  } else if (block[0] == 'M' && block[1] == 'M') {
    layout.bigEndian = true;
  } else {
    return std::nullopt;
  }
  const ByteOrder order(layout.bigEndian);
  if (order.Get16(block, 2) != 42) return std::nullopt;

  Visited visited;
  const uint32_t ifd0 = order.Get32(block, 4);
  // IFD0 is marked first so that a sub-pointer back to it counts as a loop.
  visited.Enter(ifd0);
  if (!ReadDirectory(block, order, ifd0, layout.ifd0)) return std::nullopt;
  if (!ReadSubDirectory(block, order, layout.ifd0, kTagExifIfd, visited, layout.exif)) return std::nullopt;
  if (!ReadSubDirectory(block, order, layout.ifd0, kTagGpsIfd, visited, layout.gps)) return std::nullopt;
  if (layout.exif && !ReadSubDirectory(block, order, *layout.exif, kTagInteropIfd, visited, layout.interop))
    return std::nullopt;

  std::vector<const Directory*> tables = {&layout.ifd0};
  for (const auto* directory : {&layout.exif, &layout.gps, &layout.interop}) {
    if (*directory) tables.push_back(&**directory);
  }
  if (TablesOverlap(tables)) return std::nullopt;

  // A failed read or an overlap leaves ifd1 empty, while the rest of the layout is still returned.
  if (layout.ifd0.next != 0 && visited.Enter(layout.ifd0.next)) {
    Directory ifd1;
    if (ReadDirectory(block, order, layout.ifd0.next, ifd1)) {
      tables.push_back(&ifd1);
      if (!TablesOverlap(tables)) layout.ifd1 = std::move(ifd1);
    }
  }
  return layout;
}

int ReadOrientation(std::span<const uint8_t> block) {
  const std::optional<Layout> layout = Parse(block);
  if (!layout) return 1;
  const Entry* entry = layout->ifd0.Find(kTagOrientation);
  // A single SHORT lies inline, so valueOffset points into the entry itself.
  if (!entry || entry->type != kTypeShort || entry->count != 1) return 1;
  const uint16_t value = ByteOrder(layout->bigEndian).Get16(block, entry->valueOffset);
  return value >= 1 && value <= 8 ? value : 1;
}

size_t TypeSize(uint16_t type) {
  // type:                     1  2  3  4  5  6  7  8  9 10 11 12 13 (IFD)
  static constexpr uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  // The type is the index into the table; type 0 and types above 13 give 0, which makes
  // ReadDirectory refuse the block.
  return type < std::size(kSizes) ? kSizes[type] : 0;
}

}  // namespace velto::exif
