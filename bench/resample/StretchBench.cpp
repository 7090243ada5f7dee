// Times the shipped Stretch ("Lanczos3", 24-bit pixels already in memory) reducing 4000x3000 to
// 640x480 and enlarging 640x480 to 4000x3000, against the scalar reference path and, when
// given, Pillow's resize of the same pixels timed in its own process (run.sh does that).
//
//   stretch_bench LARGE.ppm SMALL.ppm [PILLOW_REDUCE_MS PILLOW_ENLARGE_MS]

#include <cstdio>
#include <cstdlib>
#include <thread>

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
  return 0;
}
