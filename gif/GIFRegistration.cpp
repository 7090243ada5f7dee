/*
 * Adds and removes the GIF entry in TPicture's table of file formats, whose factory creates an
 * empty TGIFImage for "gif".
 */
#include "gif/GIFRegistration.h"

#include "gif/GIFImage.h"
#include "gif/coding/GIFErrors.h"
#include "platform/graphics/Picture.h"

namespace velto {

namespace {

constexpr const char* kGIFExtension = "gif";

}  // namespace

void RegisterGIFImage() {
  TPicture::RegisterFileFormat(kGIFExtension, gifmsg::kGifImage, [] { return std::make_unique<TGIFImage>(); });
}

void UnregisterGIFImage() { TPicture::UnregisterFileFormat(kGIFExtension); }

}  // namespace velto
