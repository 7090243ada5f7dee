#include "app/BatchJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "app/messages.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"
#include "platform/settings/XdgPaths.h"

namespace velto {

namespace {

constexpr char kSeparator = '\t';

// Paths may hold any byte but NUL: the separator, the line end and the escape itself are escaped.
std::string Escaped(const std::string& path) {
  std::string escaped;
  for (const char c : path) {
    if (c == '%') escaped += "%25";
    else if (c == '\t') escaped += "%09";
    else if (c == '\n') escaped += "%0A";
    else escaped += c;
  }
  return escaped;
}

std::string Unescaped(const std::string& text) {
  std::string path;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      path += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += text[i];
    }
  }
  return path;
}

// FNV-1a over the file's bytes: the file times tick no finer than the kernel's clock, so a change
// of the same size soon after the write can leave them as they were.
uint64_t ContentHash(const std::string& path) {
  uint64_t hash = 0xcbf29ce484222325u;
  std::ifstream file(path, std::ios::binary);
  char buffer[65536];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    for (std::streamsize i = 0; i < file.gcount(); ++i) {
      hash ^= static_cast<unsigned char>(buffer[i]);
      hash *= 0x100000001b3u;
    }
  }
  return hash;
}

// What tells the file the batch wrote from anything that took its place or changed it since.
std::string Fingerprint(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return {};
  std::ostringstream print;
  print << status.st_dev << ':' << status.st_ino << ':' << status.st_size << ':' << status.st_mtim.tv_sec << '.'
        << status.st_mtim.tv_nsec << ':' << std::hex << ContentHash(path);
  return print.str();
}

bool MakeFolders(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

struct Entry {
  std::string output;
  std::string fingerprint;
  std::optional<TrashedFile> original;
};

std::vector<Entry> ReadJournal() {
  std::vector<Entry> entries;
  std::ifstream journal(BatchJournalPath());
  for (std::string line; std::getline(journal, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, kSeparator);) fields.push_back(Unescaped(field));
    if (fields.size() == 2) entries.push_back({fields[0], fields[1], std::nullopt});
    else if (fields.size() == 4) entries.push_back({fields[0], fields[1], TrashedFile{fields[2], fields[3]}});
  }
  return entries;
}

}  // namespace

std::string BatchJournalPath() { return StateHome() + "/velto-image-resizer/last-batch"; }

void BatchJournal::Add(const std::string& output, const std::optional<TrashedFile>& original) {
  const std::string path = BatchJournalPath();
  if (!MakeFolders(path.substr(0, path.find_last_of('/')))) return;
  std::ofstream journal(path, started_ ? std::ios::app : std::ios::trunc);
  started_ = true;
  journal << Escaped(output) << kSeparator << Fingerprint(output);
  if (original) journal << kSeparator << Escaped(original->file) << kSeparator << Escaped(original->info);
  journal << '\n';
}

bool CanUndoLastBatch() { return !ReadJournal().empty(); }

UndoOutcome UndoLastBatch() {
  UndoOutcome outcome;
  const std::vector<Entry> entries = ReadJournal();
  // Last first: an output the batch wrote twice is looked at as it was left.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    const std::string now = Fingerprint(entry->output);
    if (!now.empty() && now != entry->fingerprint) {
      outcome.changed.push_back(entry->output);
      continue;
    }
    if (!now.empty()) {
      if (::unlink(entry->output.c_str()) != 0) {
        outcome.failures.push_back(Format(appmsg::kCannotRemove, entry->output));
        continue;
      }
      ++outcome.removed;
    }
    if (!entry->original) continue;
    try {
      RestoreFromTrash(*entry->original, entry->output);
      ++outcome.restored;
    } catch (const Exception& failure) {
      outcome.failures.push_back(failure.Message());
    }
  }
  ::unlink(BatchJournalPath().c_str());
  return outcome;
}

}  // namespace velto
