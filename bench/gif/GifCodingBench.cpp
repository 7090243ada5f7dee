// Decoding and encoding the first frame of GIF files with our LZW coder and with giflib
// (DGifSlurp, EGifSpew), in the same run, best of several rounds each.
//
//   gif_coding_bench [file.gif ...]     (without files: a synthetic 4000 x 3000 photo-like frame)
//
// Figures are megabytes of pixels (one byte each) per second of the thread's CPU time, which a
// machine busy with other work disturbs less than wall-clock time.

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "gif/coding/GIFEncoders.h"
#include "gif/coding/LzwDecoder.h"
#include "platform/core/Streams.h"

namespace {

using Bytes = std::vector<uint8_t>;
using velto::TBytesStream;
using velto::TMemoryStream;

constexpr int kRounds = 9;

struct TFrame {
  int width = 0;
  int height = 0;
  bool interlaced = false;
  Bytes pixels;
  std::vector<GifColorType> colors;
};

struct TMemoryInput {
  const Bytes* bytes;
  size_t pos;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int n) {
  auto* in = static_cast<TMemoryInput*>(gif->UserData);
  const size_t count = std::min(in->bytes->size() - in->pos, static_cast<size_t>(n));
  std::memcpy(out, in->bytes->data() + in->pos, count);
  in->pos += count;
  return static_cast<int>(count);
}

int WriteToMemory(GifFileType* gif, const GifByteType* in, int n) {
  static_cast<Bytes*>(gif->UserData)->insert(static_cast<Bytes*>(gif->UserData)->end(), in, in + n);
  return n;
}

// Encoders are timed writing into a sink that only counts, so that neither pays for growing
// a buffer.
int WriteToCounter(GifFileType* gif, const GifByteType*, int n) {
  *static_cast<size_t*>(gif->UserData) += static_cast<size_t>(n);
  return n;
}

class TCountingStream : public velto::TStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override {
    written += count;
    return count;
  }
  int64_t Seek(int64_t, velto::TSeekOrigin) override { return written; }
  int64_t written = 0;
};

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

// Opens, slurps and closes; hands the opened file to inspect before it is closed.
void GiflibSlurp(const Bytes& file, const std::function<void(GifFileType*)>& inspect) {
  TMemoryInput input{&file, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, ReadFromMemory, &error);
  Check(gif != nullptr, "DGifOpen");
  const bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
  if (ok && inspect) inspect(gif);
  DGifCloseFile(gif, &error);
  Check(ok, "DGifSlurp");
}

TFrame FirstFrame(const Bytes& file) {
  TFrame frame;
  GiflibSlurp(file, [&](GifFileType* gif) {
    const SavedImage& image = gif->SavedImages[0];
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    frame.interlaced = image.ImageDesc.Interlace;
    frame.pixels.assign(image.RasterBits, image.RasterBits + static_cast<size_t>(frame.width) * frame.height);
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    frame.colors.assign(map->Colors, map->Colors + map->ColorCount);
  });
  return frame;
}

// Offset of the first frame's image data (its minimum code size byte).
size_t ImageDataOffset(const Bytes& file) {
  auto tableSize = [](uint8_t flags) { return flags & 0x80 ? 3u << ((flags & 7) + 1) : 0u; };
  size_t pos = 13 + tableSize(file.at(10));
  while (file.at(pos) != 0x2C) {
    Check(file[pos] == 0x21, "no image descriptor");
    pos += 2;
    while (file.at(pos) != 0) pos += 1 + file[pos];
    ++pos;
  }
  return pos + 10 + tableSize(file.at(pos + 9));
}

// A smooth field with fine noise, dithered to 256 grey levels: strings repeat about as often
// as in a quantised photograph.
TFrame SyntheticFrame() {
  TFrame frame;
  frame.width = 4000;
  frame.height = 3000;
  frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> noise(-0.5, 0.5);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const double v = 127.5 + 60 * std::sin(x / 210.0) * std::cos(y / 170.0) + 50 * std::sin((x + 2 * y) / 97.0) +
                       12 * std::sin(x / 9.0 + y / 13.0) + 4 * noise(rng);
      frame.pixels[static_cast<size_t>(y) * frame.width + x] = static_cast<uint8_t>(std::clamp(v + noise(rng), 0.0, 255.0));
    }
  for (int i = 0; i < 256; ++i) frame.colors.push_back({static_cast<GifByteType>(i), static_cast<GifByteType>(i),
                                                       static_cast<GifByteType>(i)});
  return frame;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename F>
double Seconds(F&& f) {
  const double start = CpuSeconds();
  f();
  return CpuSeconds() - start;
}

// Writes frame as a whole file with EGifSpew, into out or, without it, into a counter; the
// time covers EGifSpew only. Returns the size written.
size_t GiflibSpew(const TFrame& frame, Bytes* out, double* seconds) {
  size_t counted = 0;
  int error = 0;
  GifFileType* gif = out ? EGifOpen(out, WriteToMemory, &error) : EGifOpen(&counted, WriteToCounter, &error);
  Check(gif != nullptr, "EGifOpen");
  gif->SWidth = frame.width;
  gif->SHeight = frame.height;
  gif->SColorResolution = 8;
  gif->SBackGroundColor = 0;
  gif->SColorMap = GifMakeMapObject(256, nullptr);
  std::copy(frame.colors.begin(), frame.colors.end(), gif->SColorMap->Colors);
  SavedImage* image = GifMakeSavedImage(gif, nullptr);
  image->ImageDesc = {0, 0, frame.width, frame.height, frame.interlaced, nullptr};
  image->RasterBits = static_cast<GifByteType*>(malloc(frame.pixels.size()));
  std::memcpy(image->RasterBits, frame.pixels.data(), frame.pixels.size());
  const double start = CpuSeconds();
  const int result = EGifSpew(gif);
  *seconds = CpuSeconds() - start;
  Check(result == GIF_OK, "EGifSpew");
  return out ? out->size() : counted;
}


Bytes OurDecode(const Bytes& file, size_t offset, const TFrame& frame) {
  // As a frame loader does: a zero-filled buffer, then the image data.
  Bytes pixels(frame.pixels.size(), 0);
  TBytesStream stream(file.data() + offset, static_cast<int64_t>(file.size() - offset));
  velto::DecodeImageData(stream, pixels.data(), frame.width, frame.height, frame.interlaced, nullptr);
  return pixels;
}

template <typename Encoder>
Bytes OurEncode(const TFrame& frame) {
  TMemoryStream stream;
  Encoder().Encode(stream, 8, 256, frame.pixels.data(), frame.interlaced, frame.height, frame.width);
  return stream.TakeBytes();
}

template <typename Encoder>
size_t OurEncodeCounted(const TFrame& frame) {
  TCountingStream stream;
  Encoder().Encode(stream, 8, 256, frame.pixels.data(), frame.interlaced, frame.height, frame.width);
  return static_cast<size_t>(stream.written);
}

void Report(const char* what, double megabytes, double ours, double giflib) {
  std::printf("  %-7s ours %7.1f ms %7.1f MB/s   giflib %7.1f ms %7.1f MB/s   ours/giflib speed %.2fx\n", what,
              ours * 1e3, megabytes / ours, giflib * 1e3, megabytes / giflib, giflib / ours);
}

void Bench(const std::string& name, const Bytes& file) {
  const TFrame frame = FirstFrame(file);
  const size_t offset = ImageDataOffset(file);
  const double megabytes = static_cast<double>(frame.pixels.size()) / 1e6;
  std::printf("%s: %dx%d%s, %zu colours, %.2f MB of pixels, file %.2f MB\n", name.c_str(), frame.width,
              frame.height, frame.interlaced ? " interlaced" : "", frame.colors.size(), megabytes,
              static_cast<double>(file.size()) / 1e6);

  Check(OurDecode(file, offset, frame) == frame.pixels, "our decoder differs from giflib");
  const Bytes encoded = OurEncode<velto::TLZWEncoder>(frame);
  const TFrame check{frame.width, frame.height, frame.interlaced, frame.pixels, {}};
  Check(OurDecode(encoded, 0, check) == frame.pixels, "our LZW output does not decode to the pixels");

  // Rounds alternate between the two so that a busy machine hurts both alike.
  double decodeOurs = 1e9, decodeGiflib = 1e9, encodeOurs = 1e9, encodeGiflib = 1e9, encodeRle = 1e9;
  size_t ourSize = 0, giflibSize = 0;
  for (int round = 0; round < kRounds; ++round) {
    decodeOurs = std::min(decodeOurs, Seconds([&] { OurDecode(file, offset, frame); }));
    decodeGiflib = std::min(decodeGiflib, Seconds([&] { GiflibSlurp(file, nullptr); }));
    encodeOurs = std::min(encodeOurs, Seconds([&] { ourSize = OurEncodeCounted<velto::TLZWEncoder>(frame); }));
    double spew = 0;
    giflibSize = GiflibSpew(frame, nullptr, &spew);
    encodeGiflib = std::min(encodeGiflib, spew);
    encodeRle = std::min(encodeRle, Seconds([&] { OurEncodeCounted<velto::TRLEEncoder>(frame); }));
  }
  Report("decode", megabytes, decodeOurs, decodeGiflib);
  Report("encode", megabytes, encodeOurs, encodeGiflib);
  std::printf("  encoded sizes: ours %.2f MB (image data), giflib %.2f MB (whole file); RLE encoder %.1f MB/s\n",
              static_cast<double>(ourSize) / 1e6, static_cast<double>(giflibSize) / 1e6, megabytes / encodeRle);
}

Bytes ReadFile(const std::string& path) {
  TMemoryStream stream;
  stream.LoadFromFile(path);
  return stream.TakeBytes();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 2) {
      const TFrame frame = SyntheticFrame();
      Bytes file;
      double unused = 0;
      GiflibSpew(frame, &file, &unused);
      Bench("synthetic", file);
    }
    for (int i = 1; i < argc; ++i) Bench(argv[i], ReadFile(argv[i]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
  return 0;
}
