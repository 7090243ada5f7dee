/*
 * Maps lower-cased file extensions to descriptions and factories in one process-wide registry,
 * guarded by a mutex and seeded with "bmp". Loading a file looks up its extension, builds a fresh
 * graphic, lets it read the file, and only then makes it the picture's graphic. Each replacement
 * of the graphic fires OnChange.
 */
#include "platform/graphics/Picture.h"

#include <map>
#include <mutex>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"
#include "platform/graphics/Bitmap.h"

namespace velto {

namespace {

struct FileFormat {
  std::string description;
  TGraphicFactory factory;
};

struct Registry {
  // "bmp" is present from the first use of the registry, so it is always known unless
  // unregistered.
  Registry() { formats["bmp"] = {"位图", [] { return std::make_unique<TBitmap>(); }}; }
  std::mutex lock;
  std::map<std::string, FileFormat> formats;  // by lower-case extension
};

Registry& Formats() {
  // A function-local static, created once on first use, before any registration can reach it.
  static Registry registry;
  return registry;
}

}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  TGraphicFactory factory) {
  Registry& registry = Formats();
  std::lock_guard guard(registry.lock);
  // Registering an extension again replaces its earlier description and factory.
  registry.formats[LowerCaseAscii(extension)] = {description, std::move(factory)};
}

void TPicture::UnregisterFileFormat(const std::string& extension) {
  Registry& registry = Formats();
  std::lock_guard guard(registry.lock);
  // Unknown extensions are ignored by erase.
  registry.formats.erase(LowerCaseAscii(extension));
}

std::string TPicture::FileFormatDescription(const std::string& extension) {
  Registry& registry = Formats();
  std::lock_guard guard(registry.lock);
  auto found = registry.formats.find(LowerCaseAscii(extension));
  return found == registry.formats.end() ? std::string() : found->second.description;
}

void TPicture::LoadFromFile(const std::string& fileName) {
  std::string extension = ExtractFileExt(fileName);
  // ExtractFileExt keeps the dot: "photo.JPG" gives ".JPG", then "JPG", looked up as "jpg"; a name
  // without one looks up the empty key.
  if (!extension.empty()) extension.erase(0, 1);
  TGraphicFactory factory;
  {
    Registry& registry = Formats();
    std::lock_guard guard(registry.lock);
    auto found = registry.formats.find(LowerCaseAscii(extension));
    if (found == registry.formats.end()) throw EInvalidGraphic(Format(msg::kUnknownExtension, extension));
    // The factory is copied out so the lock is released before it runs and before the file is
    // read.
    factory = found->second.factory;
  }
  std::unique_ptr<TGraphic> graphic = factory();
  graphic->LoadFromFile(fileName);
  // The new graphic replaces the current one only after loading succeeds; a failure leaves the old
  // graphic.
  SetGraphic(std::move(graphic));
}

void TPicture::SaveToFile(const std::string& fileName) {
  // With no graphic nothing is written.
  if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  if (OnChange) OnChange(this);
}

TBitmap& TPicture::Bitmap() {
  // A missing graphic or one of another class is discarded and replaced by an empty bitmap, which
  // fires OnChange.
  if (!dynamic_cast<TBitmap*>(graphic_.get())) SetGraphic(std::make_unique<TBitmap>());
  return static_cast<TBitmap&>(*graphic_);
}

// Without a graphic the size is 0 by 0.
int TPicture::Width() const { return graphic_ ? graphic_->Width() : 0; }
int TPicture::Height() const { return graphic_ ? graphic_->Height() : 0; }

}  // namespace velto
