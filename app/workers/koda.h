#pragma once
// Unit koda: the work done on one file by the batch commands. Every worker takes the file's
// name as the file list gives it (a bare name in the current folder, or a path), writes its
// output beside it or below it, and lets every failure propagate.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/metadata/PictureMetadata.h"

namespace velto {

// ---- Keep date and time

// The file's last-write time as a packed local DOS date-time (platform/core/FileTime.h), or -1
// when it cannot be read: a missing or unreadable file, a folder, or a time outside 1980..2107.
int32_t ReadFileDate(const std::string& name);

// Sets the file's last-write time from a packed value; its access time stays. Every failure,
// a value of -1 or a missing file among them, changes nothing and is passed over in silence.
void WriteFileDate(const std::string& name, int32_t value);

// ---- Output naming and the scale rule

// prefix + the name part of name, in name's folder: "resized/" + "a/b.jpg" gives "a/resized/b.jpg".
std::string OutputPath(const std::string& prefix, const std::string& name);

struct ScaledDimensions {
  int width = 0;
  int height = 0;
};
// The longer side (the width when square) becomes target; both sides scale by the same factor,
// rounded half to even; a side that would become 0 pixels becomes 1.
ScaledDimensions ScaledSize(int width, int height, int target);

// The scale rule's two steps, for every size a resize may ask for: the factor to / from, computed
// at extended precision and stored as a double; a side times that factor at extended precision,
// rounded half to even and at least 1.
double ScaleFactor(long double to, long double from);
int ScaledSide(int side, double factor);

// ---- Photos: EXIF orientation and metadata

// On (the default), a JPEG is worked on upright as its EXIF Orientation says, and a JPEG written
// from a JPEG keeps its EXIF (Orientation 1, the new size, no thumbnail), colour profile, XMP and
// comments. Off (velto-resize --exact), pixels are taken as stored and outputs carry none of it.
// Set it before a batch starts.
void SetHonourPhotoMetadata(bool on);
namespace koda {
// Whether it is on; the preview and the viewer show photos as the workers see them.
bool HonoursPhotoMetadata();
}  // namespace koda

// ---- GIF output options

// How the commands that write GIF files write them. Both off, every GIF is written as the program
// has always written it: the first frame only, without transparency, in the 216-colour cube.
struct GifOptions {
  // A resized or turned GIF keeps every frame of its source with its delay, disposal and
  // transparency, and the loop count (velto-resize --keep-animation).
  bool keepAnimation = false;
  // Each frame gets a 256-colour table of its own picture's colours (the octree quantizer) and
  // its pixels are mapped to it with Floyd-Steinberg diffusion (velto-resize --gif-palette
  // adaptive).
  bool adaptivePalette = false;
};

// ---- Output choices of the resize commands

// What a resize makes of its outputs beyond their size. All at their defaults, every output is
// what the program has always written.
struct OutputChoices {
  MetadataStrip strip = MetadataStrip::None;  // what of the source's metadata an output leaves out
  // Outputs coded with loss at a quality (JPEG, lossy WebP, HEIF, AVIF, lossy JPEG XL) are
  // written at the highest quality up to the chosen one whose file has at most this many bytes;
  // 0 for no ceiling.
  uint64_t maxBytes = 0;
  // Hears what the file being worked on did not get as asked: a ceiling it cannot meet, or one
  // its format does not take.
  std::function<void(const std::string& warning)> warn;
};

// ---- Resize workers

// The two grades of a resize: nearest neighbour, or the quality grade's resampler.
enum class Grade { Fast, Quality };

// What a resize worker reads from the window's controls.
struct WorkerSettings {
  std::string sizeText;     // one size (app/SizeRequest.h) of the tab's size box (Edit1, Edit2 or Edit3)
  int filterIndex = 5;      // FilterTable entry of the JPEG quality grade (TrackBar9)
  int jpegQuality = 89;     // quality of written JPEG files (TrackBar10)
  std::string outputPrefix;  // OutputPrefix
  GifOptions gif;
  OutputChoices output = {};  // every output as the program has always written it, unless chosen
};

void ResizeJpgFast(const std::string& name, const WorkerSettings& settings);
void ResizeJpgQuality(const std::string& name, const WorkerSettings& settings);
void ResizeBmpFast(const std::string& name, const WorkerSettings& settings);
void ResizeBmpQuality(const std::string& name, const WorkerSettings& settings);
void ResizeGifFast(const std::string& name, const WorkerSettings& settings);
void ResizeGifQuality(const std::string& name, const WorkerSettings& settings);

struct PictureCodec;
// The worker of every format the table of formats reads through a codec (app/formats): the
// picture decoded a strip at a time, resampled (premultiplied where it has alpha) or drawn by
// nearest neighbour, turned upright by its EXIF orientation when photos are honoured, and written
// in its own format and kind with its metadata, beside or below the source as the prefix says.
// With settings.gif.keepAnimation, an animation keeps every frame, each resized alike.
void ResizeWithCodec(const PictureCodec& codec, const std::string& name, const WorkerSettings& settings, Grade grade);

struct PictureFormat;
// The picture of name, read as source's format, made at the size of settings.sizeText by grade,
// upright, and written as target's format to path with its metadata (as settings.output says):
// alpha over white where target has none, the GIF palette options for a GIF.
void ConvertPicture(const PictureFormat& source, const PictureFormat& target, const std::string& name,
                    const std::string& path, const WorkerSettings& settings, Grade grade);

// ---- Conversions: the output is the source's name with ".jpg" or ".gif" appended

void GifToJpg(const std::string& name);
// A still picture has no animation to keep: only the palette option applies.
void JpgToGif(const std::string& name, const GifOptions& gif = {});
void BmpToJpg(const std::string& name);
void BmpToGif(const std::string& name, const GifOptions& gif = {});

// ---- Rotate, JPEG quality, grayscale

// Whether RotateImageFile turns the file: JPEG, GIF and BMP files by extension.
bool TurnsFile(const std::string& name);
// turn: 0 right, 1 left, 2 upside down. Files TurnsFile refuses are passed over. gif: how a GIF
// file is written.
void RotateImageFile(const std::string& name, int turn, int jpegQuality, const std::string& outputPrefix,
                     const GifOptions& gif = {});
// The picture turned (turn as above) and written in its own format and kind; an animation keeps
// its frames when gif.keepAnimation says so and the format can hold one.
void TurnWithCodec(const PictureCodec& codec, const std::string& name, int turn, int quality,
                   const std::string& outputPrefix, const GifOptions& gif = {});
// The file as JPEG, decoded and encoded again at quality.
void ChangeJpegQuality(const std::string& name, int quality, const std::string& outputPrefix);
// A grey-scale copy of the JPEG file, named kGrayscalePrefix + its name, beside it.
inline constexpr const char* kGrayscalePrefix = "bw-";
void MakeGrayscaleJpeg(const std::string& name, int quality);

}  // namespace velto
