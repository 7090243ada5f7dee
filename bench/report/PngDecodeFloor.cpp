// The decode floor for PNG files in the performance report: libpng inflates and unfilters every
// row (and puts an interlaced picture's passes together), and nothing more (no expansion to 8-bit
// colour, no output), so its time is what any PNG reader must at least spend.
// Usage: png_decode_floor FILE.png

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace velto {

// Under its jump point: every row of every pass into one row buffer, then the chunks after them.
bool ReadRows(png_structp png, png_infop info, FILE* file, std::vector<png_byte>& row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  row.resize(png_get_rowbytes(png, info));
  const png_uint_32 height = png_get_image_height(png, info);
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row.data(), nullptr);
  png_read_end(png, nullptr);
  return true;
}

int DecodeOnly(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (!file) {
    std::perror(path);
    return 1;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row;
  const bool decoded = ReadRows(png, info, file, row);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return decoded ? 0 : 1;
}

}  // namespace velto

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
    return 2;
  }
  return velto::DecodeOnly(argv[1]);
}
