// The bytes velto-resize writes for JPEG, GIF and BMP files do not change when other formats or
// options arrive: every command that writes one of these formats runs over every picture of the
// conformance corpora, and each output's digest is compared with the table recorded in
// tests/data/outputs/corpus-outputs.tsv. A file that fails must keep failing, and one that was
// written must keep being written with the same bytes.
//
// VELTO_RECORD_OUTPUTS=FILE writes the table to FILE instead of comparing, for a change that is
// meant to change outputs; say why in its commit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/Tools.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

// FNV-1a over the file's bytes: enough to tell any change of an output.
std::string Digest(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  uint64_t hash = 14695981039346656037ull;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      hash ^= static_cast<uint8_t>(buffer[i]);
      hash *= 1099511628211ull;
    }
  }
  std::ostringstream text;
  text << std::hex << hash;
  return text.str();
}

struct Command {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> extensions;  // the sources it is given
};

// Every command that writes JPEG, GIF or BMP, on the sources it takes; small sizes keep the run
// short while every pass of both grades runs.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"resize-quality", {"resize", "-s", "37", "-k", "-m", "prefix"}, {".jpg", ".gif", ".bmp"}},
      {"resize-fast", {"resize", "-s", "37", "-g", "fast", "-k", "-m", "prefix"}, {".jpg", ".gif", ".bmp"}},
      {"resize-animation", {"resize", "-s", "37", "-a", "-p", "adaptive", "-k", "-m", "prefix"}, {".gif"}},
      {"rotate-left", {"rotate", "-t", "left", "-k", "-m", "prefix"}, {".jpg", ".gif", ".bmp"}},
      {"jpeg-quality", {"jpeg-quality", "-l", "60", "-k", "-m", "prefix"}, {".jpg"}},
      {"grayscale", {"grayscale", "-k"}, {".jpg"}},
      {"gif2jpg", {"gif2jpg", "-k"}, {".gif"}},
      {"jpg2gif", {"jpg2gif", "-k"}, {".jpg"}},
      {"bmp2jpg", {"bmp2jpg", "-k"}, {".bmp"}},
      {"bmp2gif", {"bmp2gif", "-k"}, {".bmp"}},
  };
  return commands;
}

// The corpora's pictures of the given extensions, by their path below the corpora folder.
std::vector<fs::path> CorpusPictures() {
  std::vector<fs::path> pictures;
  const fs::path root = VELTO_CORPORA_DIR;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".jpg" || ext == ".gif" || ext == ".bmp"))
      pictures.push_back(fs::relative(entry.path(), root));
  }
  std::sort(pictures.begin(), pictures.end());
  return pictures;
}

// "command<TAB>output<TAB>digest" for every output of every command.
using DigestTable = std::map<std::string, std::string>;

DigestTable RunCommands() {
  DigestTable table;
  const std::vector<fs::path> pictures = CorpusPictures();
  for (const Command& command : Commands()) {
    testing::TempDir folder;
    std::vector<std::string> names;
    for (const fs::path& picture : pictures) {
      if (std::find(command.extensions.begin(), command.extensions.end(), picture.extension().string()) ==
          command.extensions.end())
        continue;
      std::string flat = picture.string();
      std::replace(flat.begin(), flat.end(), '/', '_');
      fs::copy_file(fs::path(VELTO_CORPORA_DIR) / picture, folder.Path() / flat);
      names.push_back(flat);
    }
    std::string line = "cd " + testing::ShellQuoted(folder.Path().string()) + " && XDG_CONFIG_HOME=" +
                       testing::ShellQuoted(folder.File(".config")) + " " + VELTO_RESIZE_PROGRAM;
    for (const std::string& word : command.arguments) line += " " + testing::ShellQuoted(word);
    line += " --";
    for (const std::string& name : names) line += " " + testing::ShellQuoted(name);
    testing::RunTool(line + " </dev/null >/dev/null 2>&1");
    const std::vector<std::string> sources(names.begin(), names.end());
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
      const std::string name = fs::relative(entry.path(), folder.Path()).string();
      if (!entry.is_regular_file() || name.starts_with(".config") ||
          std::find(sources.begin(), sources.end(), name) != sources.end())
        continue;
      table[std::string(command.name) + "\t" + name] = Digest(entry.path());
    }
  }
  return table;
}

DigestTable ReadTable(const fs::path& file) {
  DigestTable table;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.rfind('\t');
    if (!line.empty() && line[0] != '#' && tab != std::string::npos) table[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return table;
}

TEST(OutputDigests, JpegGifAndBmpOutputsKeepTheirBytes) {
  const DigestTable outputs = RunCommands();
  ASSERT_GT(outputs.size(), 1000u) << "the commands wrote almost nothing";
  if (const char* record = std::getenv("VELTO_RECORD_OUTPUTS")) {
    std::ofstream out(record);
    out << "# command\toutput\tFNV-1a 64 of its bytes, written by tests/e2e/OutputDigestTest.cpp\n";
    for (const auto& [key, digest] : outputs) out << key << "\t" << digest << "\n";
    GTEST_SKIP() << "recorded " << outputs.size() << " outputs in " << record;
  }
  const DigestTable recorded = ReadTable(VELTO_RECORDED_OUTPUTS);
  ASSERT_FALSE(recorded.empty()) << VELTO_RECORDED_OUTPUTS;
  int differing = 0;
  for (const auto& [key, digest] : recorded) {
    const auto found = outputs.find(key);
    if (found == outputs.end()) {
      ADD_FAILURE() << "no longer written: " << key;
    } else if (found->second != digest) {
      ADD_FAILURE() << "other bytes: " << key;
    } else {
      continue;
    }
    if (++differing == 20) break;
  }
  for (const auto& [key, digest] : outputs)
    if (!recorded.count(key) && ++differing <= 20) ADD_FAILURE() << "written now, not before: " << key;
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace velto
