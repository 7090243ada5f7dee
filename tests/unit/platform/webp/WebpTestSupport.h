#pragma once
// Shared by the WebP tests: pictures made in code, files written with the codec or with
// libwebp's own tools (cwebp, dwebp, img2webp, webpmux) in a scratch folder, and rows read back.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bmp/Dib.h"
#include "platform/graphics/PictureCodec.h"
#include "platform/webp/WebpReader.h"
#include "support/DibDifference.h"
#include "support/TempDir.h"

namespace velto::test {

using TempDir = velto::testing::TempDir;

// A smooth picture of width x height (lossy coding keeps it close), Bgr24 or Bgra32; with
// alpha, every alpha value is above 0, so that no colour hides under a transparent pixel.
Dib Gradient(int width, int height, DibFormat format, int seed = 0);
// Pixels no coder can predict: a picture whose file is about as large as its pixels; its alpha
// is above 0 too.
Dib Noise(int width, int height, DibFormat format, uint32_t seed);

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The picture as a PAM (with alpha) or PPM file, as libwebp's tools read them.
void WritePnm(const Dib& picture, const std::string& path);
// A PAM file (dwebp -pam) as Bgra32, or Bgr24 when dropAlpha; fails the test when it is none.
Dib ReadPam(const std::string& path, bool dropAlpha);

// The picture encoded by WriteWebp.
std::vector<uint8_t> EncodeWebp(const Dib& picture, const PictureWriteOptions& options);
// Every row of a reader, as Bgr24 or Bgra32 after its Channels().
Dib ReadAllRows(WebpReader& reader);

// Runs a shell command; fails the test when it exits other than 0. Its standard output.
std::string RunShell(const std::string& command);

// An empty string when both have the same size, format and pixels, else where they first differ.
std::string ComparePixels(const Dib& actual, const Dib& expected);

}  // namespace velto::test
