#include "platform/jxl/JxlLibrary.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"

namespace velto::jxl {

namespace {

// The basic information lies in a codestream's first bytes; a container's boxes before it are
// read past a piece at a time.
constexpr int64_t kHeadPieceBytes = 4096;
// Bytes read before the header is given up on: far more than any container puts before it.
constexpr int64_t kMaxHeadBytes = int64_t(1) << 20;

}  // namespace

Runner MakeRunner() {
  const size_t threads = std::max<size_t>(2, std::thread::hardware_concurrency());
  Runner runner(JxlThreadParallelRunnerCreate(nullptr, threads));
  if (!runner) throw EOutOfResources(msg::kOutOfResources);
  return runner;
}

std::optional<Header> ReadHeader(TStream& stream) {
  std::vector<uint8_t> head;
  const auto readMore = [&] {
    const size_t had = head.size();
    head.resize(had + kHeadPieceBytes);
    const int64_t got = stream.Read(head.data() + had, kHeadPieceBytes);
    head.resize(had + static_cast<size_t>(std::max<int64_t>(got, 0)));
    return got > 0;
  };
  if (!readMore()) return std::nullopt;
  const JxlSignature signature = JxlSignatureCheck(head.data(), head.size());
  if (signature != JXL_SIG_CODESTREAM && signature != JXL_SIG_CONTAINER) return std::nullopt;

  const Decoder decoder(JxlDecoderCreate(nullptr));
  if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_BOX) != JXL_DEC_SUCCESS)
    return std::nullopt;
  size_t fed = 0;  // bytes of head the decoder has been given
  bool recompressedJpeg = false;
  for (;;) {
    if (JxlDecoderSetInput(decoder.get(), head.data() + fed, head.size() - fed) != JXL_DEC_SUCCESS) return std::nullopt;
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
    const size_t unused = JxlDecoderReleaseInput(decoder.get());
    fed = head.size() - unused;
    if (status == JXL_DEC_BOX) {
      JxlBoxType type;
      if (JxlDecoderGetBoxType(decoder.get(), type, JXL_FALSE) == JXL_DEC_SUCCESS && std::memcmp(type, "jbrd", 4) == 0)
        recompressedJpeg = true;
      continue;
    }
    if (status == JXL_DEC_BASIC_INFO) break;
    if (status != JXL_DEC_NEED_MORE_INPUT || int64_t(head.size()) >= kMaxHeadBytes || !readMore()) return std::nullopt;
  }
  JxlBasicInfo basic;
  if (JxlDecoderGetBasicInfo(decoder.get(), &basic) != JXL_DEC_SUCCESS) return std::nullopt;
  Header header;
  header.alpha = basic.alpha_bits > 0;
  header.grey = basic.num_color_channels == 1;
  PictureInfo& info = header.info;
  // The decoder turns the picture upright: orientations 5 to 8 swap its sides.
  const bool sideways = basic.orientation >= JXL_ORIENT_TRANSPOSE;
  info.width = static_cast<int>(std::min<uint32_t>(sideways ? basic.ysize : basic.xsize, INT32_MAX));
  info.height = static_cast<int>(std::min<uint32_t>(sideways ? basic.xsize : basic.ysize, INT32_MAX));
  info.kind = header.grey ? (header.alpha ? PixelKind::GreyAlpha : PixelKind::Grey)
                          : (header.alpha ? PixelKind::Rgba : PixelKind::Rgb);
  info.orientation = 1;
  info.frames = 1;  // an animation is read as its first frame; its frames are not counted
  info.lossless = basic.uses_original_profile && !recompressedJpeg;
  return header;
}

}  // namespace velto::jxl
