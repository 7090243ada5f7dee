#pragma once
// What the WebP codec's files share over libwebp: owners of the library's objects, its status
// codes turned into the program's errors, and the metadata chunks read from and added to a
// file. Private to platform/webp, the only folder that includes the library's headers.

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdint>
#include <memory>

#include "platform/core/Streams.h"
#include "platform/metadata/PictureMetadata.h"

namespace velto::webp {

struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct AnimDecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
struct AnimEncoderDeleter {
  void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};
struct IncrementalDecoderDeleter {
  void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};
struct MuxDeleter {
  void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};
using Demuxer = std::unique_ptr<WebPDemuxer, DemuxDeleter>;
using AnimDecoder = std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter>;
using AnimEncoder = std::unique_ptr<WebPAnimEncoder, AnimEncoderDeleter>;
using IncrementalDecoder = std::unique_ptr<WebPIDecoder, IncrementalDecoderDeleter>;
using Mux = std::unique_ptr<WebPMux, MuxDeleter>;

// A picture for the encoder, freed with its pixels.
class Picture {
 public:
  Picture();
  ~Picture() { WebPPictureFree(&picture_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  WebPPicture* operator->() { return &picture_; }
  WebPPicture* get() { return &picture_; }

 private:
  WebPPicture picture_;
};

// Bytes the library allocated (an assembled file), freed with them.
class OwnedData {
 public:
  OwnedData() { WebPDataInit(&data_); }
  ~OwnedData() { WebPDataClear(&data_); }
  OwnedData(const OwnedData&) = delete;
  OwnedData& operator=(const OwnedData&) = delete;
  WebPData* get() { return &data_; }
  const WebPData& operator*() const { return data_; }

 private:
  WebPData data_;
};

// Raises the program's error for a decoder status other than VP8_STATUS_OK; pictureBytes is
// the memory the decode was to fill, named when the library found none.
[[noreturn]] void ThrowDecodeError(VP8StatusCode status, uint64_t pictureBytes);
// Raises the program's error for an encoder that failed with code on a picture of pictureBytes.
[[noreturn]] void ThrowEncodeError(int code, uint64_t pictureBytes);


// The whole file as the demuxer sees it, or the truncated/corrupt error; the bytes must outlive
// the result.
Demuxer DemuxWhole(const uint8_t* data, size_t size);
// The EXIF, ICC and XMP chunks of a demuxed file.
PictureMetadata MetadataOf(const WebPDemuxer* demux);

// Writes a file the encoder assembled to out, with the metadata's chunks added when there are any.
void WriteWithMetadata(const WebPData& file, const PictureMetadata& metadata, TStream& out);

}  // namespace velto::webp
