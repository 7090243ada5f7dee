#pragma once
// The thin layer over libjpeg. libjpeg reports errors by calling back into its client, which
// may not return; these functions catch that with setjmp/longjmp and hand back a status. They
// never throw and never call anything that could: the caller turns a failed status into its
// own error once the library's frames are gone. Warnings (corrupt data, premature end of file)
// are dropped, so libjpeg goes on and fills what is missing with grey.
//
// This file and JpegCodec.cpp are the only places that know the library's types.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velto::jpeg {

// Outcome of a library call: ok, or the library's message code with its text.
struct Status {
  bool ok = true;
  int messageCode = 0;     // the library's error number (J_MESSAGE_CODE)
  char message[200] = {};  // the library's formatted text, for diagnostics only
  // The data ran out before the library was done with them: more data might have read on.
  bool dataEnded = false;
};

// How a picture is to be decoded.
struct DecodeSettings {
  bool grayscale = false;    // grey output even for a colour file
  bool quantize = false;     // 8-bit output through a colour map of at most 236 entries
  bool fastest = false;      // fast integer DCT, no fancy upsampling, one-pass quantisation
  bool smoothing = true;     // block smoothing of progressive files' early scans
  int scaleDenominator = 1;  // 1, 2, 4 or 8
  uint64_t memoryLimit = 0;  // bytes the library may hold for whole-image buffers, 0 = none
};

// What the header tells.
struct HeaderInfo {
  int width = 0;               // pixels
  int height = 0;              // pixels
  bool multipleScans = false;  // progressive, or several non-interleaved scans
};

// The picture a decode produces once its settings are applied.
struct OutputInfo {
  int width = 0;
  int height = 0;
  bool indexed = false;  // 1 byte per pixel through the colour map, else blue-green-red
  // Bytes of the coefficient buffers a file of several scans is decoded through, taken when the
  // decompression starts and covering the whole picture at full size; 0 for a single scan.
  uint64_t coefficientBytes = 0;
};

// Colour map of an indexed decode, red-green-blue per entry.
struct ColorMap {
  int count = 0;  // 1..256
  uint8_t rgb[256][3] = {};
};

// Parses the header only.
Status ReadHeader(const uint8_t* data, size_t size, HeaderInfo& header);

// A metadata segment: its marker's second byte (0xE1 for APP1, 0xFE for COM, ...) and its
// payload, the bytes after the length field.
struct MarkerView {
  int marker = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;  // at most 65533
};

// ReadHeader that also keeps the APP1, APP2 and COM segments met before the first scan. They
// stay in the reader's memory until it is destroyed or reads again, so that the caller copies
// them with the library's frames gone.
class HeaderReader {
 public:
  HeaderReader();
  ~HeaderReader();
  HeaderReader(const HeaderReader&) = delete;
  HeaderReader& operator=(const HeaderReader&) = delete;

  Status Read(const uint8_t* data, size_t size, HeaderInfo& header);
  // The kept segments one per call, in file order; false after the last. A segment the file
  // cut short is passed over.
  bool NextMarker(MarkerView& marker);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A decode in two steps, so that the caller can allocate the target rows in between, outside
// the library's frames: Start reads the header and fixes the output size, ReadPixels fills the
// caller's rows (top-down, stride bytes apart) and, for an indexed output, the colour map.
// The data must stay alive until the decoder is destroyed.
class Decoder {
 public:
  Decoder();
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  Status Start(const uint8_t* data, size_t size, const DecodeSettings& settings, OutputInfo& output);
  Status ReadPixels(uint8_t* firstRow, ptrdiff_t stride, ColorMap& colorMap);

  // After Start, instead of ReadPixels, for a caller that takes a 24-bit picture a strip of rows
  // at a time and so never holds it whole: StartRows begins the decompression, each ReadRows
  // fills the next count rows (fewer at the bottom) at firstRow, stride bytes apart, and
  // SkipRows passes over the next count rows, decoding of them only what the rows after them
  // need. The call that reaches the bottom row also reads the data to its end and ends the
  // decompression, so that an error anywhere in the file is met even when the caller skipped
  // the last rows. The rows are the ones ReadPixels gives. For a blue-green-red output only
  // (OutputInfo::indexed false).
  Status StartRows();
  Status ReadRows(uint8_t* firstRow, ptrdiff_t stride, int count);
  Status SkipRows(int count);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// How a picture is to be encoded.
struct EncodeSettings {
  int quality = 90;          // the library clamps below 1 and above 100
  bool grayscale = false;    // one grey component
  bool progressive = false;  // the library's simple progression script
  // Segments written in this order right after the JFIF header; they must outlive the call.
  const MarkerView* markers = nullptr;
  size_t markerCount = 0;
};

// An encoder of blue-green-red rows into a growing memory block.
class Encoder {
 public:
  Encoder();
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  Status Encode(const uint8_t* firstRow, ptrdiff_t stride, int width, int height, const EncodeSettings& settings);
  // The encoded file; valid until the encoder is destroyed or encodes again.
  const uint8_t* Data() const;
  size_t Size() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velto::jpeg
