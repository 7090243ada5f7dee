/*
 * Turns libwebp's status codes into the program's exceptions, demuxes a whole file, and moves the
 * EXIF, ICC and XMP chunks between a demuxed file and an assembled one. MetadataOf reads each
 * chunk through ChunkOf. WriteWithMetadata writes the encoder's bytes untouched when there is no
 * metadata; otherwise it wraps them in a mux, adds each nonempty chunk through SetChunk and writes
 * the assembled file. A failed mux step is reported as lack of memory for the file's size.
 */
#include "platform/webp/WebpLibrary.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"

namespace velto::webp {

namespace {

std::vector<uint8_t> ChunkOf(const WebPDemuxer* demux, const char fourcc[4]) {
  WebPChunkIterator chunk;
  std::vector<uint8_t> bytes;
  // Only the first chunk with this fourcc (index 1) is taken; when there is none, bytes stays
  // empty, which MetadataOf passes on as an absent chunk.
  if (WebPDemuxGetChunk(demux, fourcc, 1, &chunk))
    bytes.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
  WebPDemuxReleaseChunkIterator(&chunk);
  return bytes;
}

void SetChunk(WebPMux* mux, const char fourcc[4], const std::vector<uint8_t>& bytes) {
  // An empty block means the metadata has no such chunk, so none is added.
  if (bytes.empty()) return;
  const WebPData data{bytes.data(), bytes.size()};
  if (WebPMuxSetChunk(mux, fourcc, &data, 0) != WEBP_MUX_OK) ThrowOutOfMemory(bytes.size());
}

}  // namespace

Picture::Picture() {
  if (!WebPPictureInit(&picture_)) throw Exception(Format(msg::kWebpEncodeFailed, VP8_ENC_ERROR_INVALID_CONFIGURATION));
}

void ThrowDecodeError(VP8StatusCode status, uint64_t pictureBytes) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      ThrowOutOfMemory(pictureBytes);
    case VP8_STATUS_NOT_ENOUGH_DATA:
    case VP8_STATUS_SUSPENDED:
      throw EInvalidGraphic(msg::kWebpTruncated);
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      throw EInvalidGraphic(msg::kWebpUnsupported);
    default:
      throw EInvalidGraphic(msg::kWebpCorrupt);
  }
}

void ThrowEncodeError(int code, uint64_t pictureBytes) {
  if (code == VP8_ENC_ERROR_OUT_OF_MEMORY || code == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY) ThrowOutOfMemory(pictureBytes);
  throw Exception(Format(msg::kWebpEncodeFailed, static_cast<long long>(code)));
}

Demuxer DemuxWhole(const uint8_t* data, size_t size) {
  const WebPData file{data, size};
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  // The partial parser's state tells a file cut short from a corrupt one; only WEBP_DEMUX_DONE
  // with a demuxer means the whole file parsed.
  Demuxer demux(WebPDemuxPartial(&file, &state));
  if (state == WEBP_DEMUX_DONE && demux) return demux;
  // A file that parses as far as it goes has lost its end.
  if (state == WEBP_DEMUX_PARSING_HEADER || state == WEBP_DEMUX_PARSED_HEADER) throw EInvalidGraphic(msg::kWebpTruncated);
  throw EInvalidGraphic(msg::kWebpCorrupt);
}

PictureMetadata MetadataOf(const WebPDemuxer* demux) {
  PictureMetadata metadata;
  metadata.exif = TiffBlockOf(ChunkOf(demux, "EXIF"));
  metadata.icc = ChunkOf(demux, "ICCP");
  metadata.xmp = ChunkOf(demux, "XMP ");
  return metadata;
}

void WriteWithMetadata(const WebPData& file, const PictureMetadata& metadata, TStream& out) {
  if (metadata.Empty()) {
    out.WriteBuffer(file.bytes, static_cast<int64_t>(file.size));
    return;
  }
  // With copy_data 0 the mux refers to file's bytes instead of copying them; both are used only
  // within this call.
  const Mux mux(WebPMuxCreate(&file, 0));
  if (!mux) ThrowOutOfMemory(file.size);
  SetChunk(mux.get(), "ICCP", metadata.icc);
  SetChunk(mux.get(), "EXIF", metadata.exif);
  SetChunk(mux.get(), "XMP ", metadata.xmp);
  OwnedData assembled;
  if (WebPMuxAssemble(mux.get(), assembled.get()) != WEBP_MUX_OK) ThrowOutOfMemory(file.size);
  out.WriteBuffer((*assembled).bytes, static_cast<int64_t>((*assembled).size));
}

}  // namespace velto::webp
