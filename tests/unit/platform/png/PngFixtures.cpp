/*
 * Builds PNG bytes for the tests in two ways. EncodePng drives the libpng writer, sending its
 * output into a vector through AppendToVector and packing each row from the fixture's sample
 * function. Chunk, PngHead, Deflate and BlankPng instead assemble files byte by byte, using zlib
 * for the CRCs and the compression. Encode holds the setjmp that libpng jumps back to on an error,
 * so a fixture libpng refuses comes out as an empty vector. SetMetadata is called either before
 * png_write_info or after the rows, and that choice decides whether the metadata chunks come
 * before or after IDAT.
 */
#include "PngFixtures.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <fstream>
#include <span>

namespace velto::test {

namespace {

// This is libpng's write callback. The io pointer is the vector EncodePng registered, and each
// block of output is appended in the order libpng produces it.
void AppendToVector(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// The output is in memory, so flushing has nothing to do.
void FlushNothing(png_structp) {}

// Gives four bytes, most significant first, as PNG stores lengths, sizes and CRCs; for example, 13
// becomes "\0\0\0\x0d".
std::string BigEndian(uint32_t value) { return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }

// Row y packed as the file stores it: samples of bitDepth bits, the first in the high bits of a
// byte, 16-bit ones big-endian.
void PackRow(const PngFixture& fixture, int y, std::vector<uint8_t>& row) {
  // The row is cleared first because samples narrower than a byte are ORed into it.
  std::fill(row.begin(), row.end(), 0);
  const int samples = SamplesOf(fixture.colorType);
  size_t bit = 0;
  for (int x = 0; x < fixture.width; ++x) {
    for (int c = 0; c < samples; ++c, bit += fixture.bitDepth) {
      const unsigned value = fixture.sample(x, y, c);
      if (fixture.bitDepth == 16) {
        row[bit / 8] = uint8_t(value >> 8);
        row[bit / 8 + 1] = uint8_t(value);
      } else {
        // The shift puts the sample just below the bits already used in the byte. With depth 2 and
        // a bit offset of 4, the shift is 8-2-4=2, so the sample fills bits 3..2. With depth 8 the
        // shift is 0.
        row[bit / 8] |= uint8_t(value << (8 - fixture.bitDepth - bit % 8));
      }
    }
  }
}

// Sets the metadata chunks of the fixture on info.
void SetMetadata(png_structp png, png_infop info, const PngFixture& fixture, png_text& text) {
  // An empty field adds no chunk, so only the metadata a fixture sets is written.
  if (!fixture.exif.empty())
    png_set_eXIf_1(png, info, png_uint_32(fixture.exif.size()), const_cast<png_bytep>(fixture.exif.data()));
  if (!fixture.xmp.empty()) png_set_text(png, info, &text, 1);
}

bool Encode(png_structp png, png_infop info, const PngFixture& fixture, std::vector<uint8_t>& row, png_text& text) {
  // libpng jumps back here on an error. Returning false makes EncodePng drop any partial output.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_compression_level(png, fixture.zlibLevel);
  png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colorType,
               fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!fixture.palette.empty())
    png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(fixture.palette.data()),
                 int(fixture.palette.size() / 3));
  if (!fixture.paletteAlpha.empty())
    png_set_tRNS(png, info, fixture.paletteAlpha.data(), int(fixture.paletteAlpha.size()), nullptr);
  if (!fixture.transparent.empty()) {
    png_color_16 colour{};
    // One value is taken as a grey tRNS colour; otherwise the first three values are red, green
    // and blue.
    if (fixture.transparent.size() == 1)
      colour.gray = png_uint_16(fixture.transparent[0]);
    else {
      colour.red = png_uint_16(fixture.transparent[0]);
      colour.green = png_uint_16(fixture.transparent[1]);
      colour.blue = png_uint_16(fixture.transparent[2]);
    }
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  // Set before png_write_info, the chunks are written ahead of IDAT. Set after the rows,
  // png_write_end writes them after the pixels instead.
  if (!fixture.metadataAfterPixels) SetMetadata(png, info, fixture, text);
  png_write_info(png, info);
  // This returns 7 for Adam7 and 1 otherwise. Every full row is handed over on each pass and
  // libpng picks out that pass's pixels, so PackRow runs height times passes.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < fixture.height; ++y) {
      PackRow(fixture, y, row);
      png_write_row(png, row.data());
    }
  }
  if (fixture.metadataAfterPixels) SetMetadata(png, info, fixture, text);
  png_write_end(png, info);
  return true;
}

}  // namespace

// Grey and palette fall through to the default, which gives 1.
int SamplesOf(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 1;
  }
}

std::vector<uint8_t> EncodePng(const PngFixture& fixture) {
  std::vector<uint8_t> out;
  // Bytes per packed row are rounded up. For example, 13 RGB pixels at 8 bits need 39 bytes, and
  // 13 grey pixels at 1 bit need 13 bits, which rounds up to 2 bytes.
  std::vector<uint8_t> row((size_t(fixture.width) * SamplesOf(fixture.colorType) * fixture.bitDepth + 7) / 8);
  // The XMP is copied so that text.text can point at characters it can change, and the copy lives
  // until the struct is destroyed.
  std::string xmp = fixture.xmp;
  png_text text{};
  text.compression = PNG_ITXT_COMPRESSION_NONE;
  text.key = const_cast<char*>("XML:com.adobe.xmp");
  text.text = xmp.data();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendToVector, FlushNothing);
  if (!Encode(png, info, fixture, row, text)) out.clear();
  // The write struct is destroyed whether or not Encode succeeded.
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string Chunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  // The CRC covers the type and the data but not the length field.
  const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
  return BigEndian(uint32_t(data.size())) + body + BigEndian(crc);
}

std::string PngHead(uint32_t width, uint32_t height, int bitDepth, int colorType, bool interlaced) {
  const std::string ihdr =
      BigEndian(width) + BigEndian(height) + char(bitDepth) + char(colorType) + '\0' + '\0' + char(interlaced ? 1 : 0);
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr);
}

std::string Deflate(const std::string& data) {
  // The buffer starts at compressBound, compress2 at level 9 reports the real size, and the buffer
  // is cut to that size.
  std::string out(compressBound(uLong(data.size())), '\0');
  uLongf size = uLongf(out.size());
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            uLong(data.size()), 9);
  out.resize(size);
  return out;
}

std::string BlankPng(uint32_t side, bool interlaced) {
  // The seven passes of Adam7 (first column, column step, first row, row step), or the picture.
  struct Pass {
    uint32_t x, dx, y, dy;
  };
  static constexpr Pass kAdam7[] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                    {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
  static constexpr Pass kWhole[] = {{0, 1, 0, 1}};
  size_t bytes = 0;
  for (const Pass& pass : interlaced ? std::span<const Pass>(kAdam7) : std::span<const Pass>(kWhole)) {
    // Counts the columns and rows of the pass that fall inside the picture, rounding up. For side
    // 8 and the second pass (x 4, step 8), the width is (8-4+7)/8 = 1.
    const size_t width = (side - pass.x + pass.dx - 1) / pass.dx, rows = (side - pass.y + pass.dy - 1) / pass.dy;
    // Each row is one filter byte plus its 1-bit pixels packed into bytes. A pass with no columns
    // adds no rows. For side 8192 without interlacing, that is 8192 rows of 1025 bytes.
    if (width > 0) bytes += rows * (1 + (width + 7) / 8);
  }
  return PngHead(side, side, 1, 0, interlaced) + Chunk("IDAT", Deflate(std::string(bytes, '\0'))) + Chunk("IEND", "");
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so the file is complete when
  // WriteBytes returns.
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace velto::test
