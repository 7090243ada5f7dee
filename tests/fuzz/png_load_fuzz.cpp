// libFuzzer target: a PNG file from arbitrary bytes through the header look, the reader and
// Finish; what was read is written again with its metadata and read back, and must come back
// with the same pixels. Any exception of the program's own kinds is a clean refusal; the
// sanitizers report the rest. Built and run by tests/fuzz/run-fuzz.sh png_load_fuzz.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ScratchFolder.h"
#include "platform/bmp/Dib.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/png/PngCodec.h"

namespace {

using velto::Dib;
using velto::DibFormat;

// Every row of reader into a raster of its channels, and the metadata after them.
Dib ReadAll(velto::PngReader& reader, velto::PictureMetadata& metadata) {
  Dib pixels;
  pixels.Allocate(reader.Width(), reader.Height(), reader.Channels() == 4 ? DibFormat::Bgra32 : DibFormat::Bgr24);
  reader.ReadRows(pixels.Row(0), static_cast<ptrdiff_t>(pixels.RowBytes()), pixels.height);
  metadata = reader.Finish();
  return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string input = velto::fuzz::ScratchFolder() + "/input.png";
  static const std::string output = velto::fuzz::ScratchFolder() + "/output.png";
  {
    velto::TFileStream file(input, velto::TFileMode::fmCreate);
    file.WriteBuffer(data, static_cast<int64_t>(size));
  }
  (void)velto::ReadPngInfo(input);
  Dib pixels;
  velto::PictureWriteOptions options;
  try {
    velto::PngReader reader(input);
    options.kind = reader.Info().kind;
    pixels = ReadAll(reader, options.metadata);
  } catch (const velto::Exception&) {
    return 0;
  }
  {
    velto::TFileStream file(output, velto::TFileMode::fmCreate);
    velto::WritePng(pixels, options, file);
  }
  // What was written from pixels that were read is read back exactly.
  velto::PngReader again(output);
  velto::PictureMetadata metadata;
  const Dib reread = ReadAll(again, metadata);
  if (again.Info().kind != options.kind) std::abort();
  const size_t rowBytes = Dib::PixelBytesFor(pixels.width, pixels.format);
  for (int y = 0; y < pixels.height; ++y)
    if (std::memcmp(reread.Row(y), pixels.Row(y), rowBytes) != 0) std::abort();
  return 0;
}
