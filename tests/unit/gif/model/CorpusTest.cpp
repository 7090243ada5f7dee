// The conformance corpora: every file loads (or fails as the damaged-data rules say), its frames
// decode to what giflib decodes, frame 0 paints like the reference renderings, and what we write
// reads back the same, in this codec, in giflib and in ImageMagick.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include "GIFTestSupport.h"
#include "GiflibReader.h"
#include "gif/GIFControlExtension.h"
#include "gif/GIFImage.h"
#include "gif/coding/GIFErrors.h"
#include "support/TempDir.h"
#include "support/Tools.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;

// Root of the GIF corpora, built from the VELTO_CORPORA_DIR macro.
const fs::path kGifCorpus = fs::path(VELTO_CORPORA_DIR) / "gif";

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  // Recurses through every subfolder, keeping regular files with a .gif extension.
  for (const auto& entry : fs::recursive_directory_iterator(kGifCorpus))
    if (entry.is_regular_file() && entry.path().extension() == ".gif") files.push_back(entry.path());
  // Directory iteration order is unspecified, so the list is sorted to make runs and failure
  // traces repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

// The path relative to the corpus root, such as "pygif-test-suite/no-data.gif", is the key used by
// the tables below and the label in traces.
std::string Name(const fs::path& file) { return file.lexically_relative(kGifCorpus).string(); }

// Frames that carry an image; frames of extensions only have no counterpart in giflib.
std::vector<const TGIFSubImage*> ImageFrames(const TGIFImage& image) {
  std::vector<const TGIFSubImage*> frames;
  for (int i = 0; i < image.Frames().ItemCount(); ++i)
    if (!image.Frames().ItemAt(i)->IsEmpty()) frames.push_back(image.Frames().ItemAt(i));
  return frames;
}

std::vector<GiflibColor> Colors(const TGIFColorMap& map) {
  std::vector<GiflibColor> colors;
  // Converts a table to giflib's colour type, so whole tables compare with one EXPECT_EQ.
  for (int i = 0; i < map.EntryCount(); ++i) colors.push_back({map.Entry(i).Red, map.Entry(i).Green, map.Entry(i).Blue});
  return colors;
}

struct LoadResult {
  // The image is allocated up front, so a failed load still leaves an object whose frames can be
  // counted; error stays empty on success.
  std::unique_ptr<TGIFImage> image = std::make_unique<TGIFImage>();
  std::string error;
};

LoadResult LoadFile(const fs::path& file) {
  LoadResult result;
  try {
    // Any Exception is caught and only its message is kept, so tests compare failures by exact
    // text.
    result.image->LoadFromFile(file.string());
  } catch (const Exception& e) {
    result.error = e.Message();
  }
  return result;
}

// The files giflib refuses, and what this codec makes of them instead.
struct DamagedFile {
  const char* error;  // empty: loads
  // The number of non-empty frames expected after the load.
  size_t imageFrames;
  bool allFill;  // every pixel of every frame keeps the fill value
  const char* why;
};

// Each entry's error is the exact message expected from this codec, or empty when the file loads.
const std::map<std::string, DamagedFile> kDamagedFiles = {
    {"pygif-test-suite/image-zero-height.gif",
     {gifmsg::kPrematureEnd, 0, false, "its descriptor announces a local colour table the file does not hold"}},
    {"pygif-test-suite/image-zero-size.gif",
     {gifmsg::kPrematureEnd, 0, false, "its descriptor announces a local colour table the file does not hold"}},
    {"pygif-test-suite/image-zero-width.gif",
     {"", 1, true, "width 0 takes the screen size; the trailer is read as a code size above 11, which ends the data"}},
    {"pygif-test-suite/overflow-codes.gif", {"", 1, true, "a minimum code size of 12 ends the frame's data"}},
    {"pygif-test-suite/overflow-codes-max.gif", {"", 1, true, "a minimum code size of 255 ends the frame's data"}},
    {"pygif-test-suite/invalid-code.gif",
     {"", 1, false, "a code beyond the next free entry decodes as the entry being defined"}},
    {"pygif-test-suite/max-codes.gif",
     {"", 1, false, "codes go on at 12 bits after the table is full; the rendering test checks the pixels"}},
    {"pygif-test-suite/no-data.gif", {"", 0, false, "a screen without any image"}},
    {"pygif-test-suite/max-size.gif",
     {"内存不足，无法分配 12884508675 字节", 0, false,
      "a 65535 x 65535 screen without any image: far more than its file can paint, refused as it is read"}},
    {"pygif-test-suite/zero-width.gif", {"", 0, false, "a screen of width 0 without any image"}},
    {"pygif-test-suite/zero-height.gif", {"", 0, false, "a screen of height 0 without any image"}},
    {"pygif-test-suite/zero-size.gif", {"", 0, false, "a screen of 0 x 0 without any image"}},
};

// giflib reads this one, but an unknown extension label is an error here.
const std::map<std::string, const char*> kRefusedFiles = {
    {"pygif-test-suite/unknown-extension.gif", gifmsg::kUnknownExtensionType},
};

TEST(GIFCorpus, EveryFileLoadsAndDecodesAsGiflibDoes) {
  int compared = 0;
  for (const fs::path& file : CorpusFiles()) {
    const std::string name = Name(file);
    SCOPED_TRACE(name);
    LoadResult ours = LoadFile(file);
    // giflib's reading of the same file is the reference for screen size, tables, placement and
    // indices.
    const GiflibResult reference = ReadWithGiflib(file.string());
    const auto frames = ImageFrames(*ours.image);

    if (auto refused = kRefusedFiles.find(name); refused != kRefusedFiles.end()) {
      // A refused file must still be readable by giflib, or the entry no longer describes a
      // difference.
      EXPECT_TRUE(reference.ok);
      EXPECT_EQ(ours.error, refused->second);
      continue;
    }
    if (auto damaged = kDamagedFiles.find(name); damaged != kDamagedFiles.end()) {
      SCOPED_TRACE(damaged->second.why);
      EXPECT_FALSE(reference.ok) << "giflib reads it now: compare with giflib instead";
      EXPECT_EQ(ours.error, damaged->second.error);
      EXPECT_EQ(frames.size(), damaged->second.imageFrames);
      if (damaged->second.allFill) {
        // The fill value is 0, so every byte of each frame's pixel buffer must be 0.
        for (const TGIFSubImage* frame : frames) EXPECT_EQ(FramePixels(*frame), Bytes(frame->PixelBufferSize(), 0));
      }
      continue;
    }

    ASSERT_TRUE(reference.ok) << reference.error;
    // Files outside both tables must load both here and in giflib without error.
    ASSERT_EQ(ours.error, "");
    EXPECT_EQ(ours.image->Width(), reference.screenWidth);
    EXPECT_EQ(ours.image->Height(), reference.screenHeight);
    EXPECT_EQ(Colors(ours.image->GlobalColors()), reference.globalColors);
    ASSERT_EQ(frames.size(), reference.frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "frame " << i);
      const TGIFSubImage& frame = *frames[i];
      const GiflibFrame& theirs = reference.frames[i];
      // giflib gives left, top, width and height, while the rectangle compared is left, top,
      // right, bottom.
      EXPECT_EQ(frame.PlacementRect(), Rect(theirs.left, theirs.top, theirs.left + theirs.width, theirs.top + theirs.height));
      EXPECT_EQ(frame.IsInterlaced(), theirs.interlaced);
      EXPECT_EQ(Colors(frame.LocalColors()), theirs.localColors);
      EXPECT_TRUE(FramePixels(frame) == theirs.indices) << "indices differ";
      ++compared;
    }
  }
  // Fails when 100 or fewer frames were compared, so an empty or missing corpus cannot pass
  // unnoticed.
  EXPECT_GT(compared, 100) << "frames compared with giflib";
}

// ---- Reference renderings

struct Rgba {
  int width = 0, height = 0;
  Bytes pixels;  // 4 bytes per pixel
};

std::optional<Rgba> ReadRgba(const fs::path& file, int width, int height) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  Rgba rgba{width, height, Bytes((std::istreambuf_iterator<char>(in)), {})};
  // Returns nothing when the file is missing or its size is not exactly width * height * 4 bytes,
  // for example 400 for a 10 x 10 screen.
  if (rgba.pixels.size() != size_t(width) * height * 4) return std::nullopt;
  return rgba;
}

// A PNG turned into raw RGBA by ImageMagick.
std::optional<Rgba> ReadPng(const fs::path& file, int width, int height) {
  // ImageMagick's convert writes 8-bit RGBA to standard output with its errors discarded; a
  // non-zero status or a size other than width * height * 4 yields nothing.
  const testing::ToolResult convert =
      testing::RunTool("convert " + testing::ShellQuoted(file.string()) + " -depth 8 rgba:- 2>/dev/null");
  Rgba rgba{width, height, Bytes(convert.output.begin(), convert.output.end())};
  if (convert.status != 0 || rgba.pixels.size() != size_t(width) * height * 4) return std::nullopt;
  return rgba;
}

// Reads a line-based config. A line starting with [ sets the current section, and inside the
// wanted section a line starting with "key = " returns the rest, so "frames = a, b" under [config]
// gives "a, b". A missing file, section or key gives an empty string.
std::string ConfValue(const fs::path& conf, const std::string& section, const std::string& key) {
  std::ifstream in(conf);
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.starts_with("[")) current = line;
    if (current == "[" + section + "]" && line.starts_with(key + " = ")) return line.substr(key.size() + 3);
  }
  return "";
}

// The rendering after the first display frame, and whether that display frame is the first image
// alone (pygif folds images without a delay between them into one display frame).
struct Reference {
  Rgba rgba;
  bool firstImageAlone;
};

std::optional<Reference> ReferenceFor(const fs::path& file, const TGIFImage& image, size_t imageFrames) {
  // References are read at the image's screen size, so a rendering of any other size is rejected.
  const int width = image.Width(), height = image.Height();
  // Files in the pygif-test-suite folder describe their rendering in a .conf beside them: the
  // display-frame list, and the raw RGBA file for display frame 0.
  if (file.parent_path().filename() == "pygif-test-suite") {
    const fs::path conf = fs::path(file).replace_extension(".conf");
    const std::string framesList = ConfValue(conf, "config", "frames");
    if (framesList.empty()) return std::nullopt;
    // Display frames are counted as commas plus one, so "a, b, c" gives 3. When that equals the
    // image-frame count, each display frame is a single image.
    const size_t displayFrames = std::count(framesList.begin(), framesList.end(), ',') + 1;
    auto rgba = ReadRgba(file.parent_path() / ConfValue(conf, "frame0", "pixels"), width, height);
    if (!rgba) return std::nullopt;
    return Reference{*rgba, displayFrames == imageFrames};
  }
  // Other corpora keep PNG renderings in a frames folder beside the file, named stem-0.png or
  // stem.png and tried in that order; these count as showing the first image alone.
  const fs::path frames = file.parent_path() / "frames";
  const std::string stem = file.stem().string();
  for (const fs::path& png : {frames / (stem + "-0.png"), frames / (stem + ".png")})
    if (fs::exists(png))
      if (auto rgba = ReadPng(png, width, height)) return Reference{*rgba, true};
  return std::nullopt;
}

// Files whose first frame is defined here to differ from the corpus's rendering.
const std::map<std::string, const char*> kRenderingDiffers = {
    {"pygif-test-suite/image-zero-width.gif",
     "a frame of width 0 takes the screen size here, where the corpus draws no image at all"},
};

// Frame 0 painted with its colour table onto a transparent canvas: its transparent pixels stay
// transparent, indices beyond the table are opaque black (the corpus's convention).
TEST(GIFCorpus, FirstFrameMatchesTheReferenceRenderings) {
  int checkedFiles = 0;
  for (const fs::path& file : CorpusFiles()) {
    SCOPED_TRACE(Name(file));
    // Files without a usable comparison are skipped: declared differences, load failures, no image
    // frames, or no reference.
    if (kRenderingDiffers.contains(Name(file))) continue;
    LoadResult ours = LoadFile(file);
    if (!ours.error.empty()) continue;
    const auto frames = ImageFrames(*ours.image);
    if (frames.empty()) continue;
    const auto reference = ReferenceFor(file, *ours.image, frames.size());
    if (!reference) continue;
    ++checkedFiles;

    auto& first = const_cast<TGIFSubImage&>(*frames[0]);
    const TGIFColorMap& colors = first.ActiveColors();
    // -1 never equals a pixel index, which runs from 0 to 255, so without transparency no pixel is
    // painted transparent.
    const int transparent = first.HasTransparency() && first.ControlBlock() ? first.ControlBlock()->TransparentEntry() : -1;
    int mismatches = 0;
    for (int y = 0; y < first.Height(); ++y) {
      for (int x = 0; x < first.Width(); ++x) {
        const int sx = first.Left() + x, sy = first.Top() + y;
        // Frame pixels lying outside the reference canvas have nothing to compare with.
        if (sx >= reference->rgba.width || sy >= reference->rgba.height) continue;
        // Later images of the same display frame may paint over the first one.
        bool covered = false;
        // Later frames can cover the first only when images were folded into display frame 0;
        // placement rectangles are half-open.
        for (size_t later = 1; !reference->firstImageAlone && later < frames.size() && !covered; ++later) {
          const TRect r = frames[later]->PlacementRect();
          covered = sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom;
        }
        if (covered) continue;
        const uint8_t index = first.PixelAt(x, y);
        // The reference pixel at (sx, sy) starts at byte (sy * width + sx) * 4.
        const uint8_t* expected = &reference->rgba.pixels[(size_t(sy) * reference->rgba.width + sx) * 4];
        Bytes painted;
        if (index == transparent)
          painted = {0, 0, 0, 0};
        else if (index < colors.EntryCount())
          painted = {colors.Entry(index).Red, colors.Entry(index).Green, colors.Entry(index).Blue, 255};
        else
          painted = {0, 0, 0, 255};
        // A transparent painted pixel matches any reference pixel with alpha 0, whatever its RGB;
        // an opaque one must match all four bytes.
        const bool same = painted[3] == 0 ? expected[3] == 0 : Bytes(expected, expected + 4) == painted;
        // Every mismatch is counted, but only the first three of each file are reported.
        if (!same && ++mismatches <= 3)
          ADD_FAILURE() << "pixel " << sx << "," << sy << " index " << int(index) << ": painted " << int(painted[0]) << ","
                        << int(painted[1]) << "," << int(painted[2]) << "," << int(painted[3]) << " reference "
                        << int(expected[0]) << "," << int(expected[1]) << "," << int(expected[2]) << ","
                        << int(expected[3]);
      }
    }
  }
  // More than 70 files must have been compared against a rendering.
  EXPECT_GT(checkedFiles, 70) << "files with a reference rendering";
}

// ---- Round trips

Bytes SavedExtension(TGIFExtension& extension) {
  TMemoryStream stream;
  // Two extensions are compared by their serialised bytes.
  extension.SaveToStream(stream);
  return stream.Bytes();
}

void ExpectSameImage(TGIFImage& first, TGIFImage& second) {
  // Compares screen size, global table, background index and aspect byte, then for each frame its
  // placement, local table, indices and every extension by class name and saved bytes.
  EXPECT_EQ(first.Width(), second.Width());
  EXPECT_EQ(first.Height(), second.Height());
  EXPECT_EQ(Colors(first.GlobalColors()), Colors(second.GlobalColors()));
  EXPECT_EQ(first.ScreenHeader().ScreenRecord.BackgroundIndex, second.ScreenHeader().ScreenRecord.BackgroundIndex);
  EXPECT_EQ(first.ScreenHeader().ScreenRecord.AspectByte, second.ScreenHeader().ScreenRecord.AspectByte);
  ASSERT_EQ(first.Frames().ItemCount(), second.Frames().ItemCount());
  for (int i = 0; i < first.Frames().ItemCount(); ++i) {
    SCOPED_TRACE(::testing::Message() << "frame " << i);
    TGIFSubImage& a = *first.Frames().ItemAt(i);
    TGIFSubImage& b = *second.Frames().ItemAt(i);
    EXPECT_EQ(a.PlacementRect(), b.PlacementRect());
    EXPECT_EQ(Colors(a.LocalColors()), Colors(b.LocalColors()));
    EXPECT_TRUE(FramePixels(a) == FramePixels(b)) << "indices differ";
    if (a.LocalColors().EntryCount() == 0) {
      EXPECT_EQ(a.IsInterlaced(), b.IsInterlaced());
    }
    ASSERT_EQ(a.ExtensionBlocks().ItemCount(), b.ExtensionBlocks().ItemCount());
    for (int e = 0; e < a.ExtensionBlocks().ItemCount(); ++e) {
      EXPECT_EQ(a.ExtensionBlocks().ItemAt(e)->ClassName(), b.ExtensionBlocks().ItemAt(e)->ClassName());
      EXPECT_EQ(SavedExtension(*a.ExtensionBlocks().ItemAt(e)), SavedExtension(*b.ExtensionBlocks().ItemAt(e)));
    }
  }
}

// Files whose round trip is defined to end otherwise.
struct RoundTripNote {
  const char* saveError;  // null: saved
  bool giflibRefuses;
  bool imageMagickRefuses;
  const char* why;
};

// Keyed like kDamagedFiles. Files not listed must save, reread identically and pass both external
// readers.
const std::map<std::string, RoundTripNote> kRoundTripNotes = {
    {"pygif-test-suite/invalid-colors.gif",
     {gifmsg::kColorNotInMap, false, false, "pixels beyond the colour table cannot be written"}},
    {"pygif-test-suite/invalid-code.gif",
     {gifmsg::kColorNotInMap, false, false, "the damaged code decodes to pixels beyond the colour table"}},
    {"pygif-test-suite/nul-comment.gif",
     {nullptr, true, false,
      "the comment's only byte is 0, so its line is empty and goes out as no sub-block at all; giflib 5.2.1 refuses "
      "an extension without sub-blocks"}},
    {"pygif-test-suite/max-width.gif",
     {nullptr, false, true, "65535 pixels wide: beyond Debian's ImageMagick resource limits, as the original is"}},
    {"pygif-test-suite/max-height.gif",
     {nullptr, false, true, "65535 pixels high: beyond Debian's ImageMagick resource limits, as the original is"}},
};

TEST(GIFCorpus, RoundTripsKeepEverythingAndOtherReadersAcceptTheOutput) {
  // Outputs go to a temporary folder, each under its corpus file's name.
  testing::TempDir folder;
  int written = 0;
  for (const fs::path& file : CorpusFiles()) {
    SCOPED_TRACE(Name(file));
    LoadResult ours = LoadFile(file);
    // Only files that load and hold an image are written.
    if (!ours.error.empty() || ours.image->Empty()) continue;
    const auto note = kRoundTripNotes.find(Name(file));
    // A default note has no save error and no refusals, which is the expectation for unlisted
    // files.
    const RoundTripNote expected = note != kRoundTripNotes.end() ? note->second : RoundTripNote{};
    SCOPED_TRACE(expected.why ? expected.why : "");

    const fs::path output = folder.Path() / file.filename();
    try {
      ours.image->SaveToFile(output.string());
      // Fails when a save error was expected but the save succeeded.
      EXPECT_EQ(expected.saveError, nullptr) << "saved";
    } catch (const Exception& e) {
      // With no save error expected, the message is compared to an empty string, so any failure
      // shows its text; either way, checking of this file stops here.
      EXPECT_EQ(e.Message(), expected.saveError ? expected.saveError : "");
      continue;
    }
    TGIFImage reread;
    // The written file must reload without a single warning and match the loaded image.
    WarningLog log(reread);
    reread.LoadFromFile(output.string());
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    ExpectSameImage(*ours.image, reread);

    // Our own output decodes in giflib exactly as it does here.
    const GiflibResult reference = ReadWithGiflib(output.string());
    // The shell sends giftext's standard error into the captured output and its standard output to
    // /dev/null, so the output holds only error text.
    const testing::ToolResult giftext =
        testing::RunTool("giftext " + testing::ShellQuoted(output.string()) + " 2>&1 > /dev/null");
    EXPECT_EQ(reference.ok, !expected.giflibRefuses) << reference.error;
    EXPECT_EQ(giftext.status == 0, !expected.giflibRefuses) << giftext.output;
    const auto frames = ImageFrames(reread);
    // When giflib reads the file, its indices must match the reloaded frames one by one.
    if (reference.ok) {
      ASSERT_EQ(reference.frames.size(), frames.size());
      for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(FramePixels(*frames[i]) == reference.frames[i].indices);
    }

    const testing::ToolResult identify =
        testing::RunTool("identify " + testing::ShellQuoted(output.string()) + " 2>&1 > /dev/null");
    // ImageMagick's identify counts as accepting only when it exits with 0 and prints nothing to
    // standard error.
    EXPECT_EQ(identify.status == 0 && identify.output.empty(), !expected.imageMagickRefuses) << identify.output;
    ++written;
  }
  // More than 80 files must have been saved and checked.
  EXPECT_GT(written, 80) << "files written";
}

}  // namespace
}  // namespace velto::test
