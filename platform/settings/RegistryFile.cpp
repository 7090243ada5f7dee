#include "platform/settings/RegistryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>

#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/Streams.h"

namespace velto {

namespace {

enum class FileState { kLoaded, kMissing, kUnreadable, kCorrupt };

struct Loaded {
  FileState state;
  RegistryTree tree;
};

Loaded Load(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {errno == ENOENT ? FileState::kMissing : FileState::kUnreadable, {}};
  std::string text;
  char buffer[16384];
  ssize_t count;
  while ((count = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      ::close(fd);
      return {FileState::kUnreadable, {}};
    }
    text.append(buffer, static_cast<size_t>(count));
  }
  ::close(fd);
  auto tree = ParseRegistryText(text);
  if (!tree) return {FileState::kCorrupt, {}};
  return {FileState::kLoaded, std::move(*tree)};
}

// The exclusive lock on "<path>.lock", held while the object lives. The lock file stays: removing
// it would let a third program lock a new file while the second still holds the old one.
class WriterLock {
 public:
  static std::optional<WriterLock> Acquire(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) return std::nullopt;
    const int fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    int result;
    while ((result = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
      ::close(fd);
      return std::nullopt;
    }
    return WriterLock(fd);
  }
  WriterLock(WriterLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  WriterLock& operator=(WriterLock&&) = delete;
  ~WriterLock() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  explicit WriterLock(int fd) : fd_(fd) {}
  int fd_;
};

// Renames the file to "<path>.corrupt-<local time>", with a counter when that name is taken.
// Called under the lock, so no other copy of the program picks the same name meanwhile.
bool MoveAside(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path + ".corrupt-" + stamp;
  std::string target = base;
  struct stat st {};
  for (int n = 1; ::lstat(target.c_str(), &st) == 0; ++n) target = base + "-" + std::to_string(n);
  return ::rename(path.c_str(), target.c_str()) == 0;
}

}  // namespace

RegistryTree RegistryFile::Read() const {
  Loaded loaded = Load(path_);
  if (loaded.state != FileState::kCorrupt) return std::move(loaded.tree);
  // Decided only under the lock: a writer may have put a good file in place since.
  if (auto lock = WriterLock::Acquire(path_)) {
    loaded = Load(path_);
    if (loaded.state == FileState::kCorrupt) MoveAside(path_);
  }
  return std::move(loaded.tree);
}

bool RegistryFile::Update(const std::function<void(RegistryTree&)>& change) const {
  auto lock = WriterLock::Acquire(path_);
  if (!lock) return false;
  Loaded current = Load(path_);
  if (current.state == FileState::kUnreadable) return false;
  if (current.state == FileState::kCorrupt && !MoveAside(path_)) return false;
  change(current.tree);
  const std::string text = FormatRegistryText(current.tree);
  try {
    // The settings must survive a system crash too: an empty file after a reboot would lose them all.
    SaveFileAtomically(
        path_, [&](TStream& stream) { stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size())); },
        TSaveDurability::kSurvivesSystemCrash);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

}  // namespace velto
