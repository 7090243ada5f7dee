#include <algorithm>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/jxl/JxlCodec.h"
#include "platform/jxl/JxlLibrary.h"

namespace velto {

namespace {

// A metadata box is taken in pieces of this size, growing by half each time up to the cap: far
// above any camera's Exif or XMP, far below what a lying box could ask for.
constexpr size_t kBoxPieceBytes = size_t(64) << 10;
constexpr size_t kMaxBoxBytes = size_t(16) << 20;

// Whether the decoded pixels are in plain sRGB (or its grey), which a file needs no profile for.
bool IsPlainSrgb(const JxlColorEncoding& encoding) {
  const bool grey = encoding.color_space == JXL_COLOR_SPACE_GRAY;
  return (grey || (encoding.color_space == JXL_COLOR_SPACE_RGB && encoding.primaries == JXL_PRIMARIES_SRGB)) &&
         encoding.white_point == JXL_WHITE_POINT_D65 && encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

}  // namespace

struct JxlReader::State {
  std::unique_ptr<TStream> stream;
  int64_t start = 0;
  jxl::Header header;
  // The whole picture as the decoder writes it, into a block of ours: its image-out callback, which
  // would hand pixels over a piece at a time, makes libjxl 0.7 decode a 13-megapixel photograph
  // in twice the time.
  ByteBlock pixels;
  size_t rowBytes = 0;  // of pixels: Samples() a pixel
  bool decoded = false;
  int nextRow = 0;
  bool finished = false;
  PictureMetadata metadata;

  // The box being read: where it goes, and how much of the buffer the decoder has.
  std::vector<uint8_t>* box = nullptr;
  std::vector<uint8_t> boxBuffer;
  bool frameDone = false;
  // A later frame of an animation, decoded since the file is read to its end, and dropped.
  std::vector<uint8_t> laterFrame;

  int Channels() const { return header.alpha ? 4 : 3; }
  // Samples a pixel as the decoder writes them: grey or red-green-blue, then alpha.
  int Samples() const { return (header.grey ? 1 : 3) + (header.alpha ? 1 : 0); }

  // Row y of the decoded samples as blue-green-red(-alpha).
  void CopyRow(int y, uint8_t* to) const {
    const int channels = Channels(), samples = Samples();
    const uint8_t* s = pixels.data() + size_t(y) * rowBytes;
    for (int x = 0; x < header.info.width; ++x, s += samples, to += channels) {
      if (header.grey) to[0] = to[1] = to[2] = s[0];
      else to[0] = s[2], to[1] = s[1], to[2] = s[0];
      if (channels == 4) to[3] = s[samples - 1];
    }
  }

  void StartBox(JxlDecoder* decoder) {
    JxlBoxType type;
    if (JxlDecoderGetBoxType(decoder, type, JXL_TRUE) != JXL_DEC_SUCCESS) return;
    if (std::memcmp(type, "jbrd", 4) == 0) header.info.lossless = false;
    box = std::memcmp(type, "Exif", 4) == 0 ? &metadata.exif : std::memcmp(type, "xml ", 4) == 0 ? &metadata.xmp : nullptr;
    // Only the first box of each kind is kept.
    if (box && !box->empty()) box = nullptr;
    if (!box) return;
    boxBuffer.assign(kBoxPieceBytes, 0);
    JxlDecoderSetBoxBuffer(decoder, boxBuffer.data(), boxBuffer.size());
  }

  void GrowBox(JxlDecoder* decoder) {
    const size_t used = boxBuffer.size() - JxlDecoderReleaseBoxBuffer(decoder);
    if (boxBuffer.size() >= kMaxBoxBytes) {  // left out whole: a box in part is no use
      box = nullptr;
      return;
    }
    boxBuffer.resize(std::min(kMaxBoxBytes, boxBuffer.size() + boxBuffer.size() / 2));
    JxlDecoderSetBoxBuffer(decoder, boxBuffer.data() + used, boxBuffer.size() - used);
  }

  void EndBox(JxlDecoder* decoder) {
    if (!box) return;
    const size_t used = boxBuffer.size() - JxlDecoderReleaseBoxBuffer(decoder);
    box->assign(boxBuffer.begin(), boxBuffer.begin() + static_cast<ptrdiff_t>(used));
    if (box == &metadata.exif) metadata.exif = TiffBlockOf(metadata.exif);
    box = nullptr;
  }

  void KeepProfile(JxlDecoder* decoder) {
    JxlColorEncoding encoding;
    if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) ==
            JXL_DEC_SUCCESS &&
        IsPlainSrgb(encoding))
      return;
    size_t bytes = 0;
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &bytes) != JXL_DEC_SUCCESS) return;
    metadata.icc.resize(bytes);
    if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, metadata.icc.data(), bytes) !=
        JXL_DEC_SUCCESS)
      metadata.icc.clear();
  }

  // Decodes the whole file once: the first frame's pixels and the metadata boxes.
  void DecodeOnce() {
    if (decoded) return;
    decoded = true;
    rowBytes = size_t(header.info.width) * Samples();
    pixels = AllocateVector<uint8_t, LargeBlockAllocator<uint8_t>>(CheckedAllocationSize(rowBytes, header.info.height));
    stream->SetPosition(start);
    const ByteBlock file = ReadRemainingBlock(*stream);
    const jxl::Decoder decoder(JxlDecoderCreate(nullptr));
    const jxl::Runner runner = jxl::MakeRunner();
    JxlDecoder* dec = decoder.get();
    if (!dec || JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE |
                                                   JXL_DEC_BOX) != JXL_DEC_SUCCESS ||
        JxlDecoderSetParallelRunner(dec, JxlThreadParallelRunner, runner.get()) != JXL_DEC_SUCCESS ||
        JxlDecoderSetUnpremultiplyAlpha(dec, JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetDecompressBoxes(dec, JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(dec, file.data(), file.size()) != JXL_DEC_SUCCESS)
      throw EOutOfResources(msg::kOutOfResources);
    // The input is closed only once the picture is decoded, so that a file cut short is told from
    // a broken one: with a closed input, the decoder calls either an error.
    bool closed = false;
    const JxlPixelFormat format{static_cast<uint32_t>(Samples()), JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    for (;;) {
      const JxlDecoderStatus status = JxlDecoderProcessInput(dec);
      switch (status) {
        case JXL_DEC_BASIC_INFO: {
          JxlBasicInfo basic;
          const bool sideways = JxlDecoderGetBasicInfo(dec, &basic) == JXL_DEC_SUCCESS &&
                                basic.orientation >= JXL_ORIENT_TRANSPOSE;
          if (int64_t(sideways ? basic.ysize : basic.xsize) != header.info.width ||
              int64_t(sideways ? basic.xsize : basic.ysize) != header.info.height)
            throw EInvalidGraphic(msg::kJxlCorrupt);
          break;
        }
        case JXL_DEC_COLOR_ENCODING:
          KeepProfile(dec);
          break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
          size_t bytes = 0;
          if (JxlDecoderImageOutBufferSize(dec, &format, &bytes) != JXL_DEC_SUCCESS) throw EInvalidGraphic(msg::kJxlCorrupt);
          if (!frameDone && bytes != pixels.size()) throw EInvalidGraphic(msg::kJxlCorrupt);
          if (frameDone) laterFrame = AllocateVector<uint8_t>(bytes);
          uint8_t* target = frameDone ? laterFrame.data() : pixels.data();
          if (JxlDecoderSetImageOutBuffer(dec, &format, target, bytes) != JXL_DEC_SUCCESS)
            throw EInvalidGraphic(msg::kJxlCorrupt);
          break;
        }
        case JXL_DEC_FULL_IMAGE:
          frameDone = true;
          break;
        case JXL_DEC_BOX:
          EndBox(dec);
          StartBox(dec);
          break;
        case JXL_DEC_BOX_NEED_MORE_OUTPUT:
          GrowBox(dec);
          break;
        case JXL_DEC_SUCCESS:
          EndBox(dec);
          if (!frameDone) throw EInvalidGraphic(msg::kJxlTruncated);
          return;
        case JXL_DEC_NEED_MORE_INPUT:
          if (closed || !frameDone) throw EInvalidGraphic(msg::kJxlTruncated);
          // A last box that runs to the end of the file ends here.
          JxlDecoderCloseInput(dec);
          closed = true;
          break;
        default:
          throw EInvalidGraphic(msg::kJxlCorrupt);
      }
    }
  }
};

namespace {

std::unique_ptr<TStream> OpenFile(const std::string& path) {
  return std::make_unique<TFileStream>(path, TFileMode::fmOpenRead);
}

}  // namespace

std::optional<PictureInfo> ReadJxlInfo(const std::string& path) {
  try {
    TFileStream stream(path, TFileMode::fmOpenRead);
    if (const std::optional<jxl::Header> header = jxl::ReadHeader(stream)) return header->info;
    return std::nullopt;
  } catch (const EStreamError&) {
    return std::nullopt;
  }
}

JxlReader::JxlReader(const std::string& path) : JxlReader(OpenFile(path)) {}

JxlReader::JxlReader(std::unique_ptr<TStream> stream) : state_(std::make_unique<State>()) {
  State& state = *state_;
  state.stream = std::move(stream);
  state.start = state.stream->Position();
  uint8_t signature[12] = {};
  const int64_t got = state.stream->Read(signature, sizeof signature);
  const JxlSignature kind = JxlSignatureCheck(signature, static_cast<size_t>(std::max<int64_t>(got, 0)));
  if (kind != JXL_SIG_CODESTREAM && kind != JXL_SIG_CONTAINER) throw EInvalidGraphic(msg::kNotJxl);
  state.stream->SetPosition(state.start);
  const std::optional<jxl::Header> header = jxl::ReadHeader(*state.stream);
  if (!header) throw EInvalidGraphic(msg::kJxlCorrupt);
  state.header = *header;
  const int64_t fileBytes = std::max<int64_t>(state.stream->Size() - state.start, 0);
  CheckPictureCost(header->info.width, header->info.height, Channels(), static_cast<uint64_t>(fileBytes));
}

JxlReader::~JxlReader() = default;

const PictureInfo& JxlReader::Info() const { return state_->header.info; }

void JxlReader::ReadRows(uint8_t* rows, ptrdiff_t stride, int count) {
  State& state = *state_;
  if (count < 0 || count > Height() - state.nextRow || state.finished)
    throw EInvalidGraphicOperation(msg::kScanLineRange);
  state.DecodeOnce();
  for (int i = 0; i < count; ++i, ++state.nextRow) state.CopyRow(state.nextRow, rows + i * stride);
}

const PictureMetadata& JxlReader::Finish() {
  State& state = *state_;
  if (state.finished) return state.metadata;
  // Rows that were not asked for are decoded all the same, to check the whole file.
  state.DecodeOnce();
  state.pixels = ByteBlock();
  state.finished = true;
  return state.metadata;
}

}  // namespace velto
