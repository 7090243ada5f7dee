#pragma once
// Splitting a job over threads: one part per thread, or small chunks handed out on demand.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace velto {

// Runs part(0..parts-1), part 0 on the calling thread, and returns when all have finished. An
// exception of a part is raised again here, the first part's first.
inline void RunParts(int parts, const std::function<void(int)>& part) {
  std::vector<std::exception_ptr> failures(size_t(std::max(parts, 1)));
  const auto guarded = [&](int p) {
    try {
      part(p);
    } catch (...) {
      failures[size_t(p)] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(failures.size() - 1);
    for (int p = 1; p < parts; ++p) helpers.emplace_back(guarded, p);
    guarded(0);
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

// Runs body(chunk, worker) for chunks 0..chunks-1 on workers threads, the caller being worker 0.
// Chunks are handed out one at a time as workers become free, so a thread the system keeps
// waiting does not hold the others up.
inline void ForEachChunk(int workers, size_t chunks, const std::function<void(size_t chunk, int worker)>& body) {
  std::atomic<size_t> next{0};
  RunParts(workers, [&](int worker) {
    for (size_t chunk; (chunk = next.fetch_add(1, std::memory_order_relaxed)) < chunks;) body(chunk, worker);
  });
}

// Slice p of n equal slices of 0..count-1.
inline std::pair<size_t, size_t> Slice(size_t count, int p, int n) {
  return {count * size_t(p) / size_t(n), count * size_t(p + 1) / size_t(n)};
}

}  // namespace velto
