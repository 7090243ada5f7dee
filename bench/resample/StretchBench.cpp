// Times the shipped Stretch ("Lanczos3", 24-bit pixels already in memory) reducing 4000x3000 to
// 640x480 and enlarging 640x480 to 4000x3000, against the scalar reference path and, when
// given, Pillow's resize of the same pixels timed in its own process (run.sh does that). Then the
// reduction of the same picture handed out a strip at a time, as a decoder hands it out, once
// with 3 bytes a pixel and once with alpha (4 bytes, alpha running from transparent at the left
// edge to opaque at the right), on one thread and on all.
//
//   stretch_bench LARGE.ppm SMALL.ppm [PILLOW_REDUCE_MS PILLOW_ENLARGE_MS]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/resample/BenchSupport.h"
#include "resample/StretchPaths.h"
#include "resample/resample.h"

using namespace velto;

namespace {

struct Timings {
  bench::Timing shipped, reference;
};

Timings TimeBoth(const TBitmap& source, int width, int height) {
  const FilterEntry& lanczos = FilterTable[5];
  TBitmap src, dst;
  src.Assign(&source);
  dst.SetSize(width, height);
  Timings t{};
  t.shipped = bench::Median(15, [&] { Stretch(src, dst, lanczos.Kernel, lanczos.Support); });
  t.reference = bench::Median(3, [&] {
    StretchWith(src, dst, lanczos.Kernel, lanczos.Support, {StretchPath::Reference, SimdLevel::Sse2, 1});
  });
  return t;
}

// Elapsed times and their ratios; then processor time, all threads added up, which a machine
// busy with other work inflates less.
void Report(const char* name, const Timings& t, double pillowMs) {
  std::printf("%-30s shipped %7.2f ms   reference %7.1f ms (%5.1fx)", name, t.shipped.wallMs, t.reference.wallMs,
              t.reference.wallMs / t.shipped.wallMs);
  if (pillowMs > 0) std::printf("   Pillow %7.2f ms (%5.2fx)", pillowMs, pillowMs / t.shipped.wallMs);
  std::printf("\n%-30s processor: shipped %7.2f ms   reference %7.1f ms (%5.1fx)\n", "", t.shipped.cpuMs,
              t.reference.cpuMs, t.reference.cpuMs / t.shipped.cpuMs);
}

// A picture in memory handed out a strip at a time.
class MemoryRows final : public RowSource {
 public:
  MemoryRows(const std::vector<uint8_t>& pixels, int width, int height, int channels)
      : pixels_(pixels), width_(width), height_(height), channels_(channels) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  int Channels() const override { return channels_; }
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) override {
    const size_t rowBytes = size_t(channels_) * size_t(width_);
    for (int r = 0; r < count; ++r, ++next_)
      std::memcpy(rows + stride * r, &pixels_[size_t(next_) * rowBytes], rowBytes);
  }

 private:
  const std::vector<uint8_t>& pixels_;
  int width_, height_, channels_;
  int next_ = 0;
};

// The bitmap's pixels as rows of 3 bytes, or of 4 with alpha growing from 0 to 255 across.
std::vector<uint8_t> PixelsOf(const TBitmap& bitmap, int channels) {
  const int width = bitmap.Width();
  std::vector<uint8_t> pixels;
  pixels.reserve(size_t(channels) * size_t(width) * size_t(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      pixels.insert(pixels.end(), row + 3 * x, row + 3 * x + 3);
      if (channels == 4) pixels.push_back(uint8_t(255 * x / std::max(width - 1, 1)));
    }
  }
  return pixels;
}

void ReportChannels(const TBitmap& source, int width, int height) {
  const FilterEntry& lanczos = FilterTable[5];
  const std::vector<uint8_t> three = PixelsOf(source, 3), four = PixelsOf(source, 4);
  const int cores = std::max(1, int(std::thread::hardware_concurrency()));
  for (const int threads : {1, cores}) {
    const auto time = [&](const std::vector<uint8_t>& pixels, int channels) {
      TBitmap dst;
      dst.SetSize(width, height);
      return bench::Median(9, [&] {
        MemoryRows rows(pixels, source.Width(), source.Height(), channels);
        StretchWith(rows, dst, lanczos.Kernel, lanczos.Support, {StretchPath::Fast, BestSimdLevel(), threads});
      });
    };
    const bench::Timing bgr = time(three, 3), bgra = time(four, 4);
    std::printf("from rows, %d thread%s: 3 channels %7.2f ms   4 channels %7.2f ms (%4.2fx)"
                "   processor: %7.2f ms, %7.2f ms (%4.2fx)\n",
                threads, threads == 1 ? " " : "s", bgr.wallMs, bgra.wallMs, bgra.wallMs / bgr.wallMs, bgr.cpuMs,
                bgra.cpuMs, bgra.cpuMs / bgr.cpuMs);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: %s LARGE.ppm SMALL.ppm [PILLOW_REDUCE_MS PILLOW_ENLARGE_MS]\n", argv[0]);
    return 2;
  }
  const auto large = bench::ReadPpm(argv[1]);
  const auto small = bench::ReadPpm(argv[2]);
  const double pillowReduce = argc == 5 ? std::atof(argv[3]) : 0.0;
  const double pillowEnlarge = argc == 5 ? std::atof(argv[4]) : 0.0;

  std::printf("Stretch with Lanczos3, %s SIMD, %u hardware threads, median of 15 (reference: of 3);"
              " (Nx) = that time / shipped\n",
              BestSimdLevel() == SimdLevel::Avx512 ? "AVX-512" : BestSimdLevel() == SimdLevel::Avx2 ? "AVX2" : "SSE2", std::thread::hardware_concurrency());
  char name[64];
  std::snprintf(name, sizeof name, "reduce %dx%d -> %dx%d", large->Width(), large->Height(), small->Width(),
                small->Height());
  Report(name, TimeBoth(*large, small->Width(), small->Height()), pillowReduce);
  std::snprintf(name, sizeof name, "enlarge %dx%d -> %dx%d", small->Width(), small->Height(), large->Width(),
                large->Height());
  Report(name, TimeBoth(*small, large->Width(), large->Height()), pillowEnlarge);
  std::printf("reduce %dx%d -> %dx%d with alpha, median of 9; (Nx) = 4 channels / 3 channels\n", large->Width(),
              large->Height(), small->Width(), small->Height());
  ReportChannels(*large, small->Width(), small->Height());
  return 0;
}
