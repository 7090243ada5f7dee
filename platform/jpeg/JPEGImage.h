#pragma once
// TJPEGImage: a JPEG picture held as its compressed bytes and, once someone needs pixels, a
// decoded TBitmap. Loading parses only the header; pixels are decoded on demand, and bytes are
// encoded again only when there are none (after a bitmap was assigned) or on request.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/metadata/JpegMetadata.h"

namespace velto {

// A failure reported by libjpeg: "JPEG 错误 #n", n being the library's message code.
class EJPEG : public EInvalidGraphic {
 public:
  EJPEG(int messageCode, std::string libraryMessage);
  int MessageCode() const { return messageCode_; }
  // The library's own English text, for diagnostics; the user sees only the number.
  const std::string& LibraryMessage() const { return libraryMessage_; }

 private:
  int messageCode_;
  std::string libraryMessage_;
};

namespace jpeg {
class Decoder;
}

// A JPEG picture decoded a strip of rows at a time, top to bottom, for a reader that takes each
// row once, so that the whole picture is never in memory. Made by TJPEGImage::RowReader; it
// decodes the image's compressed data, so the image must outlive it unchanged.
class TJPEGRowReader {
 public:
  ~TJPEGRowReader();
  TJPEGRowReader(const TJPEGRowReader&) = delete;
  TJPEGRowReader& operator=(const TJPEGRowReader&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The next count rows (fewer at the bottom), 3 bytes per pixel in blue-green-red order, at
  // rows, stride bytes apart: the rows the decoded bitmap would hold. A library error raises
  // EJPEG; the rows after it are not to be read.
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count);
  // Passes over the next count rows (fewer at the bottom) without making them.
  void SkipRows(int count);
  // Passes over the rows not read yet and reads the compressed data to its end, raising EJPEG
  // for an error found there: a reader that took only some rows calls it before trusting them.
  // Reading or skipping the bottom row does the same.
  void ReadToEnd();

 private:
  friend class TJPEGImage;
  TJPEGRowReader(std::unique_ptr<jpeg::Decoder> decoder, int width, int height);

  std::unique_ptr<jpeg::Decoder> decoder_;
  int width_;   // pixels
  int height_;  // pixels
};

enum TJPEGPerformance { jpBestQuality, jpBestSpeed };
enum TJPEGPixelFormat { jf24Bit, jf8Bit };
enum TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };
using TJPEGQualityRange = uint8_t;

class TJPEGImage : public TGraphic {
 public:
  TJPEGImage();
  ~TJPEGImage() override;
  TJPEGImage(const TJPEGImage&) = delete;
  TJPEGImage& operator=(const TJPEGImage&) = delete;

  std::string ClassName() const override { return "TJPEGImage"; }

  // The decoded bitmap's size when there is one, else the size the header promises at the
  // current Scale.
  int Width() const override;
  int Height() const override;
  // The size follows the picture; a JPEG cannot be resized in place, so these do nothing.
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  bool Empty() const override;

  // Decodes (when not done yet) and paints the bitmap scaled into rect.
  void Draw(TCanvas& canvas, const TRect& rect) override;
  HPALETTE Palette() const override;

  // Keeps what is left of the stream as the compressed data and reads its header; the decoded
  // bitmap goes. A header the library refuses raises EJPEG and leaves the image as it was; when
  // the library refuses it within the first 64 KiB, the rest of the stream is not read.
  void LoadFromStream(TStream& stream) override;
  // Writes the compressed data unchanged, compressing the bitmap first when there is none.
  void SaveToStream(TStream& stream) override;

  // Another TJPEGImage: a full copy (data, bitmap, settings). A TBitmap: its pixels become the
  // picture and the compressed data go; the settings stay. Null empties the picture.
  void Assign(const TPersistent* source) override;
  // As Assign of a bitmap, taking the bitmap itself instead of a copy of it.
  void TakeBitmap(std::unique_ptr<TBitmap> bitmap);
  // Into a TBitmap: the decoded picture.
  void AssignTo(TPersistent& dest) const override;

  // Decodes the compressed data into the bitmap unless that was done already. Decoding is a
  // cache fill that the picture's users cannot tell from a const look, hence const. A picture
  // beyond what the file may cost (kMaxPicturePixels, or whole-picture coefficient buffers the
  // file is too small to describe) raises EOutOfMemory before its memory is taken.
  void DIBNeeded() const;
  // Replaces the compressed data with an encoding of the bitmap at the current settings.
  // Without pixels the library's empty-image error is raised and the data stay as they were.
  void Compress();
  // The decoded picture (an empty bitmap when there is nothing to decode).
  TBitmap& Bitmap();
  // The picture Bitmap() would decode, read a strip of rows at a time instead, or null where
  // only Bitmap() will do: no compressed data (the pixels were assigned), pixels decoded already,
  // or an 8-bit or grey output (colour-map indices), or a picture to be turned upright
  // (Orientation() other than 1). A header the library refuses raises EJPEG; a picture beyond
  // what the file may cost, EOutOfMemory, as DIBNeeded.
  std::unique_ptr<TJPEGRowReader> RowReader() const;

  // Off (the default), a file's metadata play no part: everything is as if it had none. On,
  // loading also keeps the file's metadata segments (Metadata()), and the picture is the
  // upright one that its EXIF Orientation describes: Width, Height, Bitmap, Draw and a bitmap
  // assigned from the image all show it turned and mirrored as the tag says. Compress then
  // writes the metadata into the new data as JpegMetadata::ForOutput makes them for the
  // encoded size (Orientation 1, the new dimensions, no colour profile when Grayscale).
  // Set it before loading: switching it later turns the picture or leaves it as stored, but
  // reads nothing again.
  bool UseMetadata() const { return useMetadata_; }
  void SetUseMetadata(bool value);
  // The metadata carried: those of the last load with UseMetadata on (none after a load with
  // it off), copied by Assign from another TJPEGImage, kept by Assign from a bitmap, which is
  // taken to be the upright picture or made from it, and dropped by Assign(nullptr). Setting
  // them hands a source's metadata to an image that will encode a picture made from it.
  const JpegMetadata& Metadata() const { return metadata_; }
  void SetMetadata(JpegMetadata metadata);
  // The EXIF Orientation the decoded picture is turned by: the metadata's with UseMetadata on,
  // else 1.
  int Orientation() const { return useMetadata_ ? metadata_.Orientation() : 1; }

  TJPEGQualityRange CompressionQuality() const { return compressionQuality_; }
  // 0..100 is what callers store; the library treats values below 1 as 1.
  void SetCompressionQuality(TJPEGQualityRange quality) { compressionQuality_ = quality; }

  bool Grayscale() const { return grayscale_; }
  void SetGrayscale(bool value);
  TJPEGPerformance Performance() const { return performance_; }
  void SetPerformance(TJPEGPerformance value);
  TJPEGPixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TJPEGPixelFormat value);
  TJPEGScale Scale() const { return scale_; }
  void SetScale(TJPEGScale value);
  // The largest reduction whose decoded picture still has at least width x height pixels, both
  // seen as Width and Height show them (upright): jsEighth, jsQuarter or jsHalf, or jsFullSize
  // where half would fall short on either side or there are no compressed data to decode. For a
  // view that shows the picture shrunk: a reduced decode costs a fraction of a full one.
  TJPEGScale ScaleCovering(int width, int height) const;
  bool Smoothing() const { return smoothing_; }
  void SetSmoothing(bool value);

  // Set from the file on loading (several scans); used by Compress.
  bool ProgressiveEncoding() const { return progressiveEncoding_; }
  void SetProgressiveEncoding(bool value) { progressiveEncoding_ = value; }
  // Pictures are drawn only once completely decoded, so this is a stored preference only.
  bool ProgressiveDisplay() const { return progressiveDisplay_; }
  void SetProgressiveDisplay(bool value) { progressiveDisplay_ = value; }

 private:
  // A setting that shapes the decoded pixels changed: a bitmap that can be decoded again goes.
  void DecodeSettingChanged();
  void Decode() const;
  // The sides the header promises at a scale, upright.
  int ScaledWidth(TJPEGScale scale) const;
  int ScaledHeight(TJPEGScale scale) const;

  // The picture: compressed bytes (empty when the bitmap is the only copy), what their header
  // says, and the pixels once decoded or assigned.
  ByteBlock data_;
  int headerWidth_ = 0;   // pixels at full size
  int headerHeight_ = 0;  // pixels at full size
  mutable std::unique_ptr<TBitmap> bitmap_;

  // Settings, with their defaults.
  TJPEGQualityRange compressionQuality_ = 90;
  bool grayscale_ = false;
  TJPEGPerformance performance_ = jpBestQuality;
  TJPEGPixelFormat pixelFormat_ = jf24Bit;
  TJPEGScale scale_ = jsFullSize;
  bool smoothing_ = true;
  bool progressiveEncoding_ = false;
  bool progressiveDisplay_ = false;
  bool useMetadata_ = false;
  JpegMetadata metadata_;
};

// Makes TPicture open "jpeg" and "jpg" files as TJPEGImage ("JPEG图像文件"), with UseMetadata as
// given. A later call replaces the earlier registration.
void RegisterJPEGImage(bool useMetadata = false);

}  // namespace velto
