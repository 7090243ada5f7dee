/*
 * Turns the words of a command line into an Options value: an optional command as the first word,
 * then options and file or folder names in any order, with "--" ending the options. Each option
 * writes a field of the BatchControls the window's batch also uses, or a field of Options itself.
 * Values are checked as they are read, so a bad number, choice, format or size throws UsageError
 * before any file is touched. Once every word is read, the size text is copied into the size
 * fields and the checks that join several options are made.
 */
#include "cli/Options.h"

#include <map>
#include <vector>

#include "app/SizeRequest.h"
#include "app/messages.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"

#include "app/formats/PictureFormats.h"
#include "app/messages.h"
#include "app/workers/OutputWriting.h"
#include "platform/core/StringUtils.h"

namespace velto::cli {

// The help text; the option names, choices and defaults it lists must be kept in step with
// ParseOptions and kCommands below.
const char* const kUsage =
    "Usage: velto-resize [COMMAND] [OPTIONS] FILE|FOLDER...\n"
    "Resizes and turns JPEG, GIF, BMP, PNG, WebP, HEIF, AVIF, JPEG XL and TIFF files, and converts and\n"
    "re-encodes JPEG, GIF and BMP files, as the Velto Image Resizer window does. Each FILE is handled\n"
    "in its own folder, in the order given, and once however often it is named. A FOLDER stands for\n"
    "the pictures the window lists in it: its .jpg, .gif, .bmp, .png, .webp, .heic, .heif, .avif,\n"
    ".jxl, .tif and .tiff files in any case, hidden ones left out, in the list's order, without an\n"
    "earlier run's outputs beside their sources (mini-, right-, left-, 180-, q- or bw- and the name\n"
    "of a picture of the folder, or that name with its extension changed or one added, or mini-, a\n"
    "size's tag and - and that name).\n"
    "\n"
    "Commands:\n"
    "  resize         resize the pictures by extension, each written in its own format; other\n"
    "                 files are passed over (default)\n"
    "  resize-jpg     resize every FILE as JPEG\n"
    "  resize-gif     resize every FILE as GIF\n"
    "  resize-bmp     resize every FILE as BMP\n"
    "  gif2jpg, jpg2gif, bmp2jpg, bmp2gif\n"
    "                 convert; the output is FILE with .jpg or .gif appended\n"
    "  rotate         turn by a quarter or half turn\n"
    "  jpeg-quality   re-encode JPEG files at another quality\n"
    "  grayscale      write a grey-scale copy bw-NAME of each JPEG file\n"
    "\n"
    "Options:\n"
    "  -s, --size SIZE         the size of resized pictures, see Sizes below (default: the stored\n"
    "                          size, else 640)\n"
    "  -g, --grade fast|quality\n"
    "                          resize grade (default quality)\n"
    "  -m, --mode prefix|subfolder|overwrite\n"
    "                          where outputs go (default subfolder)\n"
    "      --trash             with --mode overwrite: each original goes to the desktop Trash, from\n"
    "                          where a file manager can restore it, before its output takes its name\n"
    "  -q, --jpeg-quality Q    quality of written JPEG files and of lossy WebP, HEIF, AVIF and\n"
    "                          JPEG XL files, 0-100 (default 89)\n"
    "  -d, --keep-date         give each output its source's modification time\n"
    "  -r, --recursive         a FOLDER also stands for the pictures of its subfolders, except\n"
    "                          hidden ones, the output subfolders resized and resizer, and links\n"
    "  -n, --no-enlarge        the resize commands pass over a picture already within the size,\n"
    "                          as a trailing > does: no output is written for it\n"
    "  -t, --turn right|left|180\n"
    "                          direction for rotate (default right)\n"
    "  -l, --level Q           quality for jpeg-quality, 0-100 (default 85)\n"
    "  -y, --yes               answer OK to the overwrite question; without a terminal to ask\n"
    "                          on, overwrite mode does nothing unless it is given (exit status 1)\n"
    "  -k, --keep-going        report a failing file and go on (exit status 1 at the end)\n"
    "  -j, --jobs N            files processed at the same time (default 1); after a failure no\n"
    "                          new file starts\n"
    "  -x, --exact             ignore EXIF orientation and write JPEG files and the formats beyond\n"
    "                          JPEG, GIF and BMP without the source's EXIF, colour profile, XMP\n"
    "                          and comments\n"
    "  -a, --keep-animation    GIF and WebP files resized or turned keep every frame with its\n"
    "                          delay (and disposal or blending), the loop count and transparency\n"
    "                          (default: the first frame only)\n"
    "  -p, --gif-palette cube|adaptive\n"
    "                          colours of written GIF files: the fixed 216-colour cube (default), or\n"
    "                          256 colours chosen for each frame, with Floyd-Steinberg dithering\n"
    "  -f, --format keep|jpeg|png|webp|gif|bmp|heic|avif|jxl|tiff\n"
    "                          the resizes write every output in this format, named with its\n"
    "                          extension (a.png gives a.jpg; where two files would give one name,\n"
    "                          each is named after its whole source name: a.png.jpg, a.gif.jpg);\n"
    "                          alpha goes over white in JPEG, BMP and GIF; with -a a GIF or WebP\n"
    "                          animation stays one in the other format, any other becomes its\n"
    "                          first frame (default keep: each file in its own format)\n"
    "      --max-bytes SIZE    JPEG, WebP, HEIF, AVIF and JPEG XL outputs of the resizes take the\n"
    "                          highest quality up to -q whose file has at most SIZE bytes (K and M\n"
    "                          suffixes: 200K, 1.5M); a file that does not fit even at the lowest\n"
    "                          quality is written at it with a warning; lossless formats ignore it\n"
    "                          with a warning\n"
    "      --strip-location    the resizes' outputs leave out where a photo was taken (the GPS data\n"
    "                          of EXIF and XMP); the rest of the metadata stays\n"
    "      --strip             the resizes' outputs leave out EXIF, XMP and comments; the colour\n"
    "                          profile stays\n"
    "      --never-larger      a resize's output in its source's format that would be larger than\n"
    "                          its source is written as a copy of the source instead; in overwrite\n"
    "                          mode the source stays as it was\n"
    "  -h, --help              show this help\n"
    "  -V, --version           show the version\n"
    "\n"
    // Sizes
    "Sizes (case does not matter, x and the multiplication sign U+00D7 alike, spaces ignored):\n"
    "  640            the longer side becomes 640\n"
    "  1920x1080      fit inside the box, keeping the proportions\n"
    "  800x, x600     the width, or the height, becomes 800, or 600\n"
    "  50%            both sides scaled by the percentage\n"
    "  300^           the shorter side becomes 300\n"
    "  1200x1200^     fill the box and crop the middle to exactly 1200 x 1200\n"
    "  300x100!       exactly 300 x 100, the proportions not kept\n"
    "  SIZE>          only make smaller: a picture already within the size is passed over\n"
    "  1920,1280,640  several sizes: each writes its own output of every file, named by the size's\n"
    "                 tag: mini-1920-NAME in prefix mode, resized/1920/NAME in subfolder mode\n"
    "                 (resizer/1920/NAME for resize-jpg, resize-gif and resize-bmp). Tags spell\n"
    "                 the marks as words: 50pct, 300short, 1200x1200fill, 300x100exact, 640max\n"
    "                 for 640>. Overwrite mode takes one size only.\n"
    "A text that is no size is refused before any file is touched (exit status 2).\n"
    "\n"
    "Exit status: 0 when all went well, 1 when a file failed, overwrite mode had no answer, or a\n"
    "name was neither a file nor a folder with pictures (the other names are still handled), 2 on\n"
    "bad usage.\n";

namespace {

// The command words, looked up only for the first word of the command line; any other word, even
// one of these, is a file name.
const std::map<std::string, BatchCommand> kCommands = {
    {"resize", BatchCommand::MainResize},     {"resize-jpg", BatchCommand::JpgTabResize},
    {"resize-gif", BatchCommand::GifTabResize}, {"resize-bmp", BatchCommand::BmpTabResize},
    {"gif2jpg", BatchCommand::GifToJpg},      {"jpg2gif", BatchCommand::JpgToGif},
    {"bmp2jpg", BatchCommand::BmpToJpg},      {"bmp2gif", BatchCommand::BmpToGif},
    {"rotate", BatchCommand::Rotate},         {"jpeg-quality", BatchCommand::JpegQuality},
    {"grayscale", BatchCommand::Grayscale},
};

// A whole decimal number within [low, high].
int Number(const std::string& option, const std::string& text, int low, int high) {
  // used stays 0 unless stol parsed something, so a text stol refuses and a text it never reached
  // are refused alike.
  size_t used = 0;
  long value = 0;
  try {
    // stol skips leading spaces and stops at the first character that is not a digit: for "89abc"
    // it gives 89 with used 2.
    value = std::stol(text, &used);
  } catch (const std::exception&) {
    // Both invalid_argument ("abc") and out_of_range (a number too long for a long) land here.
    used = 0;
  }
  // Trailing characters are refused as well as a value out of range: "-q 89abc" fails because 2
  // differs from 5, and "-q 101" fails on high, with the message "-q wants a whole number from 0
  // to 100, not '101'".
  if (used == 0 || used != text.size() || value < low || value > high)
    throw UsageError{option + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                     ", not '" + text + "'"};
  return static_cast<int>(value);
}

// The sizes of a size text; a text the grammar does not know is bad usage, with the message that
// shows the forms.
std::vector<SizeRequest> SizesOf(const std::string& text) {
  // The parse also serves as the check: its result is dropped where only validity matters.
  try {
    return ParseSizes(text);
  } catch (const EConvertError& refused) {
    throw UsageError{refused.Message()};
  }
}

// Returns the position of text among names, so the order of names is the meaning of the number:
// {"fast", "quality"} gives 0 or 1.
int Choice(const std::string& option, const std::string& text, std::initializer_list<const char*> names) {
  int index = 0;
  std::string list;
  for (const char* name : names) {
    if (text == name) return index;
    // Builds the list for the message while searching, so "--grade slow" reports "--grade wants
    // one of fast, quality, not 'slow'".
    list += (index++ ? ", " : "") + std::string(name);
  }
  throw UsageError{option + " wants one of " + list + ", not '" + text + "'"};
}

}  // namespace

// storedSize is the size text used when no -s is given; an empty one falls back to "640".
Options ParseOptions(const std::vector<std::string>& args, const std::string& storedSize) {
  Options options;
  std::string size = storedSize.empty() ? "640" : storedSize;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty word and a lone "-" are names, not options, as is every word after "--".
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      // Only the very first word may be a command, and not after "--": "rotate a.jpg" rotates,
      // while "a.jpg rotate" and "-- rotate" name two files.
      if (i == 0 && !optionsEnded && kCommands.count(arg)) options.command = kCommands.at(arg);
      else options.files.push_back(arg);
      continue;
    }
    // The "--" word itself is consumed and is neither an option nor a name.
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // "--name=value" and "-xVALUE" carry their value inline.
    std::string name = arg, inlineValue;
    bool hasInline = false;
    // A long option carries a value only after "="; "--size" alone takes the next word, and
    // "--size=800" takes "800".
    if (arg.rfind("--", 0) == 0) {
      if (auto eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        inlineValue = arg.substr(eq + 1);
        hasInline = true;
      }
    } else if (arg.size() > 2) {
      // A short option longer than two characters keeps the rest as its value: "-q85" is "-q" with
      // "85". Joined flags such as "-yk" thus become "-y" with "k", which flag() refuses.
      name = arg.substr(0, 2);
      inlineValue = arg.substr(2);
      hasInline = true;
    }
    // Takes the inline value if any, else consumes the next word by moving i past it, so that word
    // is not read again as a name or option.
    auto value = [&]() -> std::string {
      if (hasInline) return inlineValue;
      if (i + 1 >= args.size()) throw UsageError{name + " needs a value"};
      return args[++i];
    };
    auto flag = [&](bool& target) {
      // A flag given a value, as "--yes=1" or "-yk", is reported as an unknown option with the
      // whole word.
      if (hasInline) throw UsageError{"unknown option '" + arg + "'"};
      target = true;
    };
    BatchControls& c = options.controls;
    if (name == "-s" || name == "--size") {
      size = value();
      // The size is checked as soon as it is given; a later -s replaces it, and only the last one
      // ends up in the controls.
      SizesOf(size);
    } else if (name == "-g" || name == "--grade") {
      // One grade drives all four resize trackbars: fast gives 0, quality 1.
      c.TrackBar4 = c.TrackBar1 = c.TrackBar2 = c.TrackBar3 = Choice(name, value(), {"fast", "quality"});
    } else if (name == "-m" || name == "--mode") {
      // prefix gives 0, subfolder 1 and overwrite 2; the checks after the loop test for 2.
      c.Radio1 = Choice(name, value(), {"prefix", "subfolder", "overwrite"});
    } else if (name == "--trash") {
      flag(c.TrashReplacedOriginals);
    } else if (name == "-q" || name == "--jpeg-quality") {
      c.TrackBar10 = Number(name, value(), 0, 100);
    } else if (name == "-d" || name == "--keep-date") {
      flag(c.CheckBox1);
    } else if (name == "-r" || name == "--recursive") {
      flag(options.recursive);
    } else if (name == "-n" || name == "--no-enlarge") {
      flag(c.NoEnlarge1);
    } else if (name == "-t" || name == "--turn") {
      c.Radio2 = Choice(name, value(), {"right", "left", "180"});
    } else if (name == "-l" || name == "--level") {
      c.TrackBar7 = Number(name, value(), 0, 100);
    } else if (name == "-y" || name == "--yes") {
      flag(options.yes);
    } else if (name == "-k" || name == "--keep-going") {
      flag(options.keepGoing);
    } else if (name == "-j" || name == "--jobs") {
      options.jobs = Number(name, value(), 1, 256);
    } else if (name == "-x" || name == "--exact") {
      flag(options.exact);
    } else if (name == "-a" || name == "--keep-animation") {
      flag(c.KeepGifAnimation1);
    } else if (name == "-p" || name == "--gif-palette") {
      // Only "adaptive" (index 1) sets the adaptive palette; "cube" leaves it false.
      c.AdaptiveGifPalette1 = Choice(name, value(), {"cube", "adaptive"}) == 1;
    } else if (name == "-f" || name == "--format") {
      const std::string format = value();
      // "keep" is accepted besides every name FormatForOption knows, and the text is stored as
      // given.
      if (format != "keep" && !FormatForOption(format)) throw UsageError{Format(appmsg::kNoSuchOutputFormat, format)};
      c.OutputFormat1 = format;
    } else if (name == "--max-bytes") {
      // This size is local to the branch and leaves the resize size text untouched; ParseByteSize
      // returns no value for text it refuses.
      const std::string size = value();
      const std::optional<uint64_t> bytes = ParseByteSize(size);
      if (!bytes) throw UsageError{Format(appmsg::kBadByteSize, size)};
      c.MaxBytes1 = *bytes;
    } else if (name == "--strip-location") {
      flag(c.StripLocation1);
    } else if (name == "--strip") {
      flag(c.StripMetadata1);
    } else if (name == "--never-larger") {
      flag(c.NeverLarger1);
    } else if (name == "-h" || name == "--help") {
      flag(options.help);
    } else if (name == "-V" || name == "--version") {
      flag(options.version);
    } else {
      throw UsageError{"unknown option '" + arg + "'"};
    }
  }
  // Every resize tab's size field receives the same text, whether given, stored or the "640"
  // default.
  options.controls.Edit5 = options.controls.Edit1 = options.controls.Edit2 = options.controls.Edit3 = size;
  // Help and version need no names; any other run without a name is bad usage.
  if (!options.help && !options.version && options.files.empty()) throw UsageError{"no FILE given"};
  // Checked after the loop, so "--trash" may come before or after "--mode overwrite".
  if (options.controls.TrashReplacedOriginals && options.controls.Radio1 != 2)
    throw UsageError{"--trash goes with --mode overwrite"};
  // Every size's output would take the original's one name.
  if (options.controls.Radio1 == 2 && SizesOf(size).size() > 1)
    throw UsageError{Format(appmsg::kSeveralSizesOverwrite, size)};
  // Options not given keep the defaults of Options and BatchControls.
  return options;
}

}  // namespace velto::cli
