#pragma once
// Builds EXIF (TIFF) blocks for the tests, in either byte order, with the directories a camera
// writes: IFD0, the Exif and GPS directories it points to, and IFD1 with a thumbnail. The
// positions of what was laid out are kept, so that tests can damage a block on purpose.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velto::test {

struct TiffField {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  std::vector<uint8_t> value;  // count values, in the block's byte order
};

class ExifBuilder {
 public:
  explicit ExifBuilder(bool bigEndian = false) : bigEndian_(bigEndian) {}

  TiffField Short(uint16_t tag, uint16_t value) const { return {tag, 3, 1, Bytes16(value)}; }
  TiffField Long(uint16_t tag, uint32_t value) const { return {tag, 4, 1, Bytes32(value)}; }
  TiffField Ascii(uint16_t tag, const std::string& text) const {
    std::vector<uint8_t> value(text.begin(), text.end());
    value.push_back(0);
    return {tag, 2, static_cast<uint32_t>(value.size()), value};
  }
  TiffField Rational(uint16_t tag, uint32_t numerator, uint32_t denominator) const {
    std::vector<uint8_t> value = Bytes32(numerator);
    const std::vector<uint8_t> second = Bytes32(denominator);
    value.insert(value.end(), second.begin(), second.end());
    return {tag, 5, 1, value};
  }

  std::vector<TiffField> ifd0, exif, gps, ifd1;
  std::vector<uint8_t> thumbnail;  // with IFD1: pointed to by JPEGInterchangeFormat(Length)
  // IFD1 and the thumbnail laid out right after IFD0's table instead of at the end.
  bool ifd1BeforeOtherData = false;

  // Where Build put things, from the start of the block.
  size_t ifd0At = 0, exifAt = 0, gpsAt = 0, ifd1At = 0, thumbnailAt = 0;

  std::vector<uint8_t> Build() {
    // Pointer entries are added here, so their values can be filled in once the layout is known.
    std::vector<TiffField> zero = ifd0, exifDir = exif, gpsDir = gps, one = ifd1;
    if (!exif.empty()) zero.push_back(Long(0x8769, 0));
    if (!gps.empty()) zero.push_back(Long(0x8825, 0));
    if (!thumbnail.empty()) {
      one.push_back(Long(0x0201, 0));
      one.push_back(Long(0x0202, static_cast<uint32_t>(thumbnail.size())));
    }

    out_.assign(8, 0);
    out_[0] = out_[1] = bigEndian_ ? 'M' : 'I';
    Put16(2, 42);
    Put32(4, 8);

    ifd0At = Reserve(zero);
    if (ifd1BeforeOtherData && !one.empty()) LayOutIfd1(one);
    exifAt = exifDir.empty() ? 0 : Reserve(exifDir);
    gpsAt = gpsDir.empty() ? 0 : Reserve(gpsDir);
    WriteDirectory(ifd0At, zero);
    if (exifAt) WriteDirectory(exifAt, exifDir);
    if (gpsAt) WriteDirectory(gpsAt, gpsDir);
    if (!ifd1BeforeOtherData && !one.empty()) LayOutIfd1(one);

    if (!one.empty()) Put32(ifd0At + 2 + 12 * zero.size(), static_cast<uint32_t>(ifd1At));
    if (exifAt) SetPointer(ifd0At, zero, 0x8769, exifAt);
    if (gpsAt) SetPointer(ifd0At, zero, 0x8825, gpsAt);
    return out_;
  }

  // The position of tag's 12-byte entry in the directory at `at` of a built block.
  size_t EntryOf(size_t at, uint16_t tag) const {
    const size_t count = Get16(at);
    for (size_t i = 0; i < count; ++i) {
      if (Get16(at + 2 + 12 * i) == tag) return at + 2 + 12 * i;
    }
    return 0;
  }

  std::vector<uint8_t> Bytes16(uint16_t value) const {
    return bigEndian_ ? std::vector<uint8_t>{uint8_t(value >> 8), uint8_t(value)}
                      : std::vector<uint8_t>{uint8_t(value), uint8_t(value >> 8)};
  }
  std::vector<uint8_t> Bytes32(uint32_t value) const {
    std::vector<uint8_t> high = Bytes16(uint16_t(value >> 16)), low = Bytes16(uint16_t(value));
    std::vector<uint8_t> bytes = bigEndian_ ? high : low;
    const std::vector<uint8_t>& second = bigEndian_ ? low : high;
    bytes.insert(bytes.end(), second.begin(), second.end());
    return bytes;
  }
  void Put16(size_t at, uint16_t value) { Place(at, Bytes16(value)); }
  void Put32(size_t at, uint32_t value) { Place(at, Bytes32(value)); }
  uint16_t Get16(size_t at) const {
    return bigEndian_ ? uint16_t(out_[at] << 8 | out_[at + 1]) : uint16_t(out_[at + 1] << 8 | out_[at]);
  }

 private:
  size_t Reserve(const std::vector<TiffField>& fields) {
    const size_t at = out_.size();
    out_.resize(at + 2 + 12 * fields.size() + 4, 0);
    return at;
  }

  void LayOutIfd1(const std::vector<TiffField>& one) {
    ifd1At = Reserve(one);
    WriteDirectory(ifd1At, one);
    if (!thumbnail.empty()) {
      thumbnailAt = out_.size();
      out_.insert(out_.end(), thumbnail.begin(), thumbnail.end());
      SetPointer(ifd1At, one, 0x0201, thumbnailAt);
    }
  }

  // Entries, then each value that does not fit in its entry appended to the block.
  void WriteDirectory(size_t at, const std::vector<TiffField>& fields) {
    Put16(at, static_cast<uint16_t>(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) {
      const size_t entry = at + 2 + 12 * i;
      Put16(entry, fields[i].tag);
      Put16(entry + 2, fields[i].type);
      Put32(entry + 4, fields[i].count);
      if (fields[i].value.size() <= 4) {
        Place(entry + 8, fields[i].value);
      } else {
        Put32(entry + 8, static_cast<uint32_t>(out_.size()));
        out_.insert(out_.end(), fields[i].value.begin(), fields[i].value.end());
      }
    }
  }

  void SetPointer(size_t directory, const std::vector<TiffField>& fields, uint16_t tag, size_t target) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].tag == tag) Put32(directory + 2 + 12 * i + 8, static_cast<uint32_t>(target));
    }
  }

  void Place(size_t at, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) out_[at + i] = bytes[i];
  }

  bool bigEndian_;
  std::vector<uint8_t> out_;
};

// A camera-like block: IFD0 with Orientation and ImageWidth/Length, an Exif directory with a
// date, PixelX/YDimension (SHORT) and a maker note, a GPS directory, and IFD1 with a thumbnail.
inline ExifBuilder CameraExif(bool bigEndian, uint16_t orientation) {
  ExifBuilder exif(bigEndian);
  exif.ifd0 = {exif.Ascii(0x010F, "VeltoCam"), exif.Ascii(0x0110, "Model Seven"), exif.Short(0x0112, orientation),
               exif.Long(0x0100, 4000),        exif.Long(0x0101, 3000),           exif.Rational(0x011A, 72, 1)};
  exif.exif = {exif.Ascii(0x9003, "2021:07:14 10:20:30"),
               exif.Short(0xA002, 4000),
               exif.Short(0xA003, 3000),
               {0x927C, 7, 16, std::vector<uint8_t>(16, 0x5A)}};
  exif.gps = {{0x0001, 2, 2, {'N', 0}}, exif.Rational(0x0002, 46, 1)};
  exif.ifd1 = {exif.Short(0x0103, 6)};
  exif.thumbnail = std::vector<uint8_t>(40, 0xEE);
  return exif;
}

}  // namespace velto::test
