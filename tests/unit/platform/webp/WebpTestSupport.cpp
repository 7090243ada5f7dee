/*
 * Helpers shared by the WebP tests. They make synthetic pictures (a gradient and seeded noise),
 * read and write raw bytes and PPM/PAM files for the libwebp command-line tools, encode a WebP
 * file into memory, drain a WebpReader in strips, run shell commands and compare pixels. Dib
 * pixels are stored blue first while PNM and PAM files store red first, so WritePnm and ReadPam
 * swap the channel order. ComparePixels returns an empty string when the pictures match, which
 * lets tests expect "" and see the first difference otherwise.
 */
#include "unit/platform/webp/WebpTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/core/Streams.h"
#include "platform/webp/WebpWriter.h"
#include "support/Tools.h"

namespace velto::test {

namespace {

// Every format other than Bgra32 is treated as three bytes per pixel.
int ChannelsOf(const Dib& picture) { return picture.format == DibFormat::Bgra32 ? 4 : 3; }

}  // namespace

Dib Gradient(int width, int height, DibFormat format, int seed) {
  Dib picture;
  picture.Allocate(width, height, format);
  const int channels = ChannelsOf(picture);
  for (int y = 0; y < height; ++y) {
    uint8_t* p = picture.Row(y);
    for (int x = 0; x < width; ++x, p += channels) {
      // The max with 1 avoids division by zero for a one-pixel side. With width 54, x runs from 0
      // to 53 and the channel from 0 to 255.
      p[0] = static_cast<uint8_t>((x * 255) / std::max(width - 1, 1));
      p[1] = static_cast<uint8_t>((y * 255) / std::max(height - 1, 1));
      // The cast wraps the value modulo 256. The seed shifts this channel, so gradients with
      // different seeds differ.
      p[2] = static_cast<uint8_t>((x + y + seed * 40) * 3);
      // Alpha runs from 1 at the left edge to 255 at the right edge and is never 0.
      if (channels == 4) p[3] = static_cast<uint8_t>(1 + (x * 254) / std::max(width - 1, 1));
    }
  }
  return picture;
}

Dib Noise(int width, int height, DibFormat format, uint32_t seed) {
  Dib picture;
  picture.Allocate(width, height, format);
  // The seed is mixed into the starting state, and the + 1 keeps a seed of 0 from starting at
  // zero.
  uint32_t state = seed * 2654435761u + 1;
  const size_t bytes = Dib::PixelBytesFor(width, format);
  for (int y = 0; y < height; ++y)
    for (size_t i = 0; i < bytes; ++i) {
      state = state * 1664525u + 1013904223u;
      // The state advances by a multiply-add step, and only its top byte is stored.
      picture.Row(y)[i] = static_cast<uint8_t>(state >> 24);
      // Every fourth byte of a Bgra32 row is the alpha channel. Setting its low bit keeps alpha
      // odd and so never zero.
      if (format == DibFormat::Bgra32 && i % 4 == 3) picture.Row(y)[i] |= 1;
    }
  return picture;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector, because the stream iterator then starts
  // at end of stream.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WritePnm(const Dib& picture, const std::string& path) {
  const int channels = ChannelsOf(picture);
  std::ostringstream header;
  if (channels == 4)
    header << "P7\nWIDTH " << picture.width << "\nHEIGHT " << picture.height
           << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  else
    header << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  std::string text = header.str();
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* p = picture.Row(y);
    for (int x = 0; x < picture.width; ++x, p += channels) {
      // The fourth byte is filled for three-channel pictures too, but only the first channels
      // bytes are appended.
      const char rgb[4] = {char(p[2]), char(p[1]), char(p[0]), char(channels == 4 ? p[3] : 0)};
      text.append(rgb, channels);
    }
  }
  WriteBytes(path, {text.begin(), text.end()});
}

Dib ReadPam(const std::string& path, bool dropAlpha) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  const std::string text(bytes.begin(), bytes.end());
  const size_t end = text.find("ENDHDR\n");
  Dib picture;
  int width = 0, height = 0, depth = 0;
  // Without ENDHDR the header text is empty, and the check below fails the read.
  std::istringstream header(text.substr(0, end == std::string::npos ? 0 : end));
  for (std::string word; header >> word;) {
    if (word == "WIDTH") header >> width;
    else if (word == "HEIGHT") header >> height;
    else if (word == "DEPTH") header >> depth;
  }
  // Seven is the length of "ENDHDR\n". Only a four-channel PAM whose pixel data is exactly width x
  // height x 4 bytes is accepted, for example 2808 bytes for 54 x 13. Any other file records a
  // test failure and yields an empty Dib.
  if (end == std::string::npos || depth != 4 || bytes.size() != end + 7 + size_t(width) * height * 4) {
    ADD_FAILURE() << path << " is no RGBA PAM file";
    return picture;
  }
  picture.Allocate(width, height, dropAlpha ? DibFormat::Bgr24 : DibFormat::Bgra32);
  const uint8_t* s = bytes.data() + end + 7;
  for (int y = 0; y < height; ++y) {
    uint8_t* p = picture.Row(y);
    for (int x = 0; x < width; ++x, s += 4) {
      *p++ = s[2], *p++ = s[1], *p++ = s[0];
      if (!dropAlpha) *p++ = s[3];
    }
  }
  return picture;
}

std::vector<uint8_t> EncodeWebp(const Dib& picture, const PictureWriteOptions& options) {
  TMemoryStream out;
  WriteWebp(picture, options, out);
  return out.Bytes();
}

Dib ReadAllRows(WebpReader& reader) {
  Dib picture;
  picture.Allocate(reader.Width(), reader.Height(), reader.Channels() == 4 ? DibFormat::Bgra32 : DibFormat::Bgr24);
  // Strips of an odd height, as a resampler asks for them.
  for (int y = 0; y < picture.height;) {
    // Strips are five rows, with a shorter last one: 13 rows are read as 5, 5 and 3.
    const int count = std::min(5, picture.height - y);
    reader.ReadRows(picture.Row(y), static_cast<ptrdiff_t>(picture.RowBytes()), count);
    y += count;
  }
  return picture;
}

std::string RunShell(const std::string& command) {
  const velto::testing::ToolResult result = velto::testing::RunTool(command);
  // A nonzero exit status marks the test as failed, but the output is still returned.
  EXPECT_EQ(result.status, 0) << command;
  return result.output;
}

std::string ComparePixels(const Dib& actual, const Dib& expected) {
  std::ostringstream difference;
  if (actual.width != expected.width || actual.height != expected.height || actual.format != expected.format) {
    difference << "size or format differ: " << actual.width << " x " << actual.height << " against "
               << expected.width << " x " << expected.height;
    return difference.str();
  }
  const int channels = ChannelsOf(actual);
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width * channels; ++x)
      if (actual.Row(y)[x] != expected.Row(y)[x]) {
        // The pixel is x / channels and the channel index is x % channels, in the Dib's byte
        // order. Only the first difference is reported.
        difference << "pixel (" << x / channels << ", " << y << ") channel " << x % channels << ": "
                   << int(actual.Row(y)[x]) << " against " << int(expected.Row(y)[x]);
        return difference.str();
      }
  return {};
}

}  // namespace velto::test
