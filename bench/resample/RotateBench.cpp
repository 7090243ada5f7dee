// Times RotateBitmap on a 12-megapixel 24-bit bitmap against a plain copy of the same bytes
// into a fresh block, the floor any turn that writes a new bitmap has to stand on.
//
//   rotate_bench [PICTURE.ppm]     (a random 4000x3000 picture without one)

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "bench/resample/BenchSupport.h"
#include "rotate/FlipReverseRotateLibrary.h"

using namespace velto;

int main(int argc, char** argv) {
  // Freed blocks are kept for the next run, for the copy as for the turn: otherwise each run
  // maps 36 MB afresh and both sides mostly measure page faults (on a virtual machine these
  // cost more than the copy itself), which would hide the turn's own cost.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  std::unique_ptr<TBitmap> picture;
  if (argc > 1) {
    picture = bench::ReadPpm(argv[1]);
  } else {
    picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(pf24bit);
    picture->SetSize(4000, 3000);
    std::mt19937 random(1);
    for (uint8_t& byte : picture->Image().pixels) byte = uint8_t(random());
  }
  const ByteBlock& bytes = picture->Image().pixels;
  const bench::Timing copy = bench::Median(15, [&] {
    std::vector<uint8_t> block(bytes.size());
    std::memcpy(block.data(), bytes.data(), bytes.size());
    if (block[block.size() / 2] != bytes[bytes.size() / 2]) std::abort();
  });
  std::printf("RotateBitmap on %dx%d (%.1f MB), median of 15, memory reused between runs\n", picture->Width(),
              picture->Height(), bytes.size() / 1e6);
  std::printf("%-20s elapsed %7.2f ms             processor %7.2f ms\n", "plain copy", copy.wallMs, copy.cpuMs);
  for (int angle : {90, 270, 180, 0}) {
    const bench::Timing turn = bench::Median(15, [&] { RotateBitmap(angle, *picture); });
    std::printf("RotateBitmap(%3d)    elapsed %7.2f ms (%4.2fx the copy)   processor %7.2f ms (%4.2fx the copy)\n", angle,
                turn.wallMs, turn.wallMs / copy.wallMs, turn.cpuMs, turn.cpuMs / copy.cpuMs);
  }
  return 0;
}
