#pragma once
// The table of picture formats: one row per format the program reads, with the extensions the
// file list and folder arguments know it by, how its header is read, and how it is resized and
// turned. The batch driver, the file list, the size panel and the command line ask the table;
// adding a format is a row here and a codec folder under platform/.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/formats/PictureHeader.h"
#include "app/workers/koda.h"
#include "app/workers/koda_convert.h"
#include "platform/graphics/RowSource.h"

namespace velto {

struct PictureCodec;

// The tab whose size box and grade a resize of the format takes: the main resize copies its own
// into all three, so only the tabs' own buttons tell them apart.
enum class SizeTab { Gif, Jpg, Bmp };

struct PictureFormat {
  std::string_view name;                     // as the program names the format: "JPEG", "PNG"
  std::vector<std::string_view> extensions;  // lower case, the dot first: ".jpg"
  SizeTab tab;
  // Nothing when the file cannot be opened or its header is not the format's.
  std::function<std::optional<PictureHeader>(const std::string& path)> readHeader;
  std::function<void(const std::string& name, const WorkerSettings& settings, Grade grade)> resize;
  // The file's rows one strip at a time, for a format whose reader hands them out so (BMP and the
  // codec formats): a preview picks the rows it shows and passes over the rest. Empty for JPEG,
  // which the preview decodes at a DCT reduction instead, and GIF, whose frames come whole.
  std::function<std::unique_ptr<RowSource>(const std::string& path)> openRows;
  // The formats the rotate command turns through their codec; nothing for the ones it turns its
  // own way (JPEG, GIF, BMP).
  const PictureCodec* codec = nullptr;
  // The resize into another format (the output format option): the file opened as a picture to
  // convert, and the writer of a picture converted into this format, whose output takes the
  // first extension above.
  std::function<std::unique_ptr<SourcePicture>(const std::string& path)> openSource;
  PictureWriter write = nullptr;
  // Whether write codes with loss at a quality: what a file-size ceiling can bring down.
  bool lossy = false;
};

// Every row, in the order the file list's patterns name them: JPEG, BMP, GIF, then the others.
const std::vector<PictureFormat>& PictureFormats();

// The row whose extension name has, in any case; nothing for other names.
const PictureFormat* FormatOfFile(std::string_view name);

// The row of the format named so (JPEG, GIF or BMP for the tabs' own resizes).
const PictureFormat& FormatNamed(std::string_view name);

// The row an output format option names: the format's name or one of its extensions, in lower
// case and without the dot ("jpeg", "png", "heic", "jxl", "tiff"); nothing for other text.
const PictureFormat* FormatForOption(std::string_view option);

// The file list's patterns: "*.jpg;*.bmp;*.gif;..." for every extension of the table.
const std::string& PictureMask();

// The header of the file read as format; nothing when it cannot be read so.
std::optional<PictureHeader> ReadPictureHeader(const std::string& name, const PictureFormat& format);

}  // namespace velto
