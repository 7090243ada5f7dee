/*
 * Reads a HEIF file or memory block and hands out its primary image, or a smaller thumbnail picked
 * by DecodeScaledTo, as 8-bit blue-green-red(-alpha) rows from top to bottom. All calls share one
 * State. The constructor fixes the context, the primary handle, the info and the size. The first
 * ReadRows, SkipRows or Finish decodes the whole image once, and nextRow counts the rows handed
 * out. DecodeScaledTo only works before that first decode, and Finish reads the metadata and frees
 * the pixels, after which no rows can be read.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"
#include "platform/graphics/DecodedSamples.h"
#include "platform/heif/HeifCodec.h"
#include "platform/heif/HeifLibrary.h"

namespace velto {

struct HeifReader::State {
  // Fixed once the boxes are read.
  heif::Context context;
  heif::Handle primary;
  PictureInfo info;
  PictureMetadata metadata;  // the primary image's, read by Finish
  // What the rows come from: the primary image, or the thumbnail DecodeScaledTo took.
  heif::Handle thumbnail;
  int width = 0;
  int height = 0;
  // The decoded image, made at the first row.
  heif::Image image;
  const uint8_t* plane = nullptr;
  int planeStride = 0;
  int bits = 8;  // significant bits of each sample: 8, or 10 and 12 in 16-bit samples
  bool premultiplied = false;
  // Progress.
  int nextRow = 0;
  bool finished = false;

  // primary is declared after context, so context is already set when PrimaryImage uses it. The
  // pixel ceiling is checked here, so an oversized picture fails before any decoding.
  explicit State(heif::Context read) : context(std::move(read)), primary(heif::PrimaryImage(context.get())) {
    info = heif::InfoOf(primary.get());
    width = info.width;
    height = info.height;
    heif::CheckImagePixels(primary.get(), Channels());
  }

  int Channels() const { return HasAlpha(info.kind) ? 4 : 3; }

  // Decodes the image the rows come from into interleaved red-green-blue(-alpha) samples: bytes
  // for a picture of 8 bits, 16-bit little-endian samples for a deeper one, rounded row by row.
  void Decode() {
    // A thumbnail, once chosen, replaces the primary image as the source of every row.
    const heif_image_handle* source = thumbnail ? thumbnail.get() : primary.get();
    const bool alpha = HasAlpha(info.kind);
    // Depth follows the source's luma bits, so a 10-bit image is decoded into 16-bit samples.
    const bool deep = heif_image_handle_get_luma_bits_per_pixel(source) > 8;
    const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    // For example, 4000 x 3000 with alpha and deep samples gives 4000 * 3000 * 4 * 2 = 96,000,000
    // bytes, the figure any out-of-memory error reports.
    const uint64_t pictureBytes = uint64_t(width) * uint64_t(height) * Channels() * (deep ? 2 : 1);
    heif_image* decoded = nullptr;
    heif::Check(heif_decode_image(source, &decoded, heif_colorspace_RGB, chroma, nullptr), pictureBytes);
    image.reset(decoded);
    // CopyRow reads width pixels from each of height rows, so a decoded image of any other size is
    // refused.
    if (heif_image_get_width(decoded, heif_channel_interleaved) != width ||
        heif_image_get_height(decoded, heif_channel_interleaved) != height)
      throw EInvalidGraphic(Format(msg::kHeifError, std::string("the image's size differs from its header")));
    plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &planeStride);
    if (!plane) ThrowOutOfMemory(pictureBytes);
    // For 10-bit samples this gives 10, which tells RoundSamplesTo8Bits how many bits to scale
    // down from.
    bits = deep ? heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved) : 8;
    if (bits < 8 || bits > 16) throw EInvalidGraphic(Format(msg::kHeifError, std::string("unsupported bit depth")));
    premultiplied = alpha && heif_image_is_premultiplied_alpha(decoded);
  }

  // Row y of the image as the program's row: 8 bits, blue-green-red(-alpha), alpha straight.
  void CopyRow(int y, uint8_t* target) const {
    const size_t pixels = static_cast<size_t>(width), samples = pixels * Channels();
    // The cast keeps y * planeStride from overflowing int on tall images.
    const uint8_t* row = plane + static_cast<ptrdiff_t>(y) * planeStride;
    if (bits == 8) std::memcpy(target, row, samples);
    else RoundSamplesTo8Bits(reinterpret_cast<const uint16_t*>(row), samples, bits, target);
    SwapRedAndBlue(target, pixels, Channels());
    // Unpremultiplying comes after the swap; both orders leave alpha as the fourth byte.
    if (premultiplied) UnpremultiplyAlpha(target, pixels);
  }
};

HeifReader::HeifReader(std::unique_ptr<State> state) : state_(std::move(state)) {}

HeifReader::HeifReader(const std::string& path) : HeifReader(std::make_unique<State>(heif::ReadFile(path))) {}

HeifReader::HeifReader(const uint8_t* data, size_t size)
    : HeifReader(std::make_unique<State>(heif::ReadMemory(data, size))) {}

HeifReader::~HeifReader() = default;

const PictureInfo& HeifReader::Info() const { return state_->info; }
int HeifReader::Width() const { return state_->width; }
int HeifReader::Height() const { return state_->height; }

bool HeifReader::DecodeScaledTo(int width, int height) {
  State& state = *state_;
  // The choice is refused once rows are decoded or a thumbnail is taken, so the size cannot change
  // partway through.
  if (state.image || state.thumbnail || width <= 0 || height <= 0) return false;
  const int count = heif_image_handle_get_number_of_thumbnails(state.primary.get());
  if (count <= 0) return false;
  std::vector<heif_item_id> ids(static_cast<size_t>(count));
  heif_image_handle_get_list_of_thumbnail_IDs(state.primary.get(), ids.data(), count);
  heif::Handle best;
  for (const heif_item_id id : ids) {
    heif_image_handle* candidate = nullptr;
    if (heif_image_handle_get_thumbnail(state.primary.get(), id, &candidate).code != heif_error_Ok) continue;
    heif::Handle thumbnail(candidate);
    const int w = heif_image_handle_get_width(candidate), h = heif_image_handle_get_height(candidate);
    // Without the primary image's alpha the rows would lack a channel they promise, or carry one
    // the primary image has not.
    const bool sameAlpha = (heif_image_handle_has_alpha_channel(candidate) != 0) == HasAlpha(state.info.kind);
    // A thumbnail must cover the requested size. For 300 x 200, thumbnails of 320 x 240 and 160 x
    // 120 leave only the first.
    if (!sameAlpha || w < width || h < height) continue;
    // Of the covering thumbnails, the one with the fewest pixels wins; the products are taken in
    // 64 bits.
    if (!best || uint64_t(w) * h < uint64_t(heif_image_handle_get_width(best.get())) * heif_image_handle_get_height(best.get()))
      best = std::move(thumbnail);
  }
  if (!best) return false;
  heif::CheckImagePixels(best.get(), state.Channels());
  const int w = heif_image_handle_get_width(best.get()), h = heif_image_handle_get_height(best.get());
  state.thumbnail = std::move(best);
  state.width = w;
  state.height = h;
  return true;
}

void HeifReader::ReadRows(uint8_t* rows, ptrdiff_t stride, int count) {
  State& state = *state_;
  // A count of 0 is allowed; reading past the bottom or after Finish throws.
  if (count < 0 || count > state.height - state.nextRow || state.finished)
    throw EInvalidGraphicOperation(msg::kScanLineRange);
  if (!state.image) state.Decode();
  for (int i = 0; i < count; ++i) state.CopyRow(state.nextRow + i, rows + i * stride);
  state.nextRow += count;
}

void HeifReader::SkipRows(int count) {
  State& state = *state_;
  if (count < 0 || count > state.height - state.nextRow || state.finished)
    throw EInvalidGraphicOperation(msg::kScanLineRange);
  // Skipping still decodes the whole image, because the rows come from one decoded plane.
  if (!state.image) state.Decode();
  state.nextRow += count;
}

const PictureMetadata& HeifReader::Finish() {
  State& state = *state_;
  if (!state.finished) {
    // Decoding even when no rows were read makes a broken image fail here. The metadata are always
    // the primary image's, and a second call returns them unchanged.
    if (!state.image) state.Decode();
    state.metadata = heif::MetadataOf(state.primary.get());
    state.image.reset();
    state.finished = true;
  }
  return state.metadata;
}

}  // namespace velto
