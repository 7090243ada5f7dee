#pragma once
// What the resampling and rotation benchmarks share: binary PPM pictures read into 24-bit
// bitmaps (blue, green, red) and the median of repeated timings.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace velto::bench {

inline std::unique_ptr<TBitmap> ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  if (!in || magic != "P6" || maxValue != 255 || width < 1 || height < 1)
    throw std::runtime_error(path + ": not an 8-bit binary PPM");
  in.get();
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(width, height);
  std::vector<char> rgb(3 * size_t(width));
  for (int y = 0; y < height; ++y) {
    if (!in.read(rgb.data(), std::streamsize(rgb.size()))) throw std::runtime_error(path + ": truncated");
    uint8_t* row = bitmap->ScanLine(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = uint8_t(rgb[3 * x + 2]);
      row[3 * x + 1] = uint8_t(rgb[3 * x + 1]);
      row[3 * x + 2] = uint8_t(rgb[3 * x]);
    }
  }
  return bitmap;
}

inline double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Timing {
  double wallMs;  // median elapsed time
  double cpuMs;   // median processor time of the whole process, all threads added up
};

// The median run of body, after one untimed warm-up run. On a machine shared with other work the
// elapsed time includes waiting for a processor; the processor time does not.
inline Timing Median(int runs, const std::function<void()>& body) {
  body();
  std::vector<double> wall, cpu;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuMs();
    body();
    cpu.push_back(ProcessCpuMs() - cpuStart);
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

}  // namespace velto::bench
