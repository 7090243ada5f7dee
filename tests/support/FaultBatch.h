#pragma once
// Picture files for the fault tests, made by the program's own writers, and the two small
// batches that a full disk and a read-only folder stop in the middle.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/workers/koda.h"
#include "gif/GIFImage.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"
#include "platform/jpeg/JPEGImage.h"
#include "support/FolderFiles.h"

namespace velto::testing {

// The bytes of a ".jpg", ".gif" or ".bmp" file: diagonal stripes over a gradient, shifted by
// seed, so that no two files of a batch give the same output.
inline std::string PictureFile(const std::string& extension, int width, int height, int seed) {
  RegisterJPEGImage();
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 255 / width);
      row[3 * x + 1] = static_cast<uint8_t>((x + y + seed * 7) / 16 % 2 ? 220 : 40);
      row[3 * x + 2] = static_cast<uint8_t>(y * 255 / height + seed);
    }
  }
  TMemoryStream stream;
  if (extension == ".jpg") {
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    jpeg.SaveToStream(stream);
  } else if (extension == ".gif") {
    TGIFImage gif;
    gif.Assign(&bitmap);
    gif.SaveToStream(stream);
  } else {
    bitmap.SaveToStream(stream);
  }
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

// The size both batches are resized to.
inline constexpr const char* kFaultBatchSize = "200";

// Five files in one folder, in batch order. The third is a small square that grows to 200 x 200
// (120 kB as BMP); the others already have 200 pixels on their longer side and stay small, so a
// disk with room for the first two outputs and half the third fills up inside the third.
inline Files FullDiskBatch() {
  return {{"a1.bmp", PictureFile(".bmp", 200, 24, 1)},
          {"a2.jpg", PictureFile(".jpg", 24, 200, 2)},
          {"a3.bmp", PictureFile(".bmp", 100, 100, 3)},
          {"a4.gif", PictureFile(".gif", 200, 30, 4)},
          {"a5.bmp", PictureFile(".bmp", 200, 24, 5)}};
}
// The file of FullDiskBatch whose output does not fit.
inline constexpr const char* kFullDiskVictim = "a3.bmp";

// Room on the disk for the outputs before the victim, with a page of slack each, and for half of
// the victim's output; expected holds the outputs of an uninterrupted run.
inline uint64_t FullDiskRoom(const Files& inputs, const Files& expected, const std::string& prefix) {
  constexpr uint64_t kPage = 4096;
  const auto pages = [](uint64_t bytes) { return (bytes + kPage - 1) / kPage * kPage; };
  uint64_t room = pages(expected.at(OutputPath(prefix, kFullDiskVictim)).size()) / 2;
  for (const auto& [name, bytes] : inputs) {
    if (name == kFullDiskVictim) break;
    room += pages(expected.at(OutputPath(prefix, name)).size()) + kPage;
  }
  return room;
}

// Two folders, in batch order: "a" can be written, "b" cannot.
inline Files ReadOnlyBatch() {
  return {{"a/a1.bmp", PictureFile(".bmp", 200, 24, 1)},
          {"a/a2.jpg", PictureFile(".jpg", 24, 200, 2)},
          {"b/b1.bmp", PictureFile(".bmp", 100, 100, 3)},
          {"b/b2.gif", PictureFile(".gif", 200, 30, 4)}};
}
inline constexpr const char* kReadOnlyVictim = "b/b1.bmp";

// The output modes of the main resize, as the driver and velto-resize name them.
struct OutputMode {
  const char* label;
  int Radio1;
  const char* option;  // velto-resize --mode
  const char* prefix;  // OutputPrefix
};
inline void PrintTo(const OutputMode& mode, std::ostream* out) { *out << mode.label; }
inline const std::vector<OutputMode>& OutputModes() {
  static const std::vector<OutputMode> modes = {
      {"Prefix", 0, "prefix", "mini-"}, {"Subfolder", 1, "subfolder", "resized/"}, {"Overwrite", 2, "overwrite", ""}};
  return modes;
}

// What a batch that failed at victim leaves: the files before it have their complete outputs
// (as expected, a snapshot of an uninterrupted run, has them), the victim and the files after it
// are untouched and have none, and nothing else is there: no temporary file, no partial output.
inline void ExpectStoppedAt(const Files& inputs, const std::string& victim, const OutputMode& mode,
                            const Files& expected, const Files& after) {
  Files want;
  bool done = true;
  for (const auto& [name, bytes] : inputs) {
    done = done && name != victim;
    const std::string output = OutputPath(mode.prefix, name);
    if (output != name) want[name] = bytes;
    if (done) want[output] = expected.at(output);
    else if (output == name) want[name] = bytes;
  }
  for (const auto& [name, bytes] : after) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsTemporary(name)) << "a temporary file was left";
    const auto wanted = want.find(name);
    if (wanted == want.end()) {
      ADD_FAILURE() << "a file that should not be there";
      continue;
    }
    const bool source = inputs.count(name) && wanted->second == inputs.at(name);
    EXPECT_TRUE(bytes == wanted->second) << (source ? "a source was damaged" : "not as an uninterrupted run writes it");
  }
  for (const auto& [name, bytes] : want) EXPECT_TRUE(after.count(name)) << name << " is missing";
}

}  // namespace velto::testing
