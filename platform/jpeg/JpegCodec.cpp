#include "platform/jpeg/JpegCodec.h"

#include <csetjmp>
#include <cstdlib>

// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

// Every function below that calls the library sets a jump point first. Between the setjmp and
// the library calls there are only pointers and integers: a longjmp out of the library skips
// no destructor, and no C++ exception is ever raised while a library frame is on the stack.

namespace velto::jpeg {

namespace {

// Grey and colour outputs are reduced to this many colours when an 8-bit picture is asked for:
// 256 less the 20 colours the system palette keeps for itself.
constexpr int kQuantizedColors = 236;
static_assert(JMSG_LENGTH_MAX <= sizeof(Status::message));

struct ErrorManager {
  jpeg_error_mgr pub;  // first, so that the library's pointer is ours too
  std::jmp_buf jump;
  bool dataEnded = false;  // the source ran out, and the library went on after an end marker of its own
};

ErrorManager& ErrorManagerOf(j_common_ptr info) { return *reinterpret_cast<ErrorManager*>(info->err); }

[[noreturn]] void ErrorExit(j_common_ptr info) noexcept { std::longjmp(ErrorManagerOf(info).jump, 1); }

// Warnings and trace messages are not errors here: libjpeg carries on after them. The one that
// says the data ran out is remembered.
void EmitMessage(j_common_ptr info, int) noexcept {
  if (info->err->msg_code == JWRN_JPEG_EOF) ErrorManagerOf(info).dataEnded = true;
}
void OutputMessage(j_common_ptr) noexcept {}

void InstallErrorManager(ErrorManager& error) {
  jpeg_std_error(&error.pub);
  error.pub.error_exit = ErrorExit;
  error.pub.emit_message = EmitMessage;
  error.pub.output_message = OutputMessage;
  error.dataEnded = false;
}

Status Failure(j_common_ptr info) {
  Status status;
  status.ok = false;
  status.messageCode = info->err->msg_code;
  info->err->format_message(info, status.message);
  status.dataEnded = ErrorManagerOf(info).dataEnded;
  return status;
}

// Adobe's convention, which CMYK JPEG files follow: 0 is full ink, so a channel's light is the
// product of its own value and black's, on 0..255 each.
inline uint8_t InkToLight(unsigned ink, unsigned black) { return static_cast<uint8_t>((ink * black * 2 + 255) / 510); }

void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, unsigned width) {
  for (unsigned x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    bgr[0] = InkToLight(cmyk[2], cmyk[3]);
    bgr[1] = InkToLight(cmyk[1], cmyk[3]);
    bgr[2] = InkToLight(cmyk[0], cmyk[3]);
  }
}

// Begins the decompression; for a CMYK picture also the row the ink is read into before it
// becomes light. Called under a jump point.
JSAMPARRAY StartDecompress(j_decompress_ptr info, bool cmyk) {
  jpeg_start_decompress(info);
  if (!cmyk) return nullptr;
  return info->mem->alloc_sarray(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, info->output_width * 4, 1);
}

// The next count output rows (fewer at the bottom) into the caller's rows, the first at
// firstRow. Called under a jump point.
void ReadScanlines(j_decompress_ptr info, JSAMPARRAY ink, uint8_t* firstRow, ptrdiff_t stride, JDIMENSION count) {
  const JDIMENSION top = info->output_scanline;
  const JDIMENSION end = info->output_height - top < count ? info->output_height : top + count;
  const auto rowAt = [&](JDIMENSION scanline) { return firstRow + stride * static_cast<ptrdiff_t>(scanline - top); };
  if (ink) {
    while (info->output_scanline < end) {
      uint8_t* row = rowAt(info->output_scanline);
      if (jpeg_read_scanlines(info, ink, 1) == 1) CmykToBgr(ink[0], row, info->output_width);
    }
    return;
  }
  // Rows are handed over in batches straight into the caller's raster: no copy.
  constexpr JDIMENSION kBatch = 16;
  JSAMPROW rows[kBatch];
  while (info->output_scanline < end) {
    const JDIMENSION first = info->output_scanline;
    const JDIMENSION batch = end - first < kBatch ? end - first : kBatch;
    for (JDIMENSION i = 0; i < batch; ++i) rows[i] = rowAt(first + i);
    jpeg_read_scanlines(info, rows, batch);
  }
}

// What the library allocates for the coefficients of every block of every component when the
// file has several scans: each component's blocks rounded up to whole MCUs. Called after the
// header was read.
uint64_t CoefficientBufferBytes(j_decompress_ptr info) {
  if (!jpeg_has_multiple_scans(info)) return 0;
  const auto roundUp = [](uint64_t count, uint64_t multiple) { return (count + multiple - 1) / multiple * multiple; };
  uint64_t bytes = 0;
  for (int i = 0; i < info->num_components; ++i) {
    const jpeg_component_info& component = info->comp_info[i];
    bytes += roundUp(component.width_in_blocks, static_cast<uint64_t>(component.h_samp_factor)) *
             roundUp(component.height_in_blocks, static_cast<uint64_t>(component.v_samp_factor)) * sizeof(JBLOCK);
  }
  return bytes;
}

// Output into one malloc'ed block that doubles when full; freed with the encoder.
struct MemoryDestination {
  jpeg_destination_mgr pub;  // first, so that the library's pointer is ours too
  uint8_t* buffer = nullptr;
  size_t capacity = 0;  // bytes
  size_t size = 0;      // bytes written, once the encoding ended
};

constexpr size_t kInitialOutputBytes = 64 * 1024;

void InitDestination(j_compress_ptr info) noexcept {
  auto* dest = reinterpret_cast<MemoryDestination*>(info->dest);
  if (!dest->buffer) {
    dest->buffer = static_cast<uint8_t*>(std::malloc(kInitialOutputBytes));
    if (!dest->buffer) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    dest->capacity = kInitialOutputBytes;
  }
  dest->size = 0;
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = dest->capacity;
}

// Called when the whole block is full.
boolean EmptyOutputBuffer(j_compress_ptr info) noexcept {
  auto* dest = reinterpret_cast<MemoryDestination*>(info->dest);
  const size_t used = dest->capacity;
  auto* grown = static_cast<uint8_t*>(std::realloc(dest->buffer, 2 * used));
  if (!grown) ERREXIT1(info, JERR_OUT_OF_MEMORY, 1);
  dest->buffer = grown;
  dest->capacity = 2 * used;
  dest->pub.next_output_byte = grown + used;
  dest->pub.free_in_buffer = dest->capacity - used;
  return TRUE;
}

void TermDestination(j_compress_ptr info) noexcept {
  auto* dest = reinterpret_cast<MemoryDestination*>(info->dest);
  dest->size = dest->capacity - dest->pub.free_in_buffer;
}

}  // namespace

Status ReadHeader(const uint8_t* data, size_t size, HeaderInfo& header) {
  ErrorManager error;
  jpeg_decompress_struct info{};
  InstallErrorManager(error);
  info.err = &error.pub;
  if (setjmp(error.jump)) {
    const Status status = Failure(reinterpret_cast<j_common_ptr>(&info));
    jpeg_destroy_decompress(&info);
    return status;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  header.width = static_cast<int>(info.image_width);
  header.height = static_cast<int>(info.image_height);
  header.multipleScans = jpeg_has_multiple_scans(&info);
  jpeg_destroy_decompress(&info);
  return Status();
}

struct HeaderReader::State {
  ErrorManager error;
  jpeg_decompress_struct info{};
  bool created = false;
  jpeg_saved_marker_ptr next = nullptr;  // the segment NextMarker hands out next

  ~State() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

HeaderReader::HeaderReader() : state_(std::make_unique<State>()) {}
HeaderReader::~HeaderReader() = default;

Status HeaderReader::Read(const uint8_t* data, size_t size, HeaderInfo& header) {
  State* state = state_.get();
  jpeg_decompress_struct* info = &state->info;
  InstallErrorManager(state->error);
  info->err = &state->error.pub;
  state->next = nullptr;
  if (setjmp(state->error.jump)) return Failure(reinterpret_cast<j_common_ptr>(info));
  if (state->created) jpeg_destroy_decompress(info);
  state->created = true;
  jpeg_create_decompress(info);
  jpeg_mem_src(info, data, size);
  // 0xFFFF: no segment is cut, a segment's payload being at most 65533 bytes.
  for (int marker : {JPEG_APP0 + 1, JPEG_APP0 + 2, JPEG_COM}) jpeg_save_markers(info, marker, 0xFFFF);
  jpeg_read_header(info, TRUE);
  header.width = static_cast<int>(info->image_width);
  header.height = static_cast<int>(info->image_height);
  header.multipleScans = jpeg_has_multiple_scans(info);
  state->next = info->marker_list;
  return Status();
}

bool HeaderReader::NextMarker(MarkerView& marker) {
  jpeg_saved_marker_ptr& next = state_->next;
  while (next && next->data_length != next->original_length) next = next->next;
  if (!next) return false;
  marker.marker = next->marker;
  marker.data = next->data;
  marker.size = next->data_length;
  next = next->next;
  return true;
}

struct Decoder::State {
  ErrorManager error;
  jpeg_decompress_struct info{};
  bool created = false;
  bool cmyk = false;  // the library gives 4 bytes of ink per pixel, turned into light here
  JSAMPARRAY ink = nullptr;  // the ink row of a CMYK picture read a strip at a time
  bool rowsEnded = false;    // the strip reading has passed the bottom row and ended

  ~State() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

Decoder::Decoder() : state_(std::make_unique<State>()) {}
Decoder::~Decoder() = default;

Status Decoder::Start(const uint8_t* data, size_t size, const DecodeSettings& settings, OutputInfo& output) {
  State* state = state_.get();
  jpeg_decompress_struct* info = &state->info;
  InstallErrorManager(state->error);
  info->err = &state->error.pub;
  if (setjmp(state->error.jump)) return Failure(reinterpret_cast<j_common_ptr>(info));
  if (state->created) jpeg_destroy_decompress(info);
  state->created = true;
  jpeg_create_decompress(info);
  if (settings.memoryLimit != 0) info->mem->max_memory_to_use = static_cast<long>(settings.memoryLimit);
  jpeg_mem_src(info, data, size);
  jpeg_read_header(info, TRUE);

  // Grey output is always indexed: grey levels are the colour map of a grey picture. The
  // library turns CMYK only into CMYK; grey or indexed output of such a file is its error.
  const bool grey = settings.grayscale || info->num_components == 1;
  state->cmyk =
      !grey && !settings.quantize && (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK);
  if (grey) {
    info->out_color_space = JCS_GRAYSCALE;
  } else if (settings.quantize) {
    info->out_color_space = JCS_RGB;
  } else {
    info->out_color_space = state->cmyk ? JCS_CMYK : JCS_EXT_BGR;
  }
  info->quantize_colors = grey || settings.quantize;
  info->desired_number_of_colors = kQuantizedColors;
  info->two_pass_quantize = !settings.fastest;
  info->dither_mode = settings.fastest ? JDITHER_ORDERED : JDITHER_FS;
  info->dct_method = settings.fastest ? JDCT_IFAST : JDCT_FLOAT;
  info->do_fancy_upsampling = !settings.fastest;
  info->do_block_smoothing = settings.smoothing;
  info->scale_num = 1;
  info->scale_denom = static_cast<unsigned>(settings.scaleDenominator);
  jpeg_calc_output_dimensions(info);

  output.width = static_cast<int>(info->output_width);
  output.height = static_cast<int>(info->output_height);
  output.indexed = info->quantize_colors;
  output.coefficientBytes = CoefficientBufferBytes(info);
  return Status();
}

Status Decoder::ReadPixels(uint8_t* firstRow, ptrdiff_t stride, ColorMap& colorMap) {
  State* state = state_.get();
  jpeg_decompress_struct* info = &state->info;
  if (setjmp(state->error.jump)) return Failure(reinterpret_cast<j_common_ptr>(info));
  JSAMPARRAY ink = StartDecompress(info, state->cmyk);
  ReadScanlines(info, ink, firstRow, stride, info->output_height);

  colorMap.count = 0;
  if (info->quantize_colors) {
    colorMap.count = info->actual_number_of_colors;
    const bool single = info->out_color_components == 1;
    for (int i = 0; i < colorMap.count; ++i) {
      colorMap.rgb[i][0] = info->colormap[0][i];
      colorMap.rgb[i][1] = info->colormap[single ? 0 : 1][i];
      colorMap.rgb[i][2] = info->colormap[single ? 0 : 2][i];
    }
  }
  jpeg_finish_decompress(info);
  return Status();
}

Status Decoder::StartRows() {
  State* state = state_.get();
  jpeg_decompress_struct* info = &state->info;
  if (setjmp(state->error.jump)) return Failure(reinterpret_cast<j_common_ptr>(info));
  state->rowsEnded = false;
  state->ink = StartDecompress(info, state->cmyk);
  return Status();
}

Status Decoder::ReadRows(uint8_t* firstRow, ptrdiff_t stride, int count) {
  State* state = state_.get();
  jpeg_decompress_struct* info = &state->info;
  if (setjmp(state->error.jump)) return Failure(reinterpret_cast<j_common_ptr>(info));
  if (state->rowsEnded || count <= 0) return Status();
  ReadScanlines(info, state->ink, firstRow, stride, static_cast<JDIMENSION>(count));
  if (info->output_scanline == info->output_height) {
    state->rowsEnded = true;
    jpeg_finish_decompress(info);
  }
  return Status();
}

Status Decoder::SkipRows(int count) {
  State* state = state_.get();
  jpeg_decompress_struct* info = &state->info;
  if (setjmp(state->error.jump)) return Failure(reinterpret_cast<j_common_ptr>(info));
  if (state->rowsEnded || count <= 0) return Status();
  const JDIMENSION left = info->output_height - info->output_scanline;
  if (static_cast<JDIMENSION>(count) < left) {
    jpeg_skip_scanlines(info, static_cast<JDIMENSION>(count));
    return Status();
  }
  // Skipping the bottom row, the library takes the picture for read without reading the rest of
  // its data, and ending the decompression would then not read it either: the bottom row is
  // decoded into a scratch row instead, which reads the last rows' data, and the end of the
  // decompression reads what follows them.
  jpeg_skip_scanlines(info, left - 1);
  JSAMPARRAY scratch =
      info->mem->alloc_sarray(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, info->output_width * 3, 1);
  ReadScanlines(info, state->ink, scratch[0], 0, 1);
  state->rowsEnded = true;
  jpeg_finish_decompress(info);
  return Status();
}

struct Encoder::State {
  ErrorManager error;
  jpeg_compress_struct info{};
  MemoryDestination destination;
  bool created = false;

  ~State() {
    if (created) jpeg_destroy_compress(&info);
    std::free(destination.buffer);
  }
};

Encoder::Encoder() : state_(std::make_unique<State>()) {}
Encoder::~Encoder() = default;

Status Encoder::Encode(const uint8_t* firstRow, ptrdiff_t stride, int width, int height,
                       const EncodeSettings& settings) {
  State* state = state_.get();
  jpeg_compress_struct* info = &state->info;
  InstallErrorManager(state->error);
  info->err = &state->error.pub;
  if (setjmp(state->error.jump)) return Failure(reinterpret_cast<j_common_ptr>(info));
  if (state->created) jpeg_destroy_compress(info);
  state->created = true;
  jpeg_create_compress(info);

  state->destination.pub.init_destination = InitDestination;
  state->destination.pub.empty_output_buffer = EmptyOutputBuffer;
  state->destination.pub.term_destination = TermDestination;
  info->dest = &state->destination.pub;

  // Negative sizes become huge ones, which the library refuses like an empty picture.
  info->image_width = static_cast<JDIMENSION>(width);
  info->image_height = static_cast<JDIMENSION>(height);
  info->input_components = 3;
  info->in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(info);
  info->dct_method = JDCT_FLOAT;
  jpeg_set_quality(info, settings.quality, TRUE);
  if (settings.grayscale) jpeg_set_colorspace(info, JCS_GRAYSCALE);
  if (settings.progressive) jpeg_simple_progression(info);
  jpeg_start_compress(info, TRUE);
  for (size_t i = 0; i < settings.markerCount; ++i) {
    const MarkerView& marker = settings.markers[i];
    jpeg_write_marker(info, marker.marker, marker.data, static_cast<unsigned>(marker.size));
  }
  while (info->next_scanline < info->image_height) {
    // The library only reads input rows; its prototype predates const.
    JSAMPROW row = const_cast<uint8_t*>(firstRow) + stride * static_cast<ptrdiff_t>(info->next_scanline);
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
  return Status();
}

const uint8_t* Encoder::Data() const { return state_->destination.buffer; }
size_t Encoder::Size() const { return state_->destination.size; }

}  // namespace velto::jpeg
