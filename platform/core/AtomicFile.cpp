#include "platform/core/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"

namespace velto {

namespace {

// The temporary file as the writer sees it. A write that the system refuses there (a full disk,
// a file-size limit) is a failure to create the output, not the writer's, so it is noted here
// and reported under the output's name.
class TemporaryStream : public TStream {
 public:
  explicit TemporaryStream(TFileStream& file) : file_(file) {}

  int64_t Read(void* buffer, int64_t count) override { return file_.Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override {
    const int64_t done = file_.Write(buffer, count);
    refused_ = refused_ || done != count;
    return done;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return file_.Seek(offset, origin); }
  int64_t Size() override { return file_.Size(); }
  void SetSize(int64_t size) override {
    const bool before = refused_;
    refused_ = true;  // until the file took the size
    file_.SetSize(size);
    refused_ = before;
  }

  bool Refused() const { return refused_; }

 private:
  TFileStream& file_;
  bool refused_ = false;
};

// The hidden sibling that receives the data; removed unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // Long names keep their end (the extension), so the temporary name stays below NAME_MAX.
    const std::string tail = name.size() > 180 ? name.substr(name.size() - 180) : name;
    std::string pattern = folder + kTemporaryFileMarker + tail + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) throw EFCreateError(Format(msg::kFCreateError, target));
    path_.assign(buffer.data());
    // An overwritten file keeps its permissions; a new one gets the usual 0666 less the umask.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
      ::fchmod(fd, st.st_mode & 07777);
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd, 0666 & ~mask);
    }
    file_.emplace(fd, path_);
    stream_.emplace(*file_);
  }
  ~TemporaryFile() {
    stream_.reset();
    file_.reset();
    if (!committed_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  TStream& Stream() { return *stream_; }
  bool WriteRefused() const { return stream_->Refused(); }

  void CommitAs(const std::string& target, TSaveDurability durability) {
    const bool flushed = durability != TSaveDurability::kSurvivesSystemCrash || ::fsync(file_->Handle()) == 0;
    if (!flushed || !file_->Close() || ::rename(path_.c_str(), target.c_str()) != 0)
      throw EFCreateError(Format(msg::kFCreateError, target));
    committed_ = true;
  }

 private:
  std::string path_;
  std::optional<TFileStream> file_;
  std::optional<TemporaryStream> stream_;
  bool committed_ = false;
};

}  // namespace

void SaveFileAtomically(const std::string& fileName, const std::function<void(TStream&)>& write,
                        TSaveDurability durability) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw EFCreateError(Format(msg::kFCreateError, fileName));
  TemporaryFile temporary(fileName);
  try {
    write(temporary.Stream());
  } catch (...) {
    if (temporary.WriteRefused()) throw EFCreateError(Format(msg::kFCreateError, fileName));
    throw;
  }
  // A writer that went on after a refused write left a file with a hole: it never replaces the
  // target.
  if (temporary.WriteRefused()) throw EFCreateError(Format(msg::kFCreateError, fileName));
  temporary.CommitAs(fileName, durability);
}

}  // namespace velto
