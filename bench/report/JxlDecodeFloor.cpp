// The decode floor for JPEG XL files in the performance report: libjxl decodes the whole picture
// on a thread pool of one worker per core (at least 2) into one block of 8-bit samples, as djxl
// does, and nothing more (no output), so its time is what any JPEG XL reader must at least spend.
// Usage: jxl_decode_floor FILE.jxl

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace velto {

int DecodeOnly(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  JxlDecoder* decoder = JxlDecoderCreate(nullptr);
  void* runner = JxlThreadParallelRunnerCreate(nullptr, std::max(2u, std::thread::hardware_concurrency()));
  JxlDecoderSetParallelRunner(decoder, JxlThreadParallelRunner, runner);
  JxlDecoderSubscribeEvents(decoder, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE);
  JxlDecoderSetInput(decoder, file.data(), file.size());
  JxlDecoderCloseInput(decoder);
  std::vector<uint8_t> picture;
  JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  int status = 1;
  for (bool done = false; !done;) {
    switch (JxlDecoderProcessInput(decoder)) {
      case JXL_DEC_BASIC_INFO: {
        JxlBasicInfo info;
        JxlDecoderGetBasicInfo(decoder, &info);
        format.num_channels = info.num_color_channels + (info.alpha_bits > 0 ? 1 : 0);
        break;
      }
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        size_t bytes = 0;
        JxlDecoderImageOutBufferSize(decoder, &format, &bytes);
        picture.resize(bytes);
        JxlDecoderSetImageOutBuffer(decoder, &format, picture.data(), picture.size());
        break;
      }
      case JXL_DEC_FULL_IMAGE:
        status = 0;
        done = true;
        break;
      default:
        done = true;
    }
  }
  JxlThreadParallelRunnerDestroy(runner);
  JxlDecoderDestroy(decoder);
  if (status != 0) std::fprintf(stderr, "%s: decoding failed\n", path);
  return status;
}

}  // namespace velto

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.jxl\n", argv[0]);
    return 2;
  }
  return velto::DecodeOnly(argv[1]);
}
