#pragma once
// Shared by the HEIF and AVIF tests: the pictures the command-line encoders take in and the
// reference decoders give out, as PNG and PPM files in a scratch folder, and the boxes of a file
// changed in place.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bmp/Dib.h"
#include "platform/core/Streams.h"
#include "platform/graphics/PictureCodec.h"
#include "platform/graphics/RowSource.h"
#include "support/TempDir.h"
#include "unit/platform/webp/WebpTestSupport.h"

namespace velto::test {

// picture (Bgr24, or Bgra32 with straight alpha) as an 8-bit PNG file.
void WritePngFile(const Dib& picture, const std::string& path);
// An 8-bit PNG file (the reference decoders' output) as Bgr24 or Bgra32 after its alpha.
Dib ReadPngFile(const std::string& path);

// Red, green and blue samples of 16 bits, three a pixel, row after row.
struct DeepPicture {
  int width = 0, height = 0;
  std::vector<uint16_t> samples;
};
// As a 16-bit PPM file, which ImageMagick makes into a 16-bit PNG.
void WritePpm16(const DeepPicture& picture, const std::string& path);
// Any picture file ImageMagick reads, as its 16-bit red, green and blue samples.
DeepPicture ReadDeepSamples(const std::string& path);

// Writes picture through writer to the file at path.
void WritePictureFile(PictureWriter writer, const Dib& picture, const PictureWriteOptions& options,
                      const std::string& path);
// Bytes writer makes of picture (Bgr24) at quality.
int64_t WrittenBytes(PictureWriter writer, const Dib& picture, int quality);
// A set of every kind for a round trip: an EXIF block with Orientation 1 and Make "Velto", a
// short XMP packet, and 600 bytes for a profile (a profile is only bytes to the codecs).
PictureMetadata RoundTripMetadata();

// The exiftool's Make of the file at path: the EXIF item as another reader finds it.
std::string MakeByExiftool(const std::string& path);

// Writes RoundTripMetadata with a picture through writer to path, and expects Reader to give the
// same set back, and exiftool to find the EXIF block.
template <class Reader>
void ExpectMetadataRoundTrip(PictureWriter writer, const std::string& path) {
  PictureWriteOptions options;
  options.metadata = RoundTripMetadata();
  WritePictureFile(writer, Gradient(54, 13, DibFormat::Bgr24), options, path);
  Reader reader(path);
  EXPECT_EQ(reader.Finish(), options.metadata);
  EXPECT_EQ(MakeByExiftool(path), "Velto");
}

// Changes the first box of type from in a file (found by its type; a box of the test's own
// making) into one of type to with payload first, the rest of its bytes zero. The file keeps
// its size. False when there is no such box or the payload does not fit.
bool ReplaceBox(std::vector<uint8_t>& file, const char* from, const char* to, const std::vector<uint8_t>& payload);

// A scratch folder for the command-line encoders, with their sources: opaque.png and alpha.png,
// gradients of 54 x 13 without and with alpha.
class PictureFiles : public ::testing::Test {
 protected:
  void SetUp() override;
  std::string File(const std::string& name) const { return scratch_.File(name); }
  // Runs a shell command in the folder, its output dropped; fails the test when it fails.
  void Make(const std::string& command) const;
  // Every row a Reader gives of the file name, in one picture.
  template <class Reader>
  Dib Read(const std::string& name) const {
    Reader reader(File(name));
    return ReadWholePicture(reader);
  }

  velto::testing::TempDir scratch_;
};

}  // namespace velto::test
