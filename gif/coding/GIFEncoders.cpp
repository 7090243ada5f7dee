#include "gif/coding/GIFEncoders.h"

#include <algorithm>
#include <cstring>

#include "gif/coding/GIFErrors.h"

namespace velto {

// ---- THashTable

void THashTable::Reset() { std::memset(Slots, 0xFF, sizeof Slots); }

void THashTable::Store(uint32_t key, int code) {
  // Doubling modulo 8009 walks cycles of 4004 slots. Tables of fewer than 8 bits per pixel hold
  // up to 4089 entries, so a cycle can fill up; the entry is then not stored, which only costs
  // the encoder a string it would have matched.
  int h = SlotOf(key);
  for (int probes = 0; probes < kSlotCount; ++probes) {
    if (IsEmpty(h)) {
      StoreAt(h, key, code);
      return;
    }
    h = NextSlot(h);
  }
}

// ---- TGIFEncoder

void TGIFEncoder::RaiseColorNotInMap() { RaiseGIFError(gifmsg::kColorNotInMap); }

void TGIFEncoder::Encode(TStream& stream, int bits, int colorLimit, const uint8_t* pixels, bool interlaced,
                         int32_t height, int32_t width) {
  TargetStream = &stream;
  ColorLimit = colorLimit;
  SourcePixels = pixels;
  InterlaceOrder = interlaced;
  ImageHeight = height;
  ImageWidth = width;
  PixelBits = static_cast<uint8_t>(std::max(bits, 2));
  StartWidth = PixelBits + 1;

  TargetStream->WriteBuffer(&PixelBits, 1);

  CodeWidth = StartWidth;
  MaxCodeForWidth = static_cast<uint16_t>((1 << StartWidth) - 1);
  ResetCode = static_cast<uint16_t>(1 << PixelBits);
  StopCode = ResetCode + 1;
  FirstFreeCode = ResetCode + 2;
  BitAccumulator = 0;
  BitCount = 0;
  Cursor = SourcePixels;
  PixelsLeft = interlaced ? width : static_cast<int64_t>(width) * height;
  RowIndex = 0;
  PassIndex = 0;

  {
    TGIFWriter writer(*TargetStream);
    BlockWriter = &writer;
    struct TDetach {
      TGIFWriter*& writer;
      ~TDetach() { writer = nullptr; }
    } detach{BlockWriter};
    if (pixels != nullptr && height > 0 && width > 0) EncodeBody();
    EmitCode(StopCode);
    if (writer.IsDirty()) writer.FlushBlock();
  }

  const uint8_t terminator = 0;
  TargetStream->WriteBuffer(&terminator, 1);
}

void TGIFEncoder::EmitClear() {
  JustCleared = true;
  EmitCode(ResetCode);
}

// Interlaced frames are sent in four passes of rows:
//   pass 0: rows 0, 8, 16, ...   pass 1: rows 4, 12, 20, ...
//   pass 2: rows 2, 6, 10, ...   pass 3: rows 1, 3, 5, ...
bool TGIFEncoder::NextSpan() {
  if (!InterlaceOrder) return false;
  static constexpr int32_t kPassStep[4] = {8, 8, 4, 2};
  static constexpr int32_t kPassFirstRow[4] = {0, 4, 2, 1};
  PixelsLeft = ImageWidth;
  RowIndex += kPassStep[PassIndex];
  while (RowIndex >= ImageHeight && PassIndex < 3) {
    ++PassIndex;
    RowIndex = kPassFirstRow[PassIndex];
  }
  if (RowIndex >= ImageHeight) return false;
  Cursor = SourcePixels + static_cast<size_t>(RowIndex) * static_cast<size_t>(ImageWidth);
  return true;
}

// ---- TLZWEncoder

void TLZWEncoder::EmitCode(int code) {
  TGIFEncoder::EmitCode(code);
  if (NextFree > MaxCodeForWidth || JustCleared) {
    if (JustCleared) {
      CodeWidth = StartWidth;
      MaxCodeForWidth = static_cast<uint16_t>((1 << StartWidth) - 1);
      JustCleared = false;
    } else {
      ++CodeWidth;
      // 4096 is no code at all: at 12 bits the width stops growing.
      MaxCodeForWidth = static_cast<uint16_t>(CodeWidth == 12 ? 4096 : (1 << CodeWidth) - 1);
    }
  }
}

void TLZWEncoder::EmitClear() {
  TGIFEncoder::EmitClear();
  Codes->Reset();
  NextFree = FirstFreeCode;
}

void TLZWEncoder::EncodeBody() {
  // No code above 4094 is assigned: the string after that starts a new table.
  constexpr int kLastCode = 4094;

  Codes = std::make_unique<THashTable>();
  EmitClear();

  // Hot state lives in locals; Cursor and PixelsLeft are written back whenever a span ends.
  THashTable& codes = *Codes;
  const int colorLimit = ColorLimit;
  const uint8_t* cursor = Cursor;
  const uint8_t* spanEnd = cursor + PixelsLeft;
  if (*cursor >= colorLimit) RaiseColorNotInMap();
  int prefix = *cursor++;
  for (;;) {
    if (cursor == spanEnd) {
      Cursor = cursor;
      PixelsLeft = 0;
      if (!NextSpan()) break;
      cursor = Cursor;
      spanEnd = cursor + PixelsLeft;
    }
    const int c = *cursor++;
    if (c >= colorLimit) RaiseColorNotInMap();
    const uint32_t key = static_cast<uint32_t>(prefix) << 8 | static_cast<uint32_t>(c);
    // One probe serves the lookup and, when it fails, the store that follows.
    const int slot = codes.Probe(key);
    if (slot >= 0 && !codes.IsEmpty(slot)) {
      prefix = codes.CodeAt(slot);
      continue;
    }
    EmitCode(prefix);
    prefix = c;
    if (NextFree > kLastCode) {
      EmitClear();
    } else {
      if (slot >= 0) codes.StoreAt(slot, key, NextFree);
      ++NextFree;
    }
  }
  CurrentPrefix = static_cast<uint16_t>(prefix);
  EmitCode(CurrentPrefix);
  Codes.reset();
}

// ---- TRLEEncoder
//
// After a clear code the decoder's table is empty. Sending a single pixel p and then the codes
// FirstFreeCode, FirstFreeCode + 1, ... makes the decoder define those entries as runs of 2, 3,
// ... copies of p, each code being either known to it or the one it is defining. The encoder
// follows the decoder's code width itself, since it builds no table.

void TRLEEncoder::EmitClear() {
  BumpAt = BumpStart;
  ClearAt = ClearStart;
  CodesSinceClear = 0;
  TableRunMax = 0;
  TGIFEncoder::EmitClear();
  CodeWidth = StartWidth;
}

void TRLEEncoder::EmitRunCode(int code) {
  JustCleared = false;
  TGIFEncoder::EmitCode(code);
  ++CodesSinceClear;
  if (CodesSinceClear >= BumpAt) {
    ++CodeWidth;
    BumpAt += 1 << (CodeWidth - 1);
  }
  if (CodesSinceClear >= ClearAt) EmitClear();
}

int64_t TRLEEncoder::IntSqrt(int64_t x) {
  if (x < 2) return x;
  // Newton's iteration from a power of two above the root.
  int64_t r = 1;
  int64_t t = x;
  do {
    t /= 4;
    r *= 2;
  } while (t != 0);
  for (;;) {
    const int64_t a = (x / r + r) / 2;
    if (a == r || a == r + 1) return r;
    r = a;
  }
}

int64_t TRLEEncoder::CodesForRun(int64_t count, int64_t limit) {
  const int64_t t = limit * (limit + 1) / 2;  // pixels sent by one full ramp of run codes
  int64_t cost = 0;
  while (count >= t) {
    count -= t;
    cost += limit;
  }
  if (count > 0) {
    // The shortest ramp 1 + 2 + ... + b that covers count.
    int64_t b = IntSqrt(count);
    while (b * (b + 1) >= 2 * count) --b;
    while (b * (b + 1) < 2 * count) ++b;
    cost += b;
  }
  return cost;
}

void TRLEEncoder::FlushAfterClear(int64_t count) {
  ClearAt = RunCodeLimit;
  TableRunPixel = RunPixel;
  int64_t n = 1;
  while (count > 0) {
    if (n == 1) {
      TableRunMax = 1;
      EmitRunCode(RunPixel);
      count -= 1;
    } else if (count >= n) {
      TableRunMax = static_cast<int>(n);
      EmitRunCode(FirstFreeCode + static_cast<int>(n) - 2);
      count -= n;
    } else {
      // The decoder defines the entry after the one sent, one pixel longer than the longest.
      TableRunMax += 1;
      EmitRunCode(count == 1 ? RunPixel : FirstFreeCode + static_cast<int>(count) - 2);
      break;
    }
    n = CodesSinceClear == 0 ? 1 : n + 1;
  }
  ClearAt = ClearStart;
  if (CodesSinceClear >= ClearAt) EmitClear();
}

void TRLEEncoder::FlushPlainOrRestart(int64_t count) {
  if (CodesForRun(count, RunCodeLimit) + 1 < count) {
    EmitClear();
    FlushAfterClear(count);
    return;
  }
  for (int64_t i = 0; i < count; ++i) EmitRunCode(RunPixel);
}

void TRLEEncoder::FlushWithKnownRuns(int64_t count) {
  int64_t full = count / TableRunMax;
  int64_t rest = count % TableRunMax;
  int64_t extra = rest > 0 ? 1 : 0;
  if (CodesSinceClear + full + extra > RunCodeLimit) {
    full = RunCodeLimit - CodesSinceClear;
    rest = count - TableRunMax * full;
    extra = CodesForRun(rest, RunCodeLimit) + 1;
  }
  if (CodesForRun(count, RunCodeLimit) + 1 < full + extra) {
    EmitClear();
    FlushAfterClear(count);
    return;
  }
  ClearAt = RunCodeLimit;
  const int longestRun = FirstFreeCode + TableRunMax - 2;
  for (int64_t i = 0; i < full; ++i) EmitRunCode(longestRun);
  if (rest > 0) {
    if (JustCleared)
      FlushAfterClear(rest);
    else if (rest == 1)
      EmitRunCode(RunPixel);
    else
      EmitRunCode(FirstFreeCode + static_cast<int>(rest) - 2);
  }
  ClearAt = ClearStart;
  if (CodesSinceClear >= ClearAt) EmitClear();
}

void TRLEEncoder::FlushRun(int64_t count) {
  if (count == 1)
    EmitRunCode(RunPixel);
  else if (JustCleared)
    FlushAfterClear(count);
  else if (TableRunMax >= 2 && TableRunPixel == RunPixel)
    FlushWithKnownRuns(count);
  else
    FlushPlainOrRestart(count);
}

void TRLEEncoder::EncodeBody() {
  RunCodeLimit = 4095 - FirstFreeCode;
  BumpStart = ResetCode - 1;
  ClearStart = PixelBits <= 3 ? 9 : ResetCode - 2;
  EmitClear();
  Cursor = SourcePixels;
  RunPixel = -1;
  int64_t run = 0;
  do {
    const int c = CheckedPixel(*Cursor++);
    if (run > 0 && c != RunPixel) {
      FlushRun(run);
      run = 0;
    }
    if (c == RunPixel) {
      ++run;
    } else {
      RunPixel = c;
      run = 1;
    }
  } while (AdvancePixel());
  FlushRun(run);
}

}  // namespace velto
