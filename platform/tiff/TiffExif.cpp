#include "platform/tiff/TiffExif.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/metadata/ExifParser.h"

namespace velto::tiff {

namespace {

// The descriptive text tags an EXIF block's IFD0 shares with a TIFF's directory.
constexpr uint16_t kTextTags[] = {
    TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE, TIFFTAG_MODEL, TIFFTAG_SOFTWARE,
    TIFFTAG_DATETIME,         TIFFTAG_ARTIST, TIFFTAG_COPYRIGHT,
};

// Bounds on what is copied of a file's Exif directory: far above a camera's, far below what
// lying counts could ask for.
constexpr size_t kMaxEntries = 1024;
constexpr size_t kMaxValueBytes = size_t(1) << 20;
constexpr size_t kMaxBlockBytes = size_t(4) << 20;

// A directory entry on its way into a block: its value's bytes in the block's byte order.
struct Field {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  std::vector<uint8_t> value;
};

// Lays out IFD0 and, when there is one, the Exif directory it points to, values after both.
std::vector<uint8_t> BuildBlock(bool bigEndian, std::vector<Field> ifd0, const std::vector<Field>& exif) {
  const exif::ByteOrder order(bigEndian);
  const auto tableBytes = [](size_t entries) { return 2 + 12 * entries + 4; };
  if (!exif.empty()) ifd0.push_back({exif::kTagExifIfd, exif::kTypeLong, 1, std::vector<uint8_t>(4)});
  std::sort(ifd0.begin(), ifd0.end(), [](const Field& a, const Field& b) { return a.tag < b.tag; });
  const size_t exifAt = 8 + tableBytes(ifd0.size());
  size_t valuesAt = exifAt + (exif.empty() ? 0 : tableBytes(exif.size()));
  std::vector<uint8_t> block(valuesAt);
  std::memcpy(block.data(), bigEndian ? "MM\0*" : "II*\0", 4);
  order.Put32(block, 4, 8);
  const auto writeTable = [&](size_t at, const std::vector<Field>& fields) {
    order.Put16(block, at, static_cast<uint16_t>(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) {
      const Field& field = fields[i];
      const size_t entry = at + 2 + 12 * i;
      order.Put16(block, entry, field.tag);
      order.Put16(block, entry + 2, field.type);
      order.Put32(block, entry + 4, field.count);
      if (field.tag == exif::kTagExifIfd && &fields == &ifd0) {
        order.Put32(block, entry + 8, static_cast<uint32_t>(exifAt));
      } else if (field.value.size() <= 4) {
        std::copy(field.value.begin(), field.value.end(), block.begin() + entry + 8);
      } else {
        order.Put32(block, entry + 8, static_cast<uint32_t>(valuesAt));
        block.insert(block.end(), field.value.begin(), field.value.end());
        if (block.size() & 1) block.push_back(0);  // values start on a word boundary
        valuesAt = block.size();
      }
    }
  };
  writeTable(8, ifd0);
  if (!exif.empty()) writeTable(exifAt, exif);
  return block;
}

// The entries of the directory at offset in the file, values read from wherever they lie; an
// entry whose value cannot be read whole is left out, and so are pointers to other directories,
// which would point nowhere in the block.
std::vector<Field> ReadDirectoryFields(TStream& stream, int64_t start, uint64_t offset, bool bigEndian) {
  const exif::ByteOrder order(bigEndian);
  const auto readAt = [&](uint64_t at, uint8_t* buffer, size_t bytes) {
    stream.SetPosition(start + static_cast<int64_t>(at));
    return stream.Read(buffer, static_cast<int64_t>(bytes)) == static_cast<int64_t>(bytes);
  };
  std::vector<Field> fields;
  uint8_t head[2];
  if (!readAt(offset, head, 2)) return fields;
  const size_t count = std::min<size_t>(order.Get16(head, 0), kMaxEntries);
  std::vector<uint8_t> table(12 * count);
  if (!readAt(offset + 2, table.data(), table.size())) return fields;
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = 12 * i;
    Field field{order.Get16(table, entry), order.Get16(table, entry + 2), order.Get32(table, entry + 4), {}};
    const size_t typeSize = exif::TypeSize(field.type);
    if (typeSize == 0 || field.tag == exif::kTagInteropIfd || field.type == 13) continue;
    if (field.count > kMaxValueBytes / typeSize) continue;
    const size_t bytes = field.count * typeSize;
    if (bytes <= 4) {
      field.value.assign(table.begin() + entry + 8, table.begin() + entry + 8 + bytes);
    } else {
      total += bytes;
      field.value.resize(bytes);
      if (total > kMaxBlockBytes || !readAt(order.Get32(table, entry + 8), field.value.data(), bytes)) continue;
    }
    fields.push_back(std::move(field));
  }
  return fields;
}

}  // namespace

std::vector<uint8_t> ReadExifBlock(const File& file, TStream& stream, int orientation) {
  TIFF* tiff = file.get();
  if (TIFFIsBigTIFF(tiff)) return {};
  const bool bigEndian = TIFFIsBigEndian(tiff);
  const exif::ByteOrder order(bigEndian);
  std::vector<Field> ifd0;
  for (const uint16_t tag : kTextTags) {
    const char* text = nullptr;
    if (!TIFFGetField(tiff, tag, &text) || !text) continue;
    const size_t length = std::strlen(text) + 1;  // with its NUL, as EXIF counts
    ifd0.push_back({tag, 2, static_cast<uint32_t>(length), std::vector<uint8_t>(text, text + length)});
  }
  std::vector<Field> exif;
  uint64_t exifOffset = 0;
  if (TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exifOffset) && exifOffset != 0) {
    try {
      exif = ReadDirectoryFields(stream, file.Start(), exifOffset, bigEndian);
    } catch (const Exception&) {
      exif.clear();  // an unreadable Exif directory is no reason to fail the picture
    }
  }
  if (ifd0.empty() && exif.empty()) return {};
  Field orientationField{exif::kTagOrientation, exif::kTypeShort, 1, std::vector<uint8_t>(4)};
  order.Put16(orientationField.value, 0, static_cast<uint16_t>(orientation));
  ifd0.push_back(std::move(orientationField));
  return BuildBlock(bigEndian, std::move(ifd0), exif);
}

void SetExifTextTags(TIFF* tiff, const std::vector<uint8_t>& block) {
  const std::optional<exif::Layout> layout = exif::Parse(block);
  if (!layout) return;
  for (const exif::Entry& entry : layout->ifd0.entries) {
    if (entry.type != 2 || std::find(std::begin(kTextTags), std::end(kTextTags), entry.tag) == std::end(kTextTags))
      continue;
    const char* text = reinterpret_cast<const char*>(block.data() + entry.valueOffset);
    const std::string value(text, strnlen(text, entry.valueBytes));
    TIFFSetField(tiff, entry.tag, value.c_str());
  }
}

namespace {

// Value i of an entry as a number, whatever its integer or rational type.
double NumberAt(const std::vector<uint8_t>& block, const exif::ByteOrder& order, const exif::Entry& entry, size_t i) {
  const size_t at = entry.valueOffset + i * exif::TypeSize(entry.type);
  switch (entry.type) {
    case 1: case 7: return block[at];
    case 6: return static_cast<int8_t>(block[at]);
    case 3: return order.Get16(block, at);
    case 8: return static_cast<int16_t>(order.Get16(block, at));
    case 4: return order.Get32(block, at);
    case 9: return static_cast<int32_t>(order.Get32(block, at));
    case 5: case 10: {
      const uint32_t n = order.Get32(block, at), d = order.Get32(block, at + 4);
      if (d == 0) return 0;
      return entry.type == 5 ? double(n) / d : double(static_cast<int32_t>(n)) / static_cast<int32_t>(d);
    }
    case 11: {
      const uint32_t bits = order.Get32(block, at);
      float value;
      std::memcpy(&value, &bits, 4);
      return value;
    }
    default: return 0;
  }
}

bool IsFloating(TIFFDataType type) {
  return type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT || type == TIFF_DOUBLE;
}

// Sets one entry of the Exif directory through the library's description of its tag: text, a
// single number, or an array with or without its count, each element of the size the library
// takes. An entry the library does not describe, or not as this one is stored, is left out.
void SetEntry(TIFF* tiff, const std::vector<uint8_t>& block, const exif::ByteOrder& order, const exif::Entry& entry) {
  const TIFFField* field = TIFFFindField(tiff, entry.tag, TIFF_ANY);
  if (!field || entry.count == 0) return;
  const TIFFDataType type = TIFFFieldDataType(field);
  if ((type == TIFF_ASCII) != (entry.type == 2)) return;
  if (type == TIFF_ASCII) {
    const char* text = reinterpret_cast<const char*>(block.data() + entry.valueOffset);
    const std::string value(text, strnlen(text, entry.valueBytes));
    TIFFSetField(tiff, entry.tag, value.c_str());
    return;
  }
  const int elementBytes = TIFFFieldSetGetSize(field);
  const bool passCount = TIFFFieldPassCount(field);
  const int readCount = TIFFFieldReadCount(field);
  if (!passCount && readCount == 1) {
    const double value = NumberAt(block, order, entry, 0);
    if (IsFloating(type) || elementBytes == 8) TIFFSetField(tiff, entry.tag, value);
    else if (elementBytes == 4) TIFFSetField(tiff, entry.tag, static_cast<uint32_t>(value));
    else TIFFSetField(tiff, entry.tag, static_cast<int>(value));
    return;
  }
  const uint32_t count = passCount ? entry.count : static_cast<uint32_t>(std::max(readCount, 0));
  if (count == 0 || count > entry.count) return;
  std::vector<uint8_t> values(size_t(count) * elementBytes);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* to = values.data() + size_t(i) * elementBytes;
    const double value = NumberAt(block, order, entry, i);
    if (elementBytes == 1) {
      to[0] = static_cast<uint8_t>(static_cast<int>(value));
    } else if (elementBytes == 2) {
      const uint16_t v = static_cast<uint16_t>(static_cast<int>(value));
      std::memcpy(to, &v, 2);
    } else if (elementBytes == 4 && IsFloating(type)) {
      const float v = static_cast<float>(value);
      std::memcpy(to, &v, 4);
    } else if (elementBytes == 4) {
      const uint32_t v = static_cast<uint32_t>(static_cast<int64_t>(value));
      std::memcpy(to, &v, 4);
    } else if (elementBytes == 8) {
      std::memcpy(to, &value, 8);
    } else {
      return;
    }
  }
  if (!passCount) TIFFSetField(tiff, entry.tag, values.data());
  else if (TIFFFieldSetGetCountSize(field) == 4) TIFFSetField(tiff, entry.tag, count, values.data());
  else TIFFSetField(tiff, entry.tag, static_cast<int>(std::min<uint32_t>(count, 65535)), values.data());
}

}  // namespace

void AddExifDirectory(TIFF* tiff, const std::vector<uint8_t>& block) {
  const std::optional<exif::Layout> layout = exif::Parse(block);
  if (!layout || !layout->exif || layout->exif->entries.empty()) return;
  if (TIFFCreateEXIFDirectory(tiff) != 0) return;
  const exif::ByteOrder order(layout->bigEndian);
  for (const exif::Entry& entry : layout->exif->entries) SetEntry(tiff, block, order, entry);
  uint64_t offset = 0;
  if (!TIFFWriteCustomDirectory(tiff, &offset)) return;
  // The first directory is read back and written again with the pointer; its first copy stays
  // behind unreferenced.
  if (!TIFFSetDirectory(tiff, 0)) return;
  TIFFSetField(tiff, TIFFTAG_EXIFIFD, offset);
  TIFFRewriteDirectory(tiff);
}

}  // namespace velto::tiff
