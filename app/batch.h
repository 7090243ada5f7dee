#pragma once
// The batch commands, one driver for the desktop program and the command-line tool. Each runs
// its steps in the order the window's handlers define, talking to its host only through
// BatchHost; failures are not caught here (the host decides, per file, whether to go on).

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/trash/Trash.h"

namespace velto {

// The values the commands read from the main window's controls, with the window's initial
// values. The desktop program fills them from its controls, the command-line tool from its
// options.
struct BatchControls {
  std::string Edit5 = "640";  // visible size box
  int TrackBar4 = 1;          // visible grade: 0 fast, 1 quality
  std::string Edit1 = "200";  // GIF tab size
  std::string Edit2 = "200";  // JPG tab size
  std::string Edit3 = "200";  // BMP tab size
  int TrackBar1 = 1;          // GIF tab grade
  int TrackBar2 = 1;          // JPG tab grade
  int TrackBar3 = 1;          // BMP tab grade
  int TrackBar9 = 5;          // FilterTable entry of the JPEG quality grade
  int Radio1 = 1;             // output mode: 0 prefix, 1 subfolder, 2 overwrite
  int TrackBar10 = 89;        // quality of every JPEG a batch writes
  bool CheckBox1 = false;     // keep the file date
  int Radio2 = 0;             // turn: 0 right, 1 left, 2 upside down
  int TrackBar7 = 85;         // quality of the JPEG quality command
  // The options menu's GIF items, added to the window's own controls: GIF outputs keep their
  // source's animation; they get palettes of their own colours.
  bool KeepGifAnimation1 = false;
  bool AdaptiveGifPalette1 = false;
  // The options menu's "never enlarge": the resize commands pass over a picture whose longer
  // side is already at most the target size (app/ResizePlan.h).
  bool NoEnlarge1 = false;
  // Output mode 2 sends each original to the desktop Trash before its output takes the name, so
  // that it can be restored (velto-resize --trash; the window always does).
  bool TrashReplacedOriginals = false;
  // Output format, file-size ceiling, metadata and never larger (the options menu's items; the
  // command line's --format, --max-bytes, --strip-location, --strip and --never-larger), read by
  // the resize commands.
  std::string OutputFormat1;     // as FormatForOption names a format; empty or "keep": each its own
  uint64_t MaxBytes1 = 0;        // ceiling in bytes of outputs coded with loss; 0 for none
  bool StripLocation1 = false;   // outputs leave out where a photo was taken
  bool StripMetadata1 = false;   // outputs leave out EXIF, XMP and comments; the colour profile stays
  bool NeverLarger1 = false;     // an output in its source's format that is larger is the source's bytes
};

// Module values of the main window that outlive one command.
struct BatchState {
  std::string OutputPrefix;  // kept between commands; each command that follows the output rule sets it
};

struct BatchItem {
  std::string name;  // the file: an absolute path from the window, as given from the command line
  bool selected = false;
};

// What became of a file that did not fail.
enum class FileOutcome {
  Written,     // its output was written
  PassedOver,  // the command does not take a file of its kind (by its extension), or "never
               // enlarge" left it as it is
  KeptSource,  // "never larger": its output would have been larger than it, so the output is its
               // own bytes (in overwrite mode: it stays as it was)
};

class BatchHost {
 public:
  virtual ~BatchHost() = default;
  // The file list's items in list order; a command takes this copy once, when it starts.
  virtual std::vector<BatchItem> Items() = 0;
  virtual void ProcessMessages() = 0;
  // "All the original files will be overwritten!! Are you sure you want to do this?": true for OK.
  virtual bool ConfirmOverwrite() = 0;
  virtual void AddFolderToRecent() = 0;
  virtual void Osvezi() = 0;
  virtual void SetProgressVisible(bool visible) = 0;
  virtual void SetProgressMax(int maximum) = 0;
  virtual void SetProgressPosition(int position) = 0;
  // A selected file went through the command without failing. Called on the driver's thread,
  // just before the progress advances.
  virtual void FileDone(const std::string& /*item*/, FileOutcome /*outcome*/) {}
  // The file a selected item's command wrote, and, where it replaced its source, where the source
  // now lies in the Trash. Called on the driver's thread, just before FileDone.
  virtual void OutputWritten(const std::string& /*output*/, const std::optional<TrashedFile>& /*original*/) {}
  // Asked before each selected file: true ends the batch there, every finished file kept.
  virtual bool StopRequested() { return false; }
  // A selected file was written, but not quite as asked (a file-size ceiling it cannot meet).
  // Called on the driver's thread, before FileDone.
  virtual void Warning(const std::string& /*item*/, const std::string& /*message*/) {}
  // A file failed. True goes on with the next file; false (the window's way) ends the batch
  // and the exception reaches the command's caller.
  virtual bool ContinueAfterFailure(const std::string& item, const std::exception& failure);
};

// The subfolders the output rule writes into (output mode 1): the main resize's, and every other
// command's.
inline constexpr const char* kMainResizeSubfolder = "resized";
inline constexpr const char* kCommandSubfolder = "resizer";

// The prefixes the output rule puts before a source's name (output mode 0): the resizes', the
// turns' (by Radio2: right, left, upside down) and the JPEG quality command's.
inline constexpr const char* kResizePrefix = "mini-";
inline constexpr const char* kTurnPrefixes[] = {"right-", "left-", "180-"};
inline constexpr const char* kJpegQualityPrefix = "q-";
// Where an output that replaces its source by way of the Trash is written first, beside it and
// hidden; it takes the source's name only once the source is in the Trash.
inline constexpr const char* kReplacementPrefix = ".velto-tmp-replacement-";

// The names of one folder's listing without those that are a prefix above, or the grey-scale
// copies' (kGrayscalePrefix), + another name of the listing, or kResizePrefix + a size's name tag
// (app/SizeRequest.h) + "-" + another name: a run over the folder never takes an earlier run's
// outputs, while a file of the user's that only happens to start like one, with no source beside
// it, is still taken. An output in another format counts too: the prefix + another picture's name
// with its extension changed to a picture extension ("mini-a.jpg" beside "a.png"), or with one
// added ("mini-a.png.jpg").
std::vector<std::string> LeavingOutPrefixOutputs(const std::vector<std::string>& names);

// Unselects each selected item that names a file an earlier selected item names (the same device
// and inode, links followed): a batch works on each file once, in the order it was first named.
// An item that cannot be looked up stays selected; its worker reports it.
void SelectEachFileOnce(std::vector<BatchItem>& items);

enum class BatchCommand {
  MainResize,    // Button14Click
  GifTabResize,  // Button1Click
  JpgTabResize,  // Button2Click
  BmpTabResize,  // Button3Click
  GifToJpg,      // Button4Click
  JpgToGif,      // Button5Click
  BmpToJpg,      // Button6Click
  BmpToGif,      // Button7Click
  Rotate,        // Button8Click
  JpegQuality,   // Button10Click
  Grayscale,     // Button13Click
};

// Copies the visible size and grade into the three tabs' controls.
void Button9Click(BatchControls& controls);

// The name of item's output in the output format option's format, before the output rule: item
// itself when it is in that format already (or no format is chosen), else its name with the
// format's extension in place of its own. Where two of the batch's selected files would get one
// name, each converted one is named after its whole source name instead: a.png and a.gif give
// a.png.jpg and a.gif.jpg. Only selected items that command resizes get an entry.
std::map<std::string, std::string> ConvertedNames(BatchCommand command, const BatchControls& controls,
                                                  const std::vector<BatchItem>& items);

// Runs one command over the host's selected items. jobs > 1 works on that many files at a
// time (the command-line tool's --jobs); after a failure no new file starts.
void RunBatch(BatchCommand command, BatchHost& host, BatchControls& controls, BatchState& state, int jobs = 1);

}  // namespace velto
