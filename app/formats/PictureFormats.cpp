/*
 * Builds the table of picture formats once per process and answers lookups on it by extension,
 * name or option text, plus the file list's mask. JPEG, BMP and GIF name their own header readers
 * and workers. CodecFormat derives the other rows from a PictureCodec, four of whose modules load
 * on first call. Every lookup scans in table order, so the first matching row wins.
 */
#include "app/formats/PictureFormats.h"

#include <algorithm>

#include "app/formats/CodecModule.h"
#include "app/formats/PictureCodec.h"
#include "app/workers/BmpRows.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"
#include "platform/png/PngCodec.h"
#include "platform/webp/WebpAnimation.h"
#include "platform/webp/WebpInfo.h"
#include "platform/webp/WebpReader.h"
#include "platform/webp/WebpWriter.h"

namespace velto {

namespace {

// The resize of a format with workers of its own, one per grade.
auto Workers(void (*fast)(const std::string&, const WorkerSettings&),
             void (*quality)(const std::string&, const WorkerSettings&)) {
  // Both pointers are copied into the lambda, so the row can outlive this call; Fast picks fast
  // and any other grade picks quality.
  return [fast, quality](const std::string& name, const WorkerSettings& settings, Grade grade) {
    (grade == Grade::Fast ? fast : quality)(name, settings);
  };
}

// The row of a format read and written through its codec: photos of every kind, so it takes the
// JPG tab's size box and grade.
PictureFormat CodecFormat(std::string_view name, std::vector<std::string_view> extensions, const PictureCodec& codec) {
  // The lambdas hold codec by reference. Each codec passed in is a namespace-scope or static
  // constant, so it stays valid for the table's life.
  auto readHeader = [&codec](const std::string& path) -> std::optional<PictureHeader> {
    const std::optional<PictureInfo> info = codec.readInfo(path);
    // Only width, height and orientation are kept from the codec's info.
    if (!info) return std::nullopt;
    return PictureHeader{info->width, info->height, info->orientation};
  };
  auto resize = [&codec](const std::string& path, const WorkerSettings& settings, Grade grade) {
    ResizeWithCodec(codec, path, settings, grade);
  };
  auto openRows = [&codec](const std::string& path) -> std::unique_ptr<RowSource> { return codec.open(path); };
  auto openSource = [&codec](const std::string& path) { return OpenCodecPicture(codec, path); };
  return {name,    std::move(extensions), SizeTab::Jpg, readHeader, resize, openRows,
          &codec, openSource,            codec.write,  codec.lossy};
}

const PictureCodec kPng{ReadPngInfo, OpenReader<PngReader>, WritePng};
// WebP is the only codec here with an animate function.
const PictureCodec kWebp{ReadWebpInfo, OpenReader<WebpReader>, WriteWebp, TransformWebpAnimation, true};
// The modules of the formats whose libraries are large, loaded on first use.
constexpr char kHeifModule[] = "velto-heif.so";
constexpr char kAvifModule[] = "velto-avif.so";
constexpr char kTiffModule[] = "velto-tiff.so";
constexpr char kJxlModule[] = "velto-jxl.so";

std::vector<PictureFormat> MakeTable() {
  // JPEG, BMP and GIF have no codec, so RegisterCodecPictures and the rotate command's codec path
  // skip them.
  std::vector<PictureFormat> table = {
      {"JPEG", {".jpg"}, SizeTab::Jpg, ReadJpegHeader, Workers(ResizeJpgFast, ResizeJpgQuality), nullptr, nullptr,
       OpenJpegPicture, WriteJpegPicture, true},
      {"BMP", {".bmp"}, SizeTab::Bmp, ReadBmpHeader, Workers(ResizeBmpFast, ResizeBmpQuality),
       [](const std::string& path) -> std::unique_ptr<RowSource> { return std::make_unique<BmpRows>(path); }, nullptr,
       OpenBmpPicture, WriteBmpPicture},
      {"GIF", {".gif"}, SizeTab::Gif, ReadGifHeader, Workers(ResizeGifFast, ResizeGifQuality), nullptr, nullptr,
       OpenGifPicture, WriteGifPicture},
      CodecFormat("PNG", {".png"}, kPng),
      CodecFormat("WebP", {".webp"}, kWebp),
      CodecFormat("HEIF", {".heic", ".heif"}, CodecOnDemand<kHeifModule, true>::kCodec),
      CodecFormat("AVIF", {".avif"}, CodecOnDemand<kAvifModule, true>::kCodec),
      CodecFormat("TIFF", {".tif", ".tiff"}, CodecOnDemand<kTiffModule, false>::kCodec),
      CodecFormat("JPEG XL", {".jxl"}, CodecOnDemand<kJxlModule, true>::kCodec),
  };
  return table;
}

}  // namespace

const std::vector<PictureFormat>& PictureFormats() {
  // A function-local static is initialised once, even under concurrent first calls.
  static const std::vector<PictureFormat> table = MakeTable();
  return table;
}

const PictureFormat* FormatOfFile(std::string_view name) {
  // The extension is lowered first, so "PHOTO.JPG" finds the JPEG row; an extension no row lists
  // gives nullptr.
  const std::string ext = LowerCaseAscii(ExtractFileExt(name));
  for (const PictureFormat& format : PictureFormats())
    if (std::find(format.extensions.begin(), format.extensions.end(), ext) != format.extensions.end()) return &format;
  return nullptr;
}

const PictureFormat& FormatNamed(std::string_view name) {
  for (const PictureFormat& format : PictureFormats())
    if (format.name == name) return format;
  // Names compare exactly, case included, so "jpeg" raises.
  throw Exception("no picture format " + std::string(name));
}

const PictureFormat* FormatForOption(std::string_view option) {
  for (const PictureFormat& format : PictureFormats()) {
    // Only the row's name is lowered, so option must be lower case: "png" and "tif" match, "PNG"
    // matches nothing.
    if (LowerCaseAscii(format.name) == option) return &format;
    for (std::string_view ext : format.extensions)
      if (ext.substr(1) == option) return &format;
  }
  return nullptr;
}

const std::string& PictureMask() {
  static const std::string mask = [] {
    std::string patterns;
    for (const PictureFormat& format : PictureFormats())
      for (std::string_view ext : format.extensions) patterns += (patterns.empty() ? "*" : ";*") + std::string(ext);
    return patterns;
  }();
  return mask;
}

std::optional<PictureHeader> ReadPictureHeader(const std::string& name, const PictureFormat& format) {
  return format.readHeader(name);
}

}  // namespace velto
