#include "app/batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <utility>

#include "app/OutputFolders.h"
#include "app/ResizePlan.h"
#include "app/SizeRequest.h"
#include "app/messages.h"
#include "app/formats/PictureFormats.h"
#include "app/messages.h"
#include "app/workers/OutputWriting.h"
#include "app/workers/koda.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"
#include "platform/core/Streams.h"

namespace velto {

bool BatchHost::ContinueAfterFailure(const std::string&, const std::exception&) { return false; }

void Button9Click(BatchControls& controls) {
  controls.Edit1 = controls.Edit2 = controls.Edit3 = controls.Edit5;
  controls.TrackBar1 = controls.TrackBar2 = controls.TrackBar3 = controls.TrackBar4;
}

std::vector<std::string> LeavingOutPrefixOutputs(const std::vector<std::string>& names) {
  static const char* const kPrefixes[] = {kResizePrefix,      kTurnPrefixes[0], kTurnPrefixes[1], kTurnPrefixes[2],
                                          kJpegQualityPrefix, kGrayscalePrefix};
  const std::set<std::string_view> listed(names.begin(), names.end());
  // The listed pictures' names without their extensions: an output in another format is one of
  // them with a picture extension.
  std::set<std::string_view> stems;
  for (std::string_view name : names)
    if (FormatOfFile(name)) stems.insert(name.substr(0, name.rfind('.')));
  auto namesSource = [&](std::string_view rest) {
    if (listed.count(rest)) return true;
    if (!FormatOfFile(rest)) return false;
    const std::string_view stem = rest.substr(0, rest.rfind('.'));
    return listed.count(stem) || stems.count(stem);
  };
  std::vector<std::string> kept;
  for (const std::string& name : names) {
    const std::string_view view = name;
    const bool output = std::any_of(std::begin(kPrefixes), std::end(kPrefixes), [&](std::string_view prefix) {
      if (!view.starts_with(prefix)) return false;
      const std::string_view rest = view.substr(prefix.size());
      if (namesSource(rest)) return true;
      // A resize to several sizes puts the size's name tag and "-" after its prefix.
      const size_t dash = rest.find('-');
      return prefix == kResizePrefix && dash != std::string_view::npos && IsSizeNameTag(rest.substr(0, dash)) &&
             namesSource(rest.substr(dash + 1));
    });
    if (!output) kept.push_back(name);
  }
  return kept;
}

namespace {

// The format the output format option names; nothing to keep each file's own.
const PictureFormat* OutputFormatOf(const BatchControls& controls) {
  if (controls.OutputFormat1.empty() || controls.OutputFormat1 == "keep") return nullptr;
  const PictureFormat* format = FormatForOption(controls.OutputFormat1);
  if (!format) throw Exception(Format(appmsg::kNoSuchOutputFormat, controls.OutputFormat1));
  return format;
}

// name with extension in place of its own (after its last dot past its last slash, if any).
std::string WithExtension(const std::string& name, const std::string& extension) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.rfind('/');
  const bool hasOne = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasOne ? name.substr(0, dot) : name) + extension;
}

}  // namespace

std::map<std::string, std::string> ConvertedNames(BatchCommand command, const BatchControls& controls,
                                                  const std::vector<BatchItem>& items) {
  std::map<std::string, std::string> converted;
  const PictureFormat* target = OutputFormatOf(controls);
  if (!target) return converted;
  const std::string extension(target->extensions.front());
  std::map<std::string, int> claims;  // how many of the batch's outputs each name would be
  for (const BatchItem& item : items) {
    if (!item.selected) continue;
    const PictureFormat* source = ResizedFormat(command, item.name);
    if (!source) continue;
    if (source == target) {
      ++claims[item.name];
    } else {
      const std::string name = WithExtension(item.name, extension);
      converted[item.name] = name;
      ++claims[name];
    }
  }
  for (auto& [item, name] : converted)
    if (claims[name] > 1) name = item + extension;
  return converted;
}

void SelectEachFileOnce(std::vector<BatchItem>& items) {
  std::set<std::pair<dev_t, ino_t>> seen;
  for (BatchItem& item : items) {
    struct stat info;
    if (item.selected && ::stat(item.name.c_str(), &info) == 0 && !seen.insert({info.st_dev, info.st_ino}).second)
      item.selected = false;
  }
}

namespace {

// A command's row of the output destination rule.
struct OutputRow {
  const char* prefix;     // mode 0
  const char* subfolder;  // mode 1
  // The resizes: with the never-larger option, an output larger than its source gives way to it.
  // A turned or re-encoded picture is another picture than its source: it never does.
  bool neverLarger = false;
};

// Sets OutputPrefix from the output mode; false when the overwrite question was not answered OK.
bool ApplyOutputRule(const BatchControls& controls, const OutputRow& row, BatchHost& host, BatchState& state,
                     OutputFolders& folders) {
  switch (controls.Radio1) {
    case 0: state.OutputPrefix = row.prefix; return true;
    case 1:
      folders.MakeOnDemand(row.subfolder);
      state.OutputPrefix = std::string(row.subfolder) + "/";
      return true;
    case 2:
      if (!host.ConfirmOverwrite()) return false;
      // An output that may yet be dropped ("never larger") is written under a hidden name too.
      state.OutputPrefix = controls.TrashReplacedOriginals || row.neverLarger ? kReplacementPrefix : "";
      return true;
    default: return true;  // no item chosen: the prefix stays as the last command left it
  }
}

// The host's items, each file selected once.
std::vector<BatchItem> ItemsOnce(BatchHost& host) {
  std::vector<BatchItem> items = host.Items();
  SelectEachFileOnce(items);
  return items;
}

int CountSelected(const std::vector<BatchItem>& items) {
  int n = 0;
  for (const BatchItem& item : items) n += item.selected;
  return n;
}

void ShowProgress(BatchHost& host, int maximum) {
  host.SetProgressVisible(true);
  host.SetProgressPosition(0);
  host.SetProgressMax(maximum);
}

void Finish(BatchHost& host) {
  host.Osvezi();
  host.SetProgressVisible(false);
}

// What became of one file: its outcome and, when it was written, the output and where a source
// it replaced lies in the Trash.
struct FileResult {
  FileOutcome outcome = FileOutcome::Written;
  // What was written: one output for each size a resize writes, one for the other commands; none
  // when the file was passed over, or its source kept in its place.
  std::vector<std::string> outputs;
  std::optional<TrashedFile> original;
  std::vector<std::string> warnings;
};

using Worker = std::function<FileOutcome(const std::string& item)>;
using FileWork = std::function<FileResult(const std::string& item)>;

void Report(BatchHost& host, const std::string& item, const FileResult& result) {
  for (const std::string& warning : result.warnings) host.Warning(item, warning);
  if (result.outcome != FileOutcome::PassedOver)
    for (const std::string& output : result.outputs) host.OutputWritten(output, result.original);
  host.FileDone(item, result.outcome);
}

// Runs work on each selected item in list order, advancing the progress after each and letting
// the host process messages after each selected item (or after every item, selected or not,
// with messagesForEveryItem). A failure ends the loop unless the host chooses to go on; a stop the
// host asks for ends it before the next selected file.
void ForEachSelected(BatchHost& host, const std::vector<BatchItem>& items, bool messagesForEveryItem,
                     const FileWork& work) {
  int done = 0;
  for (const BatchItem& item : items) {
    if (item.selected) {
      if (host.StopRequested()) return;
      try {
        Report(host, item.name, work(item.name));
        host.SetProgressPosition(++done);
      } catch (const std::exception& failure) {
        if (!host.ContinueAfterFailure(item.name, failure)) throw;
      }
    }
    if (item.selected || messagesForEveryItem) host.ProcessMessages();
  }
}

// The same with several files at a time. Progress and the host's calls stay on this thread, in
// the order files finish. A failure holds back new files until the host has decided: going on
// releases them; ending lets the running ones finish and raises the failure again. A stop is
// asked for before the first file and after each: no file starts once it is seen, and those
// running finish.
void ForEachSelectedInParallel(BatchHost& host, const std::vector<BatchItem>& items, int jobs, const FileWork& work) {
  std::vector<std::string> queue;
  for (const BatchItem& item : items)
    if (item.selected) queue.push_back(item.name);
  if (host.StopRequested()) return;

  std::mutex lock;
  std::condition_variable changed;
  // Guarded by lock:
  size_t next = 0;   // the next file to start
  bool hold = false;  // a failure waits for the host's decision
  bool stop = false;  // the batch ends: nothing new starts
  struct Result {
    size_t index;
    FileResult result;
    std::exception_ptr failure;
  };
  std::deque<Result> results;

  auto worker = [&] {
    for (;;) {
      size_t index;
      {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return !hold || stop; });
        if (stop || next >= queue.size()) return;
        index = next++;
      }
      FileResult result;
      std::exception_ptr failure;
      try {
        result = work(queue[index]);
      } catch (...) {
        failure = std::current_exception();
      }
      {
        std::lock_guard guard(lock);
        results.push_back({index, std::move(result), failure});
        hold = hold || failure;
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < jobs && t < static_cast<int>(queue.size()); ++t) threads.emplace_back(worker);

  std::exception_ptr ending;
  int done = 0;
  for (size_t seen = 0; seen < queue.size();) {
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return !results.empty() || (stop && seen == next); });
    if (results.empty()) break;  // ended, and every file that started has reported
    const auto [index, result, failure] = results.front();
    results.pop_front();
    ++seen;
    guard.unlock();
    bool goOn = true;
    if (!failure) {
      Report(host, queue[index], result);
      host.SetProgressPosition(++done);
    } else if (!ending) {
      try {
        std::rethrow_exception(failure);
      } catch (const std::exception& e) {
        goOn = host.ContinueAfterFailure(queue[index], e);
      } catch (...) {
        goOn = false;
      }
      if (!goOn) ending = failure;
    }
    const bool stopAsked = host.StopRequested();
    {
      std::lock_guard relock(lock);
      if (ending || stopAsked) stop = true;
      else if (failure) hold = false;
    }
    changed.notify_all();
    host.ProcessMessages();
  }
  for (std::thread& thread : threads) thread.join();
  if (ending) std::rethrow_exception(ending);
}

void RunFiles(BatchHost& host, const std::vector<BatchItem>& items, int jobs, const FileWork& work) {
  if (jobs > 1) ForEachSelectedInParallel(host, items, jobs, work);
  else ForEachSelected(host, items, false, work);
}

// A worker that writes every file it is given.
Worker Writing(std::function<void(const std::string&)> worker) {
  return [worker = std::move(worker)](const std::string& item) {
    worker(item);
    return FileOutcome::Written;
  };
}

using OutputName = std::function<std::string(const std::string& item)>;

// A worker whose output for an item the given rule names.
FileWork Naming(OutputName output, Worker worker) {
  return [output = std::move(output), worker = std::move(worker)](const std::string& item) {
    const FileOutcome outcome = worker(item);
    return FileResult{outcome, outcome != FileOutcome::PassedOver ? std::vector{output(item)} : std::vector<std::string>(),
                      std::nullopt, {}};
  };
}

// The keep-date steps around one file's worker: the date is read anew for each file and copied
// to the output only after the worker succeeded.
FileWork WithKeptDate(const BatchControls& controls, const OutputName& output, Worker worker) {
  return [&controls, output, work = Naming(output, std::move(worker))](const std::string& item) {
    const int32_t SavedFileDate = ReadFileDate(item);
    FileResult result = work(item);
    if (controls.CheckBox1) WriteFileDate(output(item), SavedFileDate);
    return result;
  };
}

// The file a link points at, or the name itself when it is no link (or a broken one, which the
// worker then reports).
std::string LinkTarget(const std::string& item) {
  struct stat info;
  if (::lstat(item.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return item;
  const std::unique_ptr<char, decltype(&std::free)> target(::realpath(item.c_str(), nullptr), &std::free);
  return target ? std::string(target.get()) : item;
}

// The size of a file in bytes; -1 when it cannot be looked at.
off_t FileBytes(const std::string& name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0 ? info.st_size : -1;
}

// Whether output, written in its source's format, came out larger than the source.
bool LargerThanSource(const std::string& output, const std::string& item) {
  const off_t source = FileBytes(item);
  return source >= 0 && FileBytes(output) > source;
}

// "Never larger" where the output lies beside its source or below it: an output larger than its
// source becomes a copy of the source's bytes.
Worker NotLargerThanSource(Worker worker, OutputName output) {
  return [worker = std::move(worker), output = std::move(output)](const std::string& item) {
    const FileOutcome outcome = worker(item);
    const std::string written = output(item);
    if (outcome != FileOutcome::Written || !LargerThanSource(written, item)) return outcome;
    SaveFileAtomically(written, [&](TStream& out) {
      TFileStream in(item, TFileMode::fmOpenRead);
      std::vector<uint8_t> buffer(1 << 16);
      while (const int64_t got = in.Read(buffer.data(), static_cast<int64_t>(buffer.size()))) out.WriteBuffer(buffer.data(), got);
    });
    return FileOutcome::KeptSource;
  };
}

// Puts the output written under kReplacementPrefix in its source's place, the source going to the
// Trash first when trash says so. Nothing is left under the hidden name, whatever fails: a source
// that cannot go to the Trash stays as it was, and one whose output cannot take its name comes
// back. With neverLarger, an output larger than its source is dropped and the source stays.
FileWork ReplacingSource(FileWork work, bool trash, bool neverLarger) {
  return [work = std::move(work), trash, neverLarger](const std::string& item) {
    const std::string written = OutputPath(kReplacementPrefix, item);
    FileResult result;
    try {
      result = work(item);
      if (result.outcome != FileOutcome::Written) return result;
      if (neverLarger && LargerThanSource(written, item)) {
        ::unlink(written.c_str());
        result.outcome = FileOutcome::KeptSource;
        result.outputs.clear();
        return result;
      }
      if (trash) result.original = MoveFileToTrash(item);
    } catch (...) {
      ::unlink(written.c_str());
      throw;
    }
    if (::rename(written.c_str(), item.c_str()) != 0) {
      ::unlink(written.c_str());
      if (result.original) RestoreFromTrash(*result.original, item);
      throw EFCreateError(Format(msg::kFCreateError, item));
    }
    result.outputs = {item};
    return result;
  };
}

// The steps around a worker that follows the output rule: the output subfolder is there while
// the file is worked on, and stays only when an output went into it; the kept date goes to the
// output the rule names; where that output replaces its source (no prefix, or the Trash's), a
// link is worked on through the file it points at, so that the output replaces that file and the
// link stays a link. With neverLarger, an output larger than its source gives way to the source.
FileWork UnderOutputRule(const BatchControls& controls, const BatchState& state, OutputFolders& folders,
                         Worker worker, bool neverLarger = false) {
  const OutputName output = [&state](const std::string& item) { return OutputPath(state.OutputPrefix, item); };
  const bool replacing = state.OutputPrefix.empty() || state.OutputPrefix == kReplacementPrefix;
  if (neverLarger && !replacing) worker = NotLargerThanSource(std::move(worker), output);
  FileWork work = WithKeptDate(controls, output, std::move(worker));
  work = [&folders, work = std::move(work)](const std::string& item) {
    const OutputFolders::Use folder = folders.For(item);
    return work(item);
  };
  const bool throughTrash = state.OutputPrefix == kReplacementPrefix;
  if (!state.OutputPrefix.empty() && !throughTrash) return work;
  if (throughTrash) work = ReplacingSource(std::move(work), controls.TrashReplacedOriginals, neverLarger);
  return [work = std::move(work)](const std::string& item) { return work(LinkTarget(item)); };
}

GifOptions GifOptionsOf(const BatchControls& controls) {
  return GifOptions{controls.KeepGifAnimation1, controls.AdaptiveGifPalette1};
}

// The warnings of the file being worked on, on this thread.
thread_local std::vector<std::string>* fileWarnings = nullptr;

void WarnAboutFile(const std::string& warning) {
  if (fileWarnings) fileWarnings->push_back(warning);
}

// Hands the warnings the work had about a file to its result.
FileWork CollectingWarnings(FileWork work) {
  return [work = std::move(work)](const std::string& item) {
    std::vector<std::string> warnings;
    fileWarnings = &warnings;
    struct Reset {
      ~Reset() { fileWarnings = nullptr; }
    } reset;
    FileResult result = work(item);
    result.warnings = std::move(warnings);
    return result;
  };
}

OutputChoices OutputChoicesOf(const BatchControls& controls) {
  const MetadataStrip strip = controls.StripMetadata1   ? MetadataStrip::All
                              : controls.StripLocation1 ? MetadataStrip::Location
                                                        : MetadataStrip::None;
  return OutputChoices{strip, controls.MaxBytes1, WarnAboutFile};
}

WorkerSettings SettingsFor(const std::string& sizeText, const BatchControls& controls, const BatchState& state) {
  return WorkerSettings{sizeText,          controls.TrackBar9,     controls.TrackBar10,
                        state.OutputPrefix, GifOptionsOf(controls), OutputChoicesOf(controls)};
}

// The grade of the tab whose format a resize reads a file as.
int GradeOf(const PictureFormat& format, const BatchControls& controls) {
  switch (format.tab) {
    case SizeTab::Gif: return controls.TrackBar1;
    case SizeTab::Jpg: return controls.TrackBar2;
    case SizeTab::Bmp: break;
  }
  return controls.TrackBar3;
}

// "Never enlarge" and a size's trailing ">" in front of a resize's work: a picture its header
// shows to be already within the size is passed over untouched, its date included. A header that
// cannot be read decides nothing; the work then reads the file and reports what is wrong with it.
FileWork PassingOverSmaller(BatchCommand command, const SizeRequest& size, bool noEnlarge, FileWork work) {
  return [command, size, noEnlarge, work = std::move(work)](const std::string& item) {
    if (const PictureFormat* format = ResizedFormat(command, item))
      if (const std::optional<PictureHeader> header = ReadPictureHeader(item, *format))
        if (PassedOver(header->Upright(koda::HonoursPhotoMetadata()), size, noEnlarge))
          return FileResult{FileOutcome::PassedOver, {}, std::nullopt, {}};
    return work(item);
  };
}

// The resize into the output format of the items named: written where the output rule puts the
// converted name, beside the source in overwrite mode (the source is not replaced: its name is
// not the output's), with the kept date.
FileWork Converting(BatchCommand command, const BatchControls& controls, const BatchState& state,
                    OutputFolders& folders, const PictureFormat& target,
                    const std::map<std::string, std::string>& converted, const std::string& sizeText) {
  const OutputName output = [&state, &converted](const std::string& item) {
    const std::string& prefix = state.OutputPrefix == kReplacementPrefix ? std::string() : state.OutputPrefix;
    return OutputPath(prefix, converted.at(item));
  };
  FileWork work = WithKeptDate(controls, output, [&, command, output, sizeText](const std::string& item) {
    const PictureFormat& source = *ResizedFormat(command, item);
    ConvertPicture(source, target, item, output(item), SettingsFor(sizeText, controls, state),
                   GradeOf(source, controls) == 0 ? Grade::Fast : Grade::Quality);
    return FileOutcome::Written;
  });
  return [&folders, work = std::move(work)](const std::string& item) {
    const OutputFolders::Use folder = folders.For(item);
    return work(item);
  };
}

// The sizes of a resize's size box, read before any file is touched: a text the grammar does not
// know is refused, and so are several sizes where every output would take its source's name.
std::vector<SizeRequest> ResizeSizes(const std::string& sizeText, const BatchControls& controls) {
  std::vector<SizeRequest> sizes = ParseSizes(sizeText);
  if (sizes.size() > 1 && controls.Radio1 == 2) throw Exception(Format(appmsg::kSeveralSizesOverwrite, sizeText));
  return sizes;
}

// Where the outputs of one of several sizes go: the output rule's place with the size's name tag
// after the prefix ("mini-640-a.jpg") or as a folder in the subfolder ("resized/640/a.jpg").
struct SizeOutputs {
  BatchState state;
  OutputFolders folders;
};
void PlaceSizeOutputs(const SizeRequest& size, const BatchControls& controls, const OutputRow& row,
                      const BatchState& state, SizeOutputs& outputs) {
  const std::string tag = size.NameTag();
  if (controls.Radio1 == 1) {
    outputs.folders.MakeOnDemand(std::string(row.subfolder) + "/" + tag);
    outputs.state.OutputPrefix = state.OutputPrefix + tag + "/";
  } else {
    outputs.state.OutputPrefix = state.OutputPrefix + tag + "-";
  }
}

// Main and tab resizes: the rule's row differs, and so does how a worker is picked per file.
// Each size writes an output of every file, the sizes one after the other for each file.
void RunResize(BatchCommand command, BatchHost& host, BatchControls& controls, BatchState& state, int jobs) {
  if (command == BatchCommand::MainResize) Button9Click(controls);
  const std::string& sizeText = command == BatchCommand::GifTabResize ? controls.Edit1
                                : command == BatchCommand::BmpTabResize ? controls.Edit3
                                                                        : controls.Edit2;
  // A format there is none of is refused before any file is touched, as a size is.
  const std::vector<SizeRequest> sizes = ResizeSizes(sizeText, controls);
  OutputFormatOf(controls);
  const std::vector<BatchItem> items = ItemsOnce(host);
  const OutputRow row{kResizePrefix, command == BatchCommand::MainResize ? kMainResizeSubfolder : kCommandSubfolder,
                      controls.NeverLarger1};
  OutputFolders folders;
  if (!ApplyOutputRule(controls, row, host, state, folders)) return;
  host.AddFolderToRecent();
  ShowProgress(host, CountSelected(items));

  const std::map<std::string, std::string> converted = ConvertedNames(command, controls, items);
  // The work of one size, whose outputs named follows and folders holds.
  const auto sizeWork = [&](const SizeRequest& size, const BatchState& named, OutputFolders& namedFolders) {
    auto resize = [&controls, &named, command, sizeText = size.Text()](const std::string& item) {
      const PictureFormat* format = ResizedFormat(command, item);
      if (!format) return FileOutcome::PassedOver;
      // The formats with workers of their own and without loss take no ceiling; the others'
      // writers say so themselves.
      if (controls.MaxBytes1 != 0 && !format->lossy && !format->codec)
        WarnAboutFile(Format(appmsg::kCeilingNotApplied, ByteSizeText(controls.MaxBytes1)));
      format->resize(item, SettingsFor(sizeText, controls, named),
                     GradeOf(*format, controls) == 0 ? Grade::Fast : Grade::Quality);
      return FileOutcome::Written;
    };
    FileWork work = UnderOutputRule(controls, named, namedFolders, resize, row.neverLarger);
    if (!converted.empty()) {
      FileWork convert =
          Converting(command, controls, named, namedFolders, *OutputFormatOf(controls), converted, size.Text());
      work = [&converted, keep = std::move(work), convert = std::move(convert)](const std::string& item) {
        return converted.count(item) ? convert(item) : keep(item);
      };
    }
    if (!controls.NoEnlarge1 && !size.onlySmaller) return work;
    return PassingOverSmaller(command, size, controls.NoEnlarge1, std::move(work));
  };

  if (sizes.size() == 1) {
    RunFiles(host, items, jobs, CollectingWarnings(sizeWork(sizes.front(), state, folders)));
    return Finish(host);
  }
  std::vector<std::unique_ptr<SizeOutputs>> places;
  std::vector<FileWork> works;
  for (const SizeRequest& size : sizes) {
    places.push_back(std::make_unique<SizeOutputs>());
    PlaceSizeOutputs(size, controls, row, state, *places.back());
    works.push_back(sizeWork(size, places.back()->state, places.back()->folders));
  }
  RunFiles(host, items, jobs, CollectingWarnings([&folders, &works](const std::string& item) {
    // The sizes' folders lie in the output subfolder, which is there while any of them is.
    const OutputFolders::Use folder = folders.For(item);
    FileResult all{FileOutcome::PassedOver, {}, std::nullopt, {}};
    try {
      for (const FileWork& work : works) {
        FileResult one = work(item);
        if (one.outcome == FileOutcome::PassedOver) continue;
        // Written by any size, the file counts as written; as kept only when every size kept it.
        if (one.outcome == FileOutcome::Written || all.outcome == FileOutcome::PassedOver) all.outcome = one.outcome;
        all.outputs.insert(all.outputs.end(), one.outputs.begin(), one.outputs.end());
      }
    } catch (...) {
      // A file fails as a whole: the outputs its other sizes wrote go too, as nothing reports
      // them (undo could not take them back). None of them is a source: overwrite mode takes one
      // size only.
      for (const std::string& output : all.outputs) std::remove(output.c_str());
      throw;
    }
    return all;
  }));
  Finish(host);
}

void RunConversion(BatchCommand command, BatchHost& host, BatchControls& controls, int jobs) {
  struct Conversion {
    std::function<void(const std::string&)> worker;
    const char* appended;
  };
  const GifOptions gif = GifOptionsOf(controls);
  const Conversion conversion =
      command == BatchCommand::GifToJpg   ? Conversion{GifToJpg, ".jpg"}
      : command == BatchCommand::JpgToGif ? Conversion{[gif](const std::string& item) { JpgToGif(item, gif); }, ".gif"}
      : command == BatchCommand::BmpToJpg ? Conversion{BmpToJpg, ".jpg"}
                                          : Conversion{[gif](const std::string& item) { BmpToGif(item, gif); }, ".gif"};
  host.AddFolderToRecent();
  const std::vector<BatchItem> items = ItemsOnce(host);
  ShowProgress(host, CountSelected(items));
  RunFiles(host, items, jobs,
           WithKeptDate(controls, [appended = conversion.appended](const std::string& item) { return item + appended; },
                        Writing(conversion.worker)));
  Finish(host);
}

void RunRotate(BatchHost& host, BatchControls& controls, BatchState& state, int jobs) {
  host.AddFolderToRecent();
  const std::vector<BatchItem> items = ItemsOnce(host);
  ShowProgress(host, CountSelected(items));
  const char* prefix = controls.Radio2 >= 0 && controls.Radio2 <= 2 ? kTurnPrefixes[controls.Radio2] : "";
  OutputFolders folders;
  if (!ApplyOutputRule(controls, OutputRow{prefix, kCommandSubfolder}, host, state, folders)) return;
  const FileWork work = UnderOutputRule(controls, state, folders, [&](const std::string& item) {
    const PictureFormat* format = FormatOfFile(item);
    if (format && format->codec)
      TurnWithCodec(*format->codec, item, controls.Radio2, controls.TrackBar10, state.OutputPrefix,
                    GifOptionsOf(controls));
    else if (TurnsFile(item))
      RotateImageFile(item, controls.Radio2, controls.TrackBar10, state.OutputPrefix, GifOptionsOf(controls));
    else
      return FileOutcome::PassedOver;
    return FileOutcome::Written;
  });
  // The window lets messages through after every item, selected or not.
  if (jobs > 1) ForEachSelectedInParallel(host, items, jobs, work);
  else ForEachSelected(host, items, true, work);
  Finish(host);
}

void RunJpegQuality(BatchHost& host, BatchControls& controls, BatchState& state, int jobs) {
  host.AddFolderToRecent();
  const std::vector<BatchItem> items = ItemsOnce(host);
  ShowProgress(host, CountSelected(items));
  OutputFolders folders;
  if (!ApplyOutputRule(controls, OutputRow{kJpegQualityPrefix, kCommandSubfolder}, host, state, folders)) return;
  RunFiles(host, items, jobs, UnderOutputRule(controls, state, folders, Writing([&](const std::string& item) {
             ChangeJpegQuality(item, controls.TrackBar7, state.OutputPrefix);
           })));
  Finish(host);
}

void RunGrayscale(BatchHost& host, BatchControls& controls, int jobs) {
  host.AddFolderToRecent();
  const std::vector<BatchItem> items = ItemsOnce(host);
  ShowProgress(host, CountSelected(items));
  // Neither the output rule nor the keep-date switch applies here.
  RunFiles(host, items, jobs,
           Naming([](const std::string& item) { return OutputPath(kGrayscalePrefix, item); },
                  Writing([&](const std::string& item) { MakeGrayscaleJpeg(item, controls.TrackBar10); })));
  Finish(host);
}

}  // namespace

void RunBatch(BatchCommand command, BatchHost& host, BatchControls& controls, BatchState& state, int jobs) {
  // The hidden name outputs are written under on their way through the Trash is this command's
  // alone: the prefix kept for the next command is the overwrite mode's own.
  struct KeptPrefix {
    BatchState& state;
    ~KeptPrefix() {
      if (state.OutputPrefix == kReplacementPrefix) state.OutputPrefix.clear();
    }
  } kept{state};
  switch (command) {
    case BatchCommand::MainResize:
    case BatchCommand::GifTabResize:
    case BatchCommand::JpgTabResize:
    case BatchCommand::BmpTabResize: RunResize(command, host, controls, state, jobs); break;
    case BatchCommand::GifToJpg:
    case BatchCommand::JpgToGif:
    case BatchCommand::BmpToJpg:
    case BatchCommand::BmpToGif: RunConversion(command, host, controls, jobs); break;
    case BatchCommand::Rotate: RunRotate(host, controls, state, jobs); break;
    case BatchCommand::JpegQuality: RunJpegQuality(host, controls, state, jobs); break;
    case BatchCommand::Grayscale: RunGrayscale(host, controls, jobs); break;
  }
}

}  // namespace velto
