#include "platform/webp/WebpWriter.h"

#include "platform/webp/WebpEncoding.h"
#include "platform/webp/WebpLibrary.h"

namespace velto {

namespace {

// The encoder's output in memory, freed with it.
class MemoryWriter {
 public:
  MemoryWriter() { WebPMemoryWriterInit(&writer_); }
  ~MemoryWriter() { WebPMemoryWriterClear(&writer_); }
  MemoryWriter(const MemoryWriter&) = delete;
  MemoryWriter& operator=(const MemoryWriter&) = delete;

  void Attach(WebPPicture* picture) {
    picture->writer = WebPMemoryWrite;
    picture->custom_ptr = &writer_;
  }
  WebPData Data() const { return {writer_.mem, writer_.size}; }

 private:
  WebPMemoryWriter writer_;
};

}  // namespace

void WriteWebp(const Dib& pixels, const PictureWriteOptions& options, TStream& out) {
  const WebPConfig config = webp::EncoderConfig(options);
  webp::Picture picture;
  // Lossless coding works on the pixels as they are; lossy coding on YUV, made as they come in.
  picture->use_argb = config.lossless;
  webp::ImportPixels(pixels, HasAlpha(options.kind), picture.get());
  MemoryWriter written;
  written.Attach(picture.get());
  if (!WebPEncode(&config, picture.get()))
    webp::ThrowEncodeError(picture->error_code, uint64_t(pixels.width) * uint64_t(pixels.height) * 4);
  webp::WriteWithMetadata(written.Data(), options.metadata, out);
}

}  // namespace velto
