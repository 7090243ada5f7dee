#pragma once
// Folders that refuse writes, for the fault tests: a disk that fills up and a folder that is
// read-only. Each tries the real thing first (a small tmpfs, a read-only bind mount) and falls
// back where the machine forbids mounting. Mounts are made in a private mount namespace of the
// test process and are undone when the object goes, so none outlives the test even when it dies.

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/FileSizeLimit.h"
#include "support/PermissionBits.h"

namespace velto::testing {

// Mounts made after this are seen by this process and its children only. False where the
// machine forbids it (no privilege, a seccomp filter, several threads).
inline bool EnterPrivateMountNamespace() {
  static const bool entered =
      ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return entered;
}

// Undoes a mount when it goes.
class MountPoint {
 public:
  MountPoint() = default;
  explicit MountPoint(std::string path) : path_(std::move(path)) {}
  MountPoint(MountPoint&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  MountPoint& operator=(MountPoint&& other) noexcept {
    Release();
    path_ = std::move(other.path_);
    other.path_.clear();
    return *this;
  }
  ~MountPoint() { Release(); }
  bool Mounted() const { return !path_.empty(); }

 private:
  void Release() {
    if (!path_.empty()) ::umount2(path_.c_str(), MNT_DETACH);
    path_.clear();
  }
  std::string path_;
};

// A folder whose files can grow by only so many bytes more: a tmpfs filled up to that room, or,
// where mounting is forbidden, a limit on the size of every file the process writes
// (RLIMIT_FSIZE, with SIGXFSZ ignored so that the write fails instead of killing the process).
class FullDisk {
 public:
  // Makes folder (which must not exist yet) and tries to mount a tmpfs of size bytes on it.
  FullDisk(const std::filesystem::path& folder, uint64_t size) : folder_(folder) {
    std::filesystem::create_directories(folder);
    if (EnterPrivateMountNamespace() &&
        ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, ("size=" + std::to_string(size)).c_str()) == 0)
      mount_ = MountPoint(folder.string());
  }

  bool OnTmpfs() const { return mount_.Mounted(); }
  const char* How() const { return OnTmpfs() ? "a full tmpfs" : "a file-size limit (RLIMIT_FSIZE)"; }

  // On the tmpfs: fills it so that room bytes of file data are left. With the limit: every file
  // may grow to room bytes once Apply() ran.
  void LeaveRoom(uint64_t room) {
    room_ = room;
    if (!OnTmpfs()) return;
    struct statvfs fs {};
    if (::statvfs(folder_.c_str(), &fs) != 0) return;
    const uint64_t free = uint64_t(fs.f_bavail) * fs.f_frsize;
    if (free <= room) return;
    std::ofstream filler(folder_ / ".filler", std::ios::binary);
    const std::vector<char> block(free - room, '\0');
    filler.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  uint64_t Room() const { return room_; }

  // What the process that writes must run (in a child before exec, or around an in-process
  // call together with Restore). Nothing on the tmpfs.
  void Apply() const {
    if (!OnTmpfs()) LimitFileSize(room_);
  }

  // Apply in this process while it lives.
  class Applied {
   public:
    explicit Applied(const FullDisk& disk) {
      if (!disk.OnTmpfs()) limit_.emplace(disk.Room());
    }

   private:
    std::optional<ScopedFileSizeLimit> limit_;
  };

  // Names of the files in the folder that the test put there (the tmpfs filler).
  static bool IsFiller(const std::filesystem::path& path) { return path.filename() == ".filler"; }

 private:
  std::filesystem::path folder_;
  MountPoint mount_;
  uint64_t room_ = 0;
};

// A folder that refuses every change: a read-only bind mount of itself; where mounting is
// forbidden, a folder without write permission, with root (whom permissions do not stop) held to
// the permission bits while it writes. The folder's own mode comes back when the object goes, so
// that the test's temporary folder can be removed.
class ReadOnlyFolder {
 public:
  enum class Way { kBindMount, kPermission, kNone };

  explicit ReadOnlyFolder(const std::filesystem::path& folder) : folder_(folder) {
    if (EnterPrivateMountNamespace() && ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0) {
      mount_ = MountPoint(folder.string());
      if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) {
        way_ = Way::kBindMount;
        return;
      }
      mount_ = MountPoint();
    }
    // Root that cannot be held to the bits would write anyway: no way then.
    if (ProgramsPassPermissionBits() && !CanHoldProgramsToPermissionBits()) return;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || ::chmod(folder.c_str(), 0555) != 0) return;
    mode_ = st.st_mode & 07777;
    way_ = Way::kPermission;
  }
  ~ReadOnlyFolder() {
    if (mode_) ::chmod(folder_.c_str(), *mode_);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  Way How() const { return way_; }
  const char* Description() const {
    return way_ == Way::kBindMount    ? "a read-only bind mount"
           : way_ == Way::kPermission ? "a folder without write permission"
                                      : "nothing: mounting is forbidden and root cannot give up passing permissions";
  }

  // For a child before exec: holds root to the permission bits. System calls only.
  void Apply() const {
    if (way_ == Way::kPermission && !DropPermissionPassingAfterExec()) ::_exit(126);
  }

  // Holds the calling thread to the permission bits while it lives (capabilities are the
  // thread's own: the writes must be made on this thread).
  class Applied {
   public:
    explicit Applied(const ReadOnlyFolder& folder) {
      if (folder.How() == Way::kPermission) held_.emplace();
    }

   private:
    std::optional<PermissionBitsHeld> held_;
  };

 private:
  std::filesystem::path folder_;
  MountPoint mount_;
  Way way_ = Way::kNone;
  std::optional<mode_t> mode_;  // the folder's mode before it was taken away
};

}  // namespace velto::testing
