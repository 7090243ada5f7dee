#pragma once
// Shared by the JPEG XL tests: pictures as PNM files for cjxl, tools run in a scratch folder, and
// every row of a reader.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/bmp/Dib.h"
#include "platform/jxl/JxlCodec.h"
#include "support/DibDifference.h"
#include "support/TempDir.h"
#include "support/Tools.h"

namespace velto::test {

using velto::testing::TempDir;

// A smooth picture of 54 x 13 of kind (grey pixels for a grey kind), with an alpha above 0.
inline Dib SmoothPicture(PixelKind kind) {
  Dib picture;
  picture.Allocate(54, 13, HasAlpha(kind) ? DibFormat::Bgra32 : DibFormat::Bgr24);
  const int channels = HasAlpha(kind) ? 4 : 3;
  const bool grey = kind == PixelKind::Grey || kind == PixelKind::GreyAlpha;
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 54; ++x) {
      uint8_t* p = picture.Row(y) + x * channels;
      p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 19), p[2] = uint8_t(x * 2 + y * 3);
      if (grey) p[0] = p[2] = p[1] = uint8_t(x * 3 + y * 5);
      if (channels == 4) p[3] = uint8_t(1 + x * 4);
    }
  return picture;
}

// The picture as a PNM file of kind, as cjxl reads them: P5/P6, or P7 with alpha.
inline void WritePnm(const Dib& picture, PixelKind kind, const std::string& path) {
  const bool grey = kind == PixelKind::Grey || kind == PixelKind::GreyAlpha;
  const bool alpha = HasAlpha(kind);
  std::ostringstream text;
  if (alpha)
    text << "P7\nWIDTH " << picture.width << "\nHEIGHT " << picture.height << "\nDEPTH " << (grey ? 2 : 4)
         << "\nMAXVAL 255\nTUPLTYPE " << (grey ? "GRAYSCALE_ALPHA" : "RGB_ALPHA") << "\nENDHDR\n";
  else
    text << (grey ? "P5\n" : "P6\n") << picture.width << " " << picture.height << "\n255\n";
  const int channels = alpha ? 4 : 3;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.Row(y) + x * channels;
      if (grey) text << char(p[1]);
      else text << char(p[2]) << char(p[1]) << char(p[0]);
      if (alpha) text << char(p[3]);
    }
  std::ofstream(path, std::ios::binary) << text.str();
}

// Runs a shell command in folder; fails the test when it exits other than 0. Its output.
inline std::string RunIn(const TempDir& folder, const std::string& command) {
  const velto::testing::ToolResult result =
      velto::testing::RunTool("cd " + velto::testing::ShellQuoted(folder.Path().string()) + " && " + command + " 2>&1");
  EXPECT_EQ(result.status, 0) << command << "\n" << result.output;
  return result.output;
}

// Every row of reader, in strips of 5, as Bgra32 or Bgr24 after its Channels().
inline Dib ReadAllRows(JxlReader& reader) {
  Dib rows;
  rows.Allocate(reader.Width(), reader.Height(), reader.Channels() == 4 ? DibFormat::Bgra32 : DibFormat::Bgr24);
  for (int y = 0; y < rows.height; y += 5)
    reader.ReadRows(rows.Row(y), static_cast<ptrdiff_t>(rows.RowBytes()), std::min(5, rows.height - y));
  return rows;
}

}  // namespace velto::test
