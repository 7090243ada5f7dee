/*
 * Helpers for the picture-codec tests, working through the project's own PNG codec, ImageMagick
 * and exiftool in a scratch folder. They write and read 8-bit PNG files and write a 16-bit PPM as
 * text, then read ImageMagick's 16-bit PPM output back. They run a codec writer into a file or
 * into a memory stream to measure its output, build one fixed metadata set, run shell commands in
 * the fixture's folder, and change one box of a file in place.
 */
#include "unit/platform/heif/PictureFileSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "platform/core/Streams.h"
#include "platform/graphics/RowSource.h"
#include "platform/png/PngCodec.h"
#include "support/Tools.h"
#include "unit/platform/jpeg/ExifTestSupport.h"
#include "unit/platform/webp/WebpTestSupport.h"

namespace velto::test {

void WritePngFile(const Dib& picture, const std::string& path) {
  PictureWriteOptions options;
  // Only Bgra32 is written with alpha; any other format goes out as plain RGB.
  options.kind = picture.format == DibFormat::Bgra32 ? PixelKind::Rgba : PixelKind::Rgb;
  TFileStream out(path, TFileMode::fmCreate);
  WritePng(picture, options, out);
}

Dib ReadPngFile(const std::string& path) {
  PngReader reader(path);
  return ReadWholePicture(reader);
}

void WritePpm16(const DeepPicture& picture, const std::string& path) {
  // A maxval of 65535 makes each sample two bytes, high byte first, which the loop writes in the
  // order samples holds them.
  std::string text = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n65535\n";
  for (const uint16_t sample : picture.samples) {
    text.push_back(static_cast<char>(sample >> 8));
    text.push_back(static_cast<char>(sample & 0xFF));
  }
  TFileStream out(path, TFileMode::fmCreate);
  out.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

DeepPicture ReadDeepSamples(const std::string& path) {
  const velto::testing::ToolResult result =
      velto::testing::RunTool("convert " + velto::testing::ShellQuoted(path) + " -depth 16 ppm:-");
  EXPECT_EQ(result.status, 0) << path;
  DeepPicture picture;
  std::istringstream header(result.output);
  std::string magic;
  int maxval = 0;
  header >> magic >> picture.width >> picture.height >> maxval;
  // After maxval, one whitespace byte separates the header from the samples; tellg stands on that
  // byte after the extraction, hence + 1.
  const size_t start = static_cast<size_t>(header.tellg()) + 1;
  const size_t count = size_t(picture.width) * picture.height * 3;
  // For 64 x 16, count is 3072 samples, so the output must be exactly start + 6144 bytes. Anything
  // else fails the test and returns an empty picture.
  if (magic != "P6" || maxval != 65535 || result.output.size() != start + 2 * count) {
    ADD_FAILURE() << path << " gave no 16-bit PPM";
    return {};
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(result.output.data() + start);
  for (size_t i = 0; i < count; ++i) picture.samples.push_back(static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]));
  return picture;
}

void WritePictureFile(PictureWriter writer, const Dib& picture, const PictureWriteOptions& options,
                      const std::string& path) {
  TFileStream out(path, TFileMode::fmCreate);
  writer(picture, options, out);
}

int64_t WrittenBytes(PictureWriter writer, const Dib& picture, int quality) {
  PictureWriteOptions options;
  options.quality = quality;
  TMemoryStream out;
  writer(picture, options, out);
  // Only the stream's length is kept, so comparing two calls compares the writer's output sizes at
  // two qualities.
  return out.Size();
}

PictureMetadata RoundTripMetadata() {
  ExifBuilder builder;
  builder.ifd0.push_back(builder.Short(0x0112, 1));
  builder.ifd0.push_back(builder.Ascii(0x010F, "Velto"));
  PictureMetadata metadata;
  metadata.exif = builder.Build();
  const std::string xmp = "<x:xmpmeta/>";
  metadata.xmp.assign(xmp.begin(), xmp.end());
  metadata.icc = std::vector<uint8_t>(600, 0x41);
  return metadata;
}

void PictureFiles::SetUp() {
  WritePngFile(Gradient(54, 13, DibFormat::Bgr24), File("opaque.png"));
  WritePngFile(Gradient(54, 13, DibFormat::Bgra32), File("alpha.png"));
}

void PictureFiles::Make(const std::string& command) const {
  // The cd makes the command's file names relative to the scratch folder; both its output and its
  // error stream are dropped.
  RunShell("cd " + velto::testing::ShellQuoted(scratch_.Path().string()) + " && " + command + " >/dev/null 2>&1");
}

std::string MakeByExiftool(const std::string& path) {
  std::string make = RunShell("exiftool -s3 -Make " + velto::testing::ShellQuoted(path));
  while (!make.empty() && make.back() == '\n') make.pop_back();
  return make;
}

bool ReplaceBox(std::vector<uint8_t>& file, const char* from, const char* to, const std::vector<uint8_t>& payload) {
  const auto at = std::search(file.begin(), file.end(), from, from + 4);
  // A box's 4-byte big-endian size comes before its type, so a match in the first four bytes has
  // no size and is refused.
  if (at == file.end() || at - file.begin() < 4) return false;
  const size_t type = static_cast<size_t>(at - file.begin());
  const uint32_t size = uint32_t(file[type - 4]) << 24 | uint32_t(file[type - 3]) << 16 | uint32_t(file[type - 2]) << 8 |
                        file[type - 1];
  // The box must hold its 8-byte header plus the payload and lie wholly inside the file; e.g. a
  // box of size 9 takes a 1-byte payload.
  if (size < 8 + payload.size() || type - 4 + size > file.size()) return false;
  std::memcpy(&file[type], to, 4);
  // The rest of the box after the new type is zeroed before the payload is copied, so the file
  // keeps its length and no old bytes remain.
  std::fill(file.begin() + type + 4, file.begin() + type - 4 + size, 0);
  std::copy(payload.begin(), payload.end(), file.begin() + type + 4);
  return true;
}

}  // namespace velto::test
