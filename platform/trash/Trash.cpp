#include "platform/trash/Trash.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"
#include "platform/settings/XdgPaths.h"

namespace velto {

namespace {

// A Trash folder that can take a file, and the folder its records' paths are relative to ("" when they are
// absolute, as in the home Trash).
struct TrashFolder {
  std::string folder;
  std::string pathsFrom;
};

std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Child(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool IsFolder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Makes path and every missing folder above it, each private to the user as the Trash rules ask.
bool MakeFolders(const std::string& path) {
  if (IsFolder(path)) return true;
  if (path != "/" && path != "." && !MakeFolders(Parent(path))) return false;
  return ::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && IsFolder(path));
}

// The device of path, or of the nearest folder above it that exists: the home Trash is made only when a file
// goes to it.
std::optional<dev_t> DeviceOfNearest(std::string path) {
  for (;;) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) return status.st_dev;
    if (path == "/" || path == ".") return std::nullopt;
    path = Parent(path);
  }
}

// The top folder of the file system that holds folder (itself on device).
std::string TopFolder(std::string folder, dev_t device) {
  while (folder != "/") {
    struct stat status {};
    const std::string parent = Parent(folder);
    if (::stat(parent.c_str(), &status) != 0 || status.st_dev != device) break;
    folder = parent;
  }
  return folder;
}

// A Trash folder of the user's own: a real folder (no link to somewhere else) that the user owns, made when
// missing, with its files and info folders.
bool OwnTrash(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) return false;
  for (const char* part : {"files", "info"}) {
    const std::string inner = folder + "/" + part;
    if (::mkdir(inner.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (::lstat(inner.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  }
  return true;
}

// The Trash at the top of another file system: the administrator's shared .Trash, when it is a real folder
// with the sticky bit (anything else there could be a trap set by another user), else the user's own
// .Trash-UID.
std::optional<TrashFolder> TopTrash(const std::string& top) {
  const std::string uid = std::to_string(::getuid());
  const std::string shared = Child(top, ".Trash");
  struct stat status {};
  if (::lstat(shared.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) &&
      OwnTrash(shared + "/" + uid))
    return TrashFolder{shared + "/" + uid, top};
  if (const std::string own = Child(top, ".Trash-" + uid); OwnTrash(own)) return TrashFolder{own, top};
  return std::nullopt;
}

std::optional<TrashFolder> TrashFor(const std::string& folder, dev_t device) {
  const std::string home = HomeTrashFolder();
  if (DeviceOfNearest(Parent(home)) == device) {
    if (MakeFolders(Parent(home)) && OwnTrash(home)) return TrashFolder{home, ""};
    return std::nullopt;
  }
  return TopTrash(TopFolder(folder, device));
}

// The record's path: percent-encoded bytes, every one but the unreserved characters and "/".
std::string EscapedPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '~' || c == '/';
    if (plain) {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 15];
    }
  }
  return escaped;
}

std::string DeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// The n-th name tried for a file already in the Trash under its own: "a.jpg", "a.2.jpg", ...
std::string NumberedName(const std::string& name, int n) {
  if (n == 1) return name;
  const size_t dot = name.find_last_of('.');
  const bool extension = dot != std::string::npos && dot > 0;
  // Appended piece by piece: "." + std::to_string(n) draws a false -Wrestrict from GCC 12 at -O3.
  std::string numbered = extension ? name.substr(0, dot) : name;
  numbered += '.';
  numbered += std::to_string(n);
  if (extension) numbered += name.substr(dot);
  return numbered;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Claims a name in the Trash by making its record first (O_EXCL, so two programs trashing at once never take
// the same name), then renames the file under it.
std::optional<TrashedFile> MoveInto(const TrashFolder& trash, const std::string& path, const std::string& original) {
  const std::string recorded =
      trash.pathsFrom.empty() ? original : original.substr(trash.pathsFrom == "/" ? 1 : trash.pathsFrom.size() + 1);
  const std::string record = "[Trash Info]\nPath=" + EscapedPath(recorded) + "\nDeletionDate=" + DeletionDate() + "\n";
  // Far more than any Trash holds of one name; the bound only keeps a broken folder from looping.
  constexpr int kMostNumbers = 100000;
  for (int n = 1; n <= kMostNumbers; ++n) {
    const std::string name = NumberedName(ExtractFileName(original), n);
    TrashedFile trashed{trash.folder + "/files/" + name, trash.folder + "/info/" + name + ".trashinfo"};
    const int fd = ::open(trashed.info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    struct stat status {};
    const bool taken = ::lstat(trashed.file.c_str(), &status) == 0;
    const bool written = !taken && WriteAll(fd, record);
    const bool closed = ::close(fd) == 0;
    if (!taken && written && closed && ::rename(path.c_str(), trashed.file.c_str()) == 0) return trashed;
    ::unlink(trashed.info.c_str());
    if (!taken) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::string HomeTrashFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
    return std::string(data) + "/Trash";
  return HomeFolder() + "/.local/share/Trash";
}

TrashedFile MoveFileToTrash(const std::string& path) {
  const auto refuse = [&path]() -> TrashedFile { throw Exception(Format(msg::kTrashError, path)); };
  struct stat status {};
  if (path.empty() || ::lstat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return refuse();
  // The folder's real path, the name as it stands: a link goes to the Trash, not what it points to.
  char real[PATH_MAX];
  if (::realpath(Parent(path).c_str(), real) == nullptr) return refuse();
  const std::string folder = real;
  const std::string original = Child(folder, ExtractFileName(path));
  const std::optional<TrashFolder> trash = TrashFor(folder, status.st_dev);
  if (!trash) return refuse();
  const std::optional<TrashedFile> trashed = MoveInto(*trash, path, original);
  if (!trashed) return refuse();
  return *trashed;
}

void RestoreFromTrash(const TrashedFile& trashed, const std::string& original) {
  // RENAME_NOREPLACE: a file that took the name meanwhile is never overwritten, with no gap
  // between a check and the rename. A file system without it gets the check just before.
  int renamed = ::renameat2(AT_FDCWD, trashed.file.c_str(), AT_FDCWD, original.c_str(), RENAME_NOREPLACE);
  if (renamed != 0 && errno == EINVAL) {
    struct stat status {};
    renamed = ::lstat(original.c_str(), &status) == 0 ? -1 : ::rename(trashed.file.c_str(), original.c_str());
  }
  if (renamed != 0) throw Exception(Format(msg::kTrashRestoreError, original));
  ::unlink(trashed.info.c_str());
}

}  // namespace velto
