#include "gif/coding/LzwDecoder.h"

#include <algorithm>
#include <cstring>

#include "gif/coding/GIFErrors.h"

namespace velto {
namespace {

constexpr int kTableSize = 4096;          // codes are at most 12 bits wide
constexpr int kMaxCodeSize = 11;          // a larger minimum code size leaves no room in the tables
constexpr int kStackSize = 8192;          // twice the longest string a sound table can hold
constexpr int kCarriedBytes = 2;          // tail of the previous sub-block kept in front of the next
constexpr int kBitBufferSize = kCarriedBytes + 256;

// Results of ReadPixel and NextValue below 0.
constexpr int kDataEnded = -1;
constexpr int kStopCodeMet = -2;

class TLzwDecoder {
 public:
  TLzwDecoder(TStream& stream, const TGIFWarningSink& warn) : stream_(stream), warn_(warn) {}

  // Reads the minimum code size; false when the frame has no data to decode.
  bool Start();
  // Fills count pixels; false when the data ended first.
  bool ReadPixels(uint8_t* out, size_t count);
  int ReadPixel();

 private:
  int NextValue();
  int ValueOf(int code);
  int DirectLength(int code, ptrdiff_t room) const;
  void WriteString(int code, uint8_t* out, int length);
  void DefineEntry(int firstValue);
  int NextCode(int width);
  bool Refill(int width);
  void ClearTable();
  // Ends the frame's data where the tables or buffers cannot follow it, leaving the stream
  // behind the frame's sub-blocks.
  int EndData();
  void SkipSubBlocks();
  int64_t Remaining() const { return streamSize_ - streamPos_; }
  bool ReadByte(uint8_t& b);
  void Warn(const char* message) {
    if (warn_) warn_(message);
  }

  // Where the data comes from; the stream's size is fixed while a frame decodes, so it and the
  // position are tracked here instead of asking the stream for every sub-block.
  TStream& stream_;
  const TGIFWarningSink& warn_;
  int64_t streamSize_ = 0;
  int64_t streamPos_ = 0;

  // Fixed for the frame once the minimum code size is known.
  int MinCodeSize = 0;
  int ResetCode = 0;
  int StopCode = 0;

  // Code table: reset by every clear code.
  int CodeWidth = 0;
  int WidthLimit = 0;
  int NextFree = 0;
  uint16_t PrefixTable[kTableSize] = {};
  uint16_t SuffixTable[kTableSize] = {};
  // How long each entry's string is, for entries built only from entries defined before them
  // (literals are 1 long); 0 for the rest, whose chains may lead forward or round in circles,
  // and for entries not defined since the last clear code. A string of known length goes
  // straight to the output instead of through the stack.
  uint16_t LengthTable[kTableSize] = {};
  // Where an entry's string already stands in the output, when it was written there whole:
  // copying it is quicker than walking its chain. Null for the rest.
  const uint8_t* PlaceTable[kTableSize] = {};
  // Where the last string went, when it was written straight to the output.
  const uint8_t* lastPlace_ = nullptr;

  // The string being handed out, and what the next code builds on.
  int FirstValue = 0;
  int PreviousCode = 0;
  int stackTop_ = 0;
  // Only the low byte of a value is ever stored, so the stack keeps bytes.
  uint8_t OutputStack[kStackSize] = {};

  // Bit reader. Two spare bytes past the buffer let a code be assembled from three bytes
  // without testing how many of them it spans.
  uint8_t BitBuffer[kBitBufferSize + 2] = {};
  int BufferFill = kCarriedBytes;
  int BitPos = 0;
  int BitLimit = 0;
  bool StartPending = true;
  bool StreamDone = false;
  bool TerminatorSeen = false;
  bool dataEnded_ = false;
};

bool TLzwDecoder::ReadByte(uint8_t& b) {
  if (Remaining() <= 0 || stream_.Read(&b, 1) != 1) return false;
  ++streamPos_;
  return true;
}

bool TLzwDecoder::Start() {
  streamPos_ = stream_.Position();
  streamSize_ = stream_.Size();
  uint8_t m;
  if (!ReadByte(m)) return false;
  MinCodeSize = m;
  if (MinCodeSize > kMaxCodeSize) {
    EndData();
    return false;
  }
  ResetCode = 1 << MinCodeSize;
  StopCode = ResetCode + 1;
  CodeWidth = MinCodeSize + 1;
  WidthLimit = 2 * ResetCode;
  NextFree = ResetCode + 2;
  return true;
}

void TLzwDecoder::SkipSubBlocks() {
  uint8_t n;
  while (ReadByte(n) && n != 0) {
    const int64_t skip = std::min<int64_t>(n, Remaining());
    stream_.Seek(skip, TSeekOrigin::soCurrent);
    streamPos_ += skip;
  }
}

int TLzwDecoder::EndData() {
  dataEnded_ = true;
  stackTop_ = 0;
  if (!TerminatorSeen) SkipSubBlocks();
  return kDataEnded;
}

// Reads sub-blocks until the code of width bits lies whole before BitLimit, or the terminator
// comes first. The bits not yet read are never more than width, at most 12, when a sub-block is
// fetched, so the two carried bytes always hold them, however short the sub-blocks are.
bool TLzwDecoder::Refill(int width) {
  do {
    if (StreamDone) {
      if (BitPos >= BitLimit) Warn(gifmsg::kBitBufferUnderrun);
      return false;
    }
    uint8_t length;
    if (!ReadByte(length)) return false;
    BitBuffer[0] = BitBuffer[BufferFill - 2];
    BitBuffer[1] = BitBuffer[BufferFill - 1];
    int n = length;
    if (n == 0) {
      StreamDone = true;
      TerminatorSeen = true;
    } else {
      if (n > Remaining()) {
        Warn(gifmsg::kPrematureEnd);
        n = static_cast<int>(Remaining());
      }
      ReadExact(stream_, BitBuffer + kCarriedBytes, n);
      streamPos_ += n;
    }
    BufferFill = n + kCarriedBytes;
    BitPos = BitPos - BitLimit + 16;
    BitLimit = 8 * BufferFill;
  } while (BitPos + width >= BitLimit && !StreamDone);
  return true;
}

inline int TLzwDecoder::NextCode(int width) {
  if (StartPending) {
    StartPending = false;
    return ResetCode;
  }
  if (BitPos + width >= BitLimit && !Refill(width)) return kDataEnded;
  const int f = BitPos >> 3;
  const uint32_t bits = BitBuffer[f] | BitBuffer[f + 1] << 8 | BitBuffer[f + 2] << 16;
  const int shift = BitPos & 7;
  BitPos += width;
  return static_cast<int>((bits >> shift) & ((1u << width) - 1));
}

void TLzwDecoder::ClearTable() {
  for (int i = 0; i < ResetCode; ++i) {
    SuffixTable[i] = static_cast<uint16_t>(i);
    PrefixTable[i] = 0;
  }
  std::fill(SuffixTable + ResetCode, SuffixTable + kTableSize, 0);
  std::fill(PrefixTable + ResetCode, PrefixTable + kTableSize, 0);
  std::fill(LengthTable, LengthTable + ResetCode, 1);
  std::fill(LengthTable + ResetCode, LengthTable + kTableSize, 0);
  CodeWidth = MinCodeSize + 1;
  WidthLimit = 2 * ResetCode;
  NextFree = ResetCode + 2;
  stackTop_ = 0;
}

// Defines the next entry as the previous string followed by firstValue, the first value of the
// string just read. The width stops growing at 12 bits, and a full table stays as it is until
// the next clear code.
inline void TLzwDecoder::DefineEntry(int firstValue) {
  FirstValue = firstValue;
  if (NextFree < kTableSize) {
    PrefixTable[NextFree] = static_cast<uint16_t>(PreviousCode);
    SuffixTable[NextFree] = static_cast<uint16_t>(firstValue);
    const int previousLength = LengthTable[PreviousCode];
    LengthTable[NextFree] = previousLength > 0 ? static_cast<uint16_t>(previousLength + 1) : 0;
    PlaceTable[NextFree] = nullptr;
    ++NextFree;
    if (NextFree >= WidthLimit && WidthLimit < kTableSize) {
      WidthLimit *= 2;
      ++CodeWidth;
    }
  }
}

// Decodes one code; returns the first value of its string and leaves the rest on the stack
// (the stack is empty on entry: ReadPixel drains it first).
int TLzwDecoder::NextValue() {
  if (dataEnded_) return kDataEnded;
  const int code = NextCode(CodeWidth);
  return code < 0 ? code : ValueOf(code);
}

// NextValue for a code already read.
int TLzwDecoder::ValueOf(int code) {
  lastPlace_ = nullptr;
  // Clear code: every image starts with one, and repeated ones are passed over.
  if (code == ResetCode) {
    ClearTable();
    do code = NextCode(CodeWidth);
    while (code == ResetCode);
    FirstValue = code;
    PreviousCode = code;
    if (code != StopCode) return code;
  }

  // End code: the rest of the frame's sub-blocks are skipped, and nothing more is read.
  if (code == StopCode) {
    if (!TerminatorSeen) SkipSubBlocks();
    dataEnded_ = true;
    return kStopCodeMet;
  }

  // Literal: a string of one value, which needs no stack.
  const int reset = ResetCode;
  const int readCode = code;
  if (code < reset) {
    DefineEntry(code);
    PreviousCode = readCode;
    return code;
  }

  // Known code, or the code being defined (or a later one, read the same way): the string is
  // pushed last value first.
  uint8_t* const stack = OutputStack;
  int top = 0;
  if (code >= NextFree) {
    stack[top++] = static_cast<uint8_t>(FirstValue);
    code = PreviousCode;
  }
  while (code >= reset) {
    if (top == kStackSize) return EndData();  // a chain through forward entries, maybe endless
    const int prefix = PrefixTable[code];
    stack[top++] = static_cast<uint8_t>(SuffixTable[code]);
    if (prefix == code) {
      stackTop_ = top;
      RaiseGIFError(gifmsg::kCircularTableEntry);
    }
    code = prefix;
  }
  if (top == kStackSize) return EndData();
  // Below the clear code an entry is its own value.
  DefineEntry(code);
  PreviousCode = readCode;
  stackTop_ = top;
  return code;
}

int TLzwDecoder::ReadPixel() {
  if (stackTop_ > 0) return OutputStack[--stackTop_];
  return NextValue();
}

// How long the string of code is when it can be written straight to the output, which has room
// for room values: its length is known and fits. 0 when it must go through NextValue's stack.
inline int TLzwDecoder::DirectLength(int code, ptrdiff_t room) const {
  int length = LengthTable[code];
  // The code being defined, or a later one: the previous string and its own first value.
  if (length == 0 && code >= NextFree && LengthTable[PreviousCode] > 0) length = LengthTable[PreviousCode] + 1;
  return length <= room ? length : 0;
}

// Copies count values, 1 to 16, that do not overlap where they go, with two moves of a fixed
// size that overlap each other; nothing outside the two ranges is read or written.
inline void CopyShortString(uint8_t* to, const uint8_t* from, int count) {
  const auto twoMoves = [&](auto word) {
    constexpr int size = sizeof word;
    decltype(word) head, tail;
    std::memcpy(&head, from, size);
    std::memcpy(&tail, from + count - size, size);
    std::memcpy(to, &head, size);
    std::memcpy(to + count - size, &tail, size);
  };
  if (count >= 8)
    twoMoves(uint64_t{});
  else if (count >= 4)
    twoMoves(uint32_t{});
  else if (count >= 2)
    twoMoves(uint16_t{});
  else
    *to = *from;
}

// What ValueOf does for a code of DirectLength length, with the string written at out in order
// instead of pushed last value first.
inline void TLzwDecoder::WriteString(int code, uint8_t* out, int length) {
  // The code being defined is the previous string and its first value again.
  const bool repeating = code >= NextFree;
  const int known = repeating ? PreviousCode : code;
  const int knownLength = repeating ? length - 1 : length;
  int first;
  // With at most 256 literals a string's first value is its first byte. The string stands in
  // values already decoded, so it does not overlap those written here.
  if (const uint8_t* earlier = PlaceTable[known]; earlier && ResetCode <= 256) {
    if (knownLength <= 16)
      CopyShortString(out, earlier, knownLength);
    else
      std::memcpy(out, earlier, static_cast<size_t>(knownLength));
    first = out[0];
  } else {
    uint8_t* at = out + knownLength - 1;
    int walk = known;
    while (walk >= ResetCode) {
      *at-- = static_cast<uint8_t>(SuffixTable[walk]);
      walk = PrefixTable[walk];
    }
    *at = static_cast<uint8_t>(walk);
    first = walk;
  }
  if (repeating) out[length - 1] = static_cast<uint8_t>(FirstValue);

  const int defined = NextFree;
  DefineEntry(first);
  // The new entry is the last string and this one's first value: where both were written one
  // after the other, it stands whole in the output.
  if (defined < NextFree && LengthTable[defined] > 0 && lastPlace_ && lastPlace_ + LengthTable[defined] - 1 == out)
    PlaceTable[defined] = lastPlace_;
  lastPlace_ = out;
  PreviousCode = code;
}

bool TLzwDecoder::ReadPixels(uint8_t* out, size_t count) {
  uint8_t* const end = out + count;
  while (out != end) {
    if (stackTop_ == 0) {
      if (dataEnded_) return false;
      const int code = NextCode(CodeWidth);
      if (code < 0) return false;
      if (const int length = DirectLength(code, end - out)) {
        WriteString(code, out, length);
        out += length;
        continue;
      }
      const int v = ValueOf(code);
      if (v < 0) return false;
      *out++ = static_cast<uint8_t>(v);
      continue;
    }
    int top = stackTop_;
    const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(top), static_cast<size_t>(end - out)));
    for (const int stop = top - n; top != stop;) *out++ = OutputStack[--top];
    stackTop_ = top;
  }
  return true;
}

// Rows of an interlaced frame arrive in four passes:
//   pass 0: rows 0, 8, 16, ...   pass 1: rows 4, 12, 20, ...
//   pass 2: rows 2, 6, 10, ...   pass 3: rows 1, 3, 5, ...
void DecodeInterlaced(TLzwDecoder& decoder, uint8_t* pixels, size_t width, int32_t height) {
  int32_t row = 0;
  int pass = 0;
  int32_t step = 8;
  for (int32_t i = 0; i < height; ++i) {
    if (!decoder.ReadPixels(pixels + static_cast<size_t>(row) * width, width)) return;
    row += step;
    while (row >= height) {
      if (pass > 0) step /= 2;
      ++pass;
      row = step / 2;
    }
  }
}

}  // namespace

void DecodeImageData(TStream& stream, uint8_t* pixels, int32_t width, int32_t height, bool interlaced,
                     const TGIFWarningSink& warn) {
  TLzwDecoder decoder(stream, warn);
  if (!decoder.Start()) return;
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  const size_t h = height > 0 ? static_cast<size_t>(height) : 0;
  try {
    if (pixels != nullptr && w > 0 && h > 0) {
      if (interlaced)
        DecodeInterlaced(decoder, pixels, w, height);
      else
        decoder.ReadPixels(pixels, w * h);
    }
  } catch (...) {
    // The trailing read must not replace the error being reported.
    try {
      decoder.ReadPixel();
    } catch (...) {
    }
    throw;
  }
  // Consumes the end code after a complete frame and skips what is left before the terminator.
  decoder.ReadPixel();
}

}  // namespace velto
