#pragma once
// Broken and hostile input, made byte by byte: GIF, BMP and JPEG files cut at every block
// boundary, lying about their sizes and colour tables, with run-length and LZW data that runs
// off the picture or never ends, and names that are not files at all or are odd but valid. The
// command-line tests and the batch-driver tests go through the same table.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace velto::testing {

enum class HostileKind {
  File,        // the bytes under the name
  Folder,      // a folder carrying the name
  Unreadable,  // the bytes under the name, without read permission for anyone
};

struct HostileFile {
  HostileFile(std::string name, std::string bytes, std::string expected, HostileKind kind = HostileKind::File)
      : name(std::move(name)), bytes(std::move(bytes)), expected(std::move(expected)), kind(kind) {}

  // The file fails in the conversion named as velto-resize names it ("gif2jpg", "bmp2gif") with
  // another message than expected, or although it is resized.
  HostileFile FailingIn(std::string command, std::string message) && {
    conversion = std::move(command);
    conversionMessage = std::move(message);
    return std::move(*this);
  }

  std::string name;      // unique in the table; its extension picks the reader
  std::string bytes;     // unused for a folder
  std::string expected;  // the whole message the file fails with; empty: it is resized as any other
  HostileKind kind;
  std::string conversion;
  std::string conversionMessage;
};

// Every case. The extension of a name is one of .gif, .bmp, .jpg.
const std::vector<HostileFile>& HostileFiles();

// The message file fails with in a command (velto-resize's word for it), empty when it succeeds.
inline const std::string& ExpectedMessage(const HostileFile& file, const std::string& command) {
  return !file.conversion.empty() && command == file.conversion ? file.conversionMessage : file.expected;
}

// Pictures of 20000 x 20000 pixels in a few bytes (the BMP in 1.6 MB), each format once: beyond
// the largest picture read, and their copies would pass 1 GiB together. The message is left
// empty: its number depends on which limit is met first.
std::vector<HostileFile> LargePictures();

// The small valid GIF's frame on a side x side screen, which nothing else covers.
std::string GifOnLargeScreen(int side);

// A small valid picture of the format of extension (".gif", ".bmp" or ".jpg").
std::string ValidFile(const std::string& extension);

// Writes the case into folder: its bytes, a folder, or a file with all permission bits cleared.
void WriteHostileFile(const std::filesystem::path& folder, const HostileFile& file);

// The longer side of a written picture, read by the reader of its extension; 0 when that fails.
int LongerSide(const std::string& path);

}  // namespace velto::testing
