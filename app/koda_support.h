#pragma once
// Steps that several workers of unit koda share.

#include <memory>
#include <string>

#include "app/koda.h"
#include "app/messages.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"
#include "resample/resample.h"

namespace velto {

class TBitmap;
class TJPEGImage;

namespace koda {

// "Lanczos3": the filter of every quality grade but the JPEG one, which the window chooses.
inline constexpr int kLanczos3FilterIndex = 5;

// A new bitmap of the given size, its format left at the default, as the fast grade wants it.
std::unique_ptr<TBitmap> NewBitmap(const ScaledDimensions& size);

// Stretch with the FilterTable entry filterIndex; another index raises. source: a TBitmap, or a
// RowSource read a strip at a time.
template <class Source>
void StretchWithFilter(Source& source, TBitmap& target, int filterIndex) {
  if (filterIndex < 0 || filterIndex >= kFilterCount) throw Exception(Format(appmsg::kNoSuchFilter, filterIndex));
  const FilterEntry& filter = FilterTable[static_cast<size_t>(filterIndex)];
  Stretch(source, target, filter.Kernel, filter.Support);
}

// Loads a JPEG file, upright and with its metadata unless SetHonourPhotoMetadata switched that off.
void LoadJpeg(TJPEGImage& jpeg, const std::string& name);

// The pixels, as the JPEG image's new picture, written at quality.
void SaveJpeg(TJPEGImage& jpeg, const TBitmap& pixels, int quality, const std::string& path);

}  // namespace koda
}  // namespace velto
