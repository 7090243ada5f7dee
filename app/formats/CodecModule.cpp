#include "app/formats/CodecModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <mutex>

#include "app/formats/modules/ModuleEntry.h"
#include "app/messages.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"

namespace velto {

namespace {

// Where the package puts the modules, from the programs' folder (set by the build).
std::string InstalledPath(const char* file) {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  const std::string program(self, static_cast<size_t>(length));
  return program.substr(0, program.rfind('/') + 1) + VELTO_MODULES_FROM_PROGRAMS + "/" + file;
}

const PictureCodec& Load(const char* file) {
  const std::string installed = InstalledPath(file);
  // A module stays loaded for the life of the process: readers and writers it made may be in use
  // anywhere.
  void* module = installed.empty() || access(installed.c_str(), F_OK) != 0 ? nullptr
                                                                           : dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) module = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!module) throw Exception(Format(appmsg::kCodecModuleMissing, file, dlerror()));
  const auto entry = reinterpret_cast<ModuleEntry>(dlsym(module, kModuleEntryName));
  if (!entry) throw Exception(Format(appmsg::kCodecModuleMissing, file, dlerror()));
  return *entry(LanguageText);
}

}  // namespace

const PictureCodec& LoadCodecModule(const char* file) {
  static std::mutex lock;
  static std::map<std::string, const PictureCodec*> loaded;
  std::lock_guard guard(lock);
  const PictureCodec*& codec = loaded[file];
  if (!codec) codec = &Load(file);
  return *codec;
}

}  // namespace velto
