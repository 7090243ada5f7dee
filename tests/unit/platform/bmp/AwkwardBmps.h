#pragma once
// Hand-made BMP files at the edges of reading a picture a row at a time: both row orders, row
// padding of every length, one-pixel and long sides, every stored coding, run-length streams
// with deltas, early ends and commands across the reader's window, and broken ones.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velto::test {

struct MadeBmp {
  std::string name;  // says what the file is; ".bmp" is not part of it
  std::vector<uint8_t> bytes;
};

std::vector<MadeBmp> AwkwardBmps();

// Every BMP file of the corpora (the conformance suite's good, questionable and bad files and
// the photographs), in name order.
std::vector<std::filesystem::path> CorpusBmps();

}  // namespace velto::test
