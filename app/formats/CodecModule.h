#pragma once
// The formats whose libraries are large (HEIF, AVIF, JPEG XL, TIFF) are modules the programs load
// the first time a picture of the format is read or written. Linked into every process, those
// libraries and their own start-up work made each velto-resize run of a JPEG several times slower
// to start. A module is its codec folder with one entry point (modules/ModuleEntry.h).

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/formats/PictureCodec.h"

namespace velto {

// The codec of the module file (a name such as "velto-heif.so"), loaded once. The programs find
// it in ../lib/velto-image-resizer from their own folder, in the build tree as once installed;
// the tests built with them through their run path. Raises when it cannot be loaded.
const PictureCodec& LoadCodecModule(const char* file);

// A codec whose functions load the module File when first called; Lossy is its codec's lossy,
// which the table of formats reads before any module is loaded.
template <const char* File, bool Lossy>
struct CodecOnDemand {
  // Without its module the program cannot read the file as the format: nothing, as for any file
  // it cannot read (opening the file then says why).
  static std::optional<PictureInfo> ReadInfo(const std::string& path) {
    const PictureCodec* codec = nullptr;
    try {
      codec = &LoadCodecModule(File);
    } catch (const std::exception&) {
      return std::nullopt;
    }
    return codec->readInfo(path);
  }
  static std::unique_ptr<PictureReader> Open(const std::string& path) { return LoadCodecModule(File).open(path); }
  static void Write(const Dib& pixels, const PictureWriteOptions& options, TStream& out) {
    LoadCodecModule(File).write(pixels, options, out);
  }
  static constexpr PictureCodec kCodec{ReadInfo, Open, Write, nullptr, Lossy};
};

}  // namespace velto
