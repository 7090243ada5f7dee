/*
 * Drives the batch commands through RunBatch and checks what they leave on disk and what they tell
 * the host: the scale rule and output naming, the three output modes, cancelling, failures, when
 * the output subfolder is made, kept dates, safe overwriting (including through the Trash),
 * working on each file once, stopping, parallel jobs, and the never-larger option. Each test
 * starts with a BatchFolder, writes small pictures with the fixture's writers, selects them on a
 * RecordingHost, sets BatchControls fields and a BatchState, and runs one command. It then
 * compares picture sizes, folder entries, and the host's recorded calls and progress. The host's
 * calls list records the order of confirm, recent, show, refresh and hide, so several tests pin
 * that sequence down.
 */
#include "app/batch.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "BatchFixture.h"
#include "support/FileSizeLimit.h"
#include "app/workers/koda.h"
#include "platform/core/Exceptions.h"

namespace velto {
namespace {

using testing::BatchFolder;
using testing::BmpSize;
using testing::JpegSize;
using testing::RecordingHost;
using testing::Size2;

// The longer side takes the target and the other side scales with it. For 1000 x 750 to 640 the
// factor is 0.64, giving 480. For 100 x 45 to 50 the height is 22.5, which rounds to even 22,
// while 23.5 from 100 x 47 rounds to 24. The rule also enlarges: 320 x 240 grows to 640 x 480.
TEST(ScaleRule, LongerSideGetsTheTargetHalvesRoundToEven) {
  const struct {
    int w, h, target;
    Size2 expected;
  } cases[] = {
      {1000, 750, 640, {640, 480}}, {750, 1000, 640, {480, 640}}, {1000, 1000, 640, {640, 640}},
      {320, 240, 640, {640, 480}},  {100, 45, 50, {50, 22}},      {100, 47, 50, {50, 24}},
      {1000, 1, 10, {10, 1}},  // 0.01 rounds to 0 and becomes 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // The arguments are width, height and the length wanted for the longer side; only width and
    // height of the result are compared.
    const ScaledDimensions size = ScaledSize(c.w, c.h, c.target);
    EXPECT_EQ((Size2{size.width, size.height}), c.expected);
  }
}

// The prefix goes before the file name part and the directory stays in front of it, so a folder
// prefix such as "resized/" nests inside the source's own folder. An empty prefix returns the
// source path itself, which is where overwrite mode writes.
TEST(OutputPath, PrefixGoesBeforeTheNamePartInItsFolder) {
  EXPECT_EQ(OutputPath("mini-", "a.jpg"), "mini-a.jpg");
  EXPECT_EQ(OutputPath("resized/", "dir/a.jpg"), "dir/resized/a.jpg");
  EXPECT_EQ(OutputPath("", "a.jpg"), "a.jpg");
}

// The three output modes of the main resize, on a JPEG and a BMP each.
TEST(MainResize, WritesEachModesOutputAtTheScaledSize) {
  // Mode 0 prefixes "mini-", mode 1 writes into "resized/", and mode 2 writes over the source's
  // own name.
  const struct {
    int mode;
    const char* jpegOut;
    const char* bmpOut;
  } modes[] = {{0, "mini-p.jpg", "mini-s.bmp"}, {1, "resized/p.jpg", "resized/s.bmp"}, {2, "p.jpg", "s.bmp"}};
  for (const auto& m : modes) {
    // Grade comes from TrackBar4; running both values shows the output size does not depend on the
    // quality grade.
    for (int grade : {0, 1}) {
      SCOPED_TRACE("mode " + std::to_string(m.mode) + " grade " + std::to_string(grade));
      BatchFolder folder;
      testing::WriteJpeg("p.jpg", 100, 47);
      testing::WriteBmp("s.bmp", 47, 100);
      RecordingHost host;
      host.Select({"p.jpg", "s.bmp"});
      BatchControls controls;
      controls.Edit5 = "50";
      controls.TrackBar4 = grade;
      controls.Radio1 = m.mode;
      BatchState state;
      RunBatch(BatchCommand::MainResize, host, controls, state);
      // 100 x 47 at 50 gives 50 x 23.5, which rounds to even 24. The upright 47 x 100 BMP gives 24
      // x 50 the same way.
      EXPECT_EQ(JpegSize(m.jpegOut), (Size2{50, 24}));
      EXPECT_EQ(BmpSize(m.bmpOut), (Size2{24, 50}));
      EXPECT_EQ(controls.Edit2, "50");  // Button9Click copied the visible size
      EXPECT_EQ(host.progressMax, 2);
      EXPECT_EQ(host.progressPosition, 2);
      EXPECT_FALSE(host.progressVisible);
      // Only overwrite mode asks "confirm", and it asks before anything else; the rest of the
      // sequence is the same in every mode.
      const std::vector<std::string> expected =
          m.mode == 2 ? std::vector<std::string>{"confirm", "recent", "show", "refresh", "hide"}
                      : std::vector<std::string>{"recent", "show", "refresh", "hide"};
      EXPECT_EQ(host.calls, expected);
    }
  }
}

// Setting host.answer to false declines the overwrite question. The run then ends right after
// "confirm": no recent folder, no progress shown, and the folder unchanged.
TEST(MainResize, CancelTouchesNothing) {
  BatchFolder folder;
  testing::WriteJpeg("p.jpg", 100, 47);
  const auto before = folder.Entries();
  RecordingHost host;
  host.Select({"p.jpg"});
  host.answer = false;
  BatchControls controls;
  controls.Radio1 = 2;
  BatchState state;
  RunBatch(BatchCommand::MainResize, host, controls, state);
  EXPECT_EQ(host.calls, std::vector<std::string>{"confirm"});
  EXPECT_FALSE(host.progressVisible);
  EXPECT_EQ(folder.Entries(), before);
  EXPECT_EQ(JpegSize("p.jpg"), (Size2{100, 47}));
}

TEST(MainResize, OtherExtensionsGetNoWorkerButCountInTheProgress) {
  BatchFolder folder;
  testing::WriteJpeg("a.jpeg", 100, 47);
  testing::WriteJpeg("b.Jpg", 100, 47);
  RecordingHost host;
  // The second list names an item that is listed but not selected. It gets no worker, no progress
  // step, and no message processing.
  host.Select({"a.jpeg", "b.Jpg"}, {"c.jpg"});
  BatchControls controls;
  controls.Radio1 = 0;
  BatchState state;
  // The main resize matches ".Jpg" regardless of case but has no worker for ".jpeg". Both selected
  // files still advance the progress to 2.
  RunBatch(BatchCommand::MainResize, host, controls, state);
  EXPECT_FALSE(folder.Exists("mini-a.jpeg"));
  EXPECT_TRUE(folder.Exists("mini-b.Jpg"));
  EXPECT_EQ(host.progressPosition, 2);
  EXPECT_EQ(host.messagesProcessed, 2);  // after each selected file
}

// With no items at all, the end steps still run, so the host's view is refreshed and the progress
// hidden.
TEST(MainResize, NothingSelectedStillRefreshes) {
  BatchFolder folder;
  RecordingHost host;
  BatchControls controls;
  BatchState state;
  RunBatch(BatchCommand::MainResize, host, controls, state);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"recent", "show", "refresh", "hide"}));
}

// A host that goes on after each failure, as velto-resize --keep-going does.
struct GoingOnHost : RecordingHost {
  // Answering true makes the batch record the failure and go on to the next file instead of
  // ending.
  bool ContinueAfterFailure(const std::string&, const std::exception&) override { return true; }
};

// The output subfolder appears with the first output written into it: a batch that writes
// nothing, whether its files are passed over or fail, with one job or several, leaves none.
TEST(OutputSubfolder, IsMadeOnlyForAnOutput) {
  // jobs is passed as RunBatch's fifth argument. written is true only when small.jpg is resized
  // into "resizer", the tab resize's subfolder.
  const struct {
    const char* what;
    BatchCommand command;
    std::vector<const char*> selected;
    bool noEnlarge;
    int jobs;
    bool written;  // small.jpg, into resizer
  } cases[] = {
      {"nothing selected", BatchCommand::MainResize, {}, false, 1, false},
      {"smaller pictures passed over", BatchCommand::MainResize, {"small.jpg", "small.bmp"}, true, 1, false},
      {"an extension no resize takes", BatchCommand::MainResize, {"notes.txt"}, false, 1, false},
      {"a file that fails", BatchCommand::MainResize, {"broken.jpg"}, false, 1, false},
      {"failing files side by side", BatchCommand::JpgTabResize, {"broken.jpg", "small.bmp"}, false, 2, false},
      {"a failing turn", BatchCommand::Rotate, {"broken.jpg"}, false, 1, false},
      {"a failing re-encode", BatchCommand::JpegQuality, {"broken.jpg"}, false, 1, false},
      {"one output beside failures", BatchCommand::JpgTabResize, {"broken.jpg", "small.jpg", "small.bmp"}, false, 2,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BatchFolder folder;
    // Every case gets the same four files and selects only some of them. broken.jpg is text under
    // a JPEG extension, so its decoder fails.
    testing::WriteJpeg("small.jpg", 30, 20);
    testing::WriteBmp("small.bmp", 30, 20);
    std::ofstream("broken.jpg") << "not a jpeg";
    std::ofstream("notes.txt") << "not a picture";
    GoingOnHost host;
    for (const char* name : c.selected) host.items.push_back({name, true});
    BatchControls controls;
    // Both size boxes hold 50, so whichever box a command reads enlarges the 30 x 20 pictures.
    // NoEnlarge1 passes those pictures over instead.
    controls.Edit5 = controls.Edit2 = "50";
    controls.NoEnlarge1 = c.noEnlarge;
    BatchState state;
    RunBatch(c.command, host, controls, state, c.jobs);
    // The main resize's default mode writes into "resized", so a stray empty folder from any case
    // would show here. In the last case only small.jpg succeeds, because the tab resize's JPEG
    // worker fails on broken.jpg and on small.bmp.
    EXPECT_FALSE(folder.Exists("resized"));
    EXPECT_EQ(folder.Exists("resizer"), c.written);
    EXPECT_EQ(folder.Exists("resizer/small.jpg"), c.written);
  }
}

// A folder that already existed is not removed when the batch fails. With the plain RecordingHost
// the decoder's EJPEG propagates out of RunBatch.
TEST(OutputSubfolder, AFolderThatWasThereStays) {
  BatchFolder folder;
  std::filesystem::create_directory("resized");
  std::ofstream("broken.jpg") << "not a jpeg";
  RecordingHost host;
  host.Select({"broken.jpg"});
  BatchControls controls;
  BatchState state;
  EXPECT_THROW(RunBatch(BatchCommand::MainResize, host, controls, state), EJPEG);
  EXPECT_TRUE(folder.Exists("resized"));
}

// Each bad size throws EConvertError before the host is called once. The calls list is still empty
// after all three attempts, and no subfolder appears.
TEST(MainResize, ABadSizeIsRefusedBeforeAnyFileIsTouched) {
  BatchFolder folder;
  testing::WriteJpeg("p.jpg", 100, 47);
  RecordingHost host;
  host.Select({"p.jpg"});
  BatchControls controls;
  BatchState state;
  for (const char* size : {"abc", "0", "-3"}) {
    controls.Edit5 = size;
    EXPECT_THROW(RunBatch(BatchCommand::MainResize, host, controls, state), EConvertError) << size;
  }
  EXPECT_TRUE(host.calls.empty());
  EXPECT_FALSE(folder.Exists("resized"));
}

// With the plain RecordingHost, 2.jpg's EJPEG ends the batch. 1.jpg keeps its output, 3.jpg never
// starts, and progress stays at 1 of 3 and visible because refresh and hide are skipped.
TEST(MainResize, TheFirstFailingFileEndsTheBatch) {
  BatchFolder folder;
  testing::WriteJpeg("1.jpg", 100, 47);
  std::ofstream("2.jpg") << "not a jpeg";
  testing::WriteJpeg("3.jpg", 100, 47);
  RecordingHost host;
  host.Select({"1.jpg", "2.jpg", "3.jpg"});
  BatchControls controls;
  controls.Radio1 = 0;
  BatchState state;
  EXPECT_THROW(RunBatch(BatchCommand::MainResize, host, controls, state), EJPEG);
  EXPECT_TRUE(folder.Exists("mini-1.jpg"));
  EXPECT_FALSE(folder.Exists("mini-2.jpg"));
  EXPECT_FALSE(folder.Exists("mini-3.jpg"));
  EXPECT_EQ(host.progressPosition, 1);
  EXPECT_EQ(host.progressMax, 3);
  EXPECT_TRUE(host.progressVisible);  // left showing, and no refresh
  EXPECT_EQ(host.calls, (std::vector<std::string>{"recent", "show"}));
}

TEST(MainResize, KeepDateGivesEachOutputItsSourcesTime) {
  BatchFolder folder;
  testing::WriteJpeg("p.jpg", 100, 47);
  testing::WriteBmp("s.bmp", 10, 10);
  // The value packs the fields of the DOS file time: years since 1980 from bit 25, then month,
  // day, hour, minute, and seconds halved, in the lower bits.
  const int32_t old = (int32_t(2001 - 1980) << 25) | (3 << 21) | (4 << 16) | (5 << 11) | (6 << 5) | 7;
  WriteFileDate("p.jpg", old);
  WriteFileDate("s.bmp", old);
  RecordingHost host;
  host.Select({"p.jpg", "s.bmp"});
  BatchControls controls;
  // CheckBox1 copies each source's file time onto its output. The default mode puts both outputs
  // in "resized".
  controls.CheckBox1 = true;
  BatchState state;
  RunBatch(BatchCommand::MainResize, host, controls, state);
  EXPECT_EQ(ReadFileDate("resized/p.jpg"), old);
  EXPECT_EQ(ReadFileDate("resized/s.bmp"), old);
}

// The tab resize reads Edit2, writes into "resizer", and hands every file to the JPEG worker.
// p.jpg is done first, then s.bmp throws an EJPEG whose message is checked for its error prefix,
// leaving progress at 1.
TEST(TabResize, UsesItsOwnSizeSubfolderAndWorkerWhateverTheExtension) {
  BatchFolder folder;
  testing::WriteJpeg("p.jpg", 100, 47);
  testing::WriteBmp("s.bmp", 10, 10);
  RecordingHost host;
  host.Select({"p.jpg", "s.bmp"});
  BatchControls controls;
  controls.Edit2 = "50";
  BatchState state;
  try {
    RunBatch(BatchCommand::JpgTabResize, host, controls, state);
    FAIL() << "a BMP file resized as JPEG";
  } catch (const EJPEG& e) {
    EXPECT_EQ(e.Message().rfind("JPEG 错误 #", 0), 0u);
  }
  EXPECT_EQ(JpegSize("resizer/p.jpg"), (Size2{50, 24}));
  EXPECT_EQ(host.progressPosition, 1);
}

// BmpToJpg appends ".jpg" to the whole source name beside the source and ignores the output mode.
// It leaves state.OutputPrefix as given, asks no overwrite question even in mode 2, and a second
// run replaces the first output. CheckBox1 copies the source's time.
TEST(Conversions, AppendTheExtensionBesideTheSourceWhateverTheMode) {
  BatchFolder folder;
  testing::WriteBmp("scan.bmp", 30, 20);
  RecordingHost host;
  host.Select({"scan.bmp"});
  BatchControls controls;
  controls.Radio1 = 2;  // overwrite mode: no question for conversions
  controls.CheckBox1 = true;
  BatchState state;
  state.OutputPrefix = "kept-";
  RunBatch(BatchCommand::BmpToJpg, host, controls, state);
  RunBatch(BatchCommand::BmpToJpg, host, controls, state);  // a second run overwrites
  EXPECT_EQ(JpegSize("scan.bmp.jpg"), (Size2{30, 20}));
  EXPECT_EQ(state.OutputPrefix, "kept-");
  EXPECT_EQ(ReadFileDate("scan.bmp.jpg"), ReadFileDate("scan.bmp"));
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "confirm"), 0);
}

// Radio2 chooses the turn: 0 right, 1 left, 2 half a turn. Quarter turns swap width and height,
// while the half turn keeps them.
TEST(Rotate, TurnsJpegAndBmpFilesIntoTheirPrefixedNames) {
  BatchFolder folder;
  testing::WriteJpeg("a.jpg", 64, 48);
  testing::WriteBmp("b.bmp", 30, 20);
  for (int turn : {0, 1, 2}) {
    RecordingHost host;
    host.Select({"a.jpg", "b.bmp"}, {"unselected.jpg"});
    BatchControls controls;
    controls.Radio1 = 0;
    controls.Radio2 = turn;
    BatchState state;
    RunBatch(BatchCommand::Rotate, host, controls, state);
    const std::string prefix = turn == 0 ? "right-" : turn == 1 ? "left-" : "180-";
    const Size2 jpeg = turn == 2 ? Size2{64, 48} : Size2{48, 64};
    const Size2 bmp = turn == 2 ? Size2{30, 20} : Size2{20, 30};
    EXPECT_EQ(JpegSize(prefix + "a.jpg"), jpeg);
    EXPECT_EQ(BmpSize(prefix + "b.bmp"), bmp);
    EXPECT_EQ(host.messagesProcessed, 3);  // after every item, selected or not
  }
}

// Unlike the main resize, Rotate asks "confirm" only after recording the folder and showing
// progress. Declining leaves position 0 and the picture unturned.
TEST(Rotate, CancelLeavesTheFolderRecordedAndTheProgressShowing) {
  BatchFolder folder;
  testing::WriteJpeg("a.jpg", 64, 48);
  RecordingHost host;
  host.Select({"a.jpg"});
  host.answer = false;
  BatchControls controls;
  controls.Radio1 = 2;
  BatchState state;
  RunBatch(BatchCommand::Rotate, host, controls, state);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"recent", "show", "confirm"}));
  EXPECT_EQ(host.progressPosition, 0);
  EXPECT_EQ(JpegSize("a.jpg"), (Size2{64, 48}));
}

// Re-encoding a quality-95 picture at TrackBar7's 10 must give a smaller "q-a.jpg" beside it.
TEST(JpegCommands, QualityRewritesAndGrayscaleWritesBesideTheSource) {
  BatchFolder folder;
  testing::WriteJpeg("a.jpg", 64, 48, 95);
  RecordingHost host;
  host.Select({"a.jpg"});
  BatchControls controls;
  controls.Radio1 = 0;
  controls.TrackBar7 = 10;
  BatchState state;
  RunBatch(BatchCommand::JpegQuality, host, controls, state);
  EXPECT_LT(std::filesystem::file_size("q-a.jpg"), std::filesystem::file_size("a.jpg"));

  // Grayscale writes "bw-a.jpg" beside the source even in subfolder mode, keeps the size, and
  // stores one component, which decodes to an 8-bit bitmap.
  controls.Radio1 = 1;  // grayscale ignores the mode
  RunBatch(BatchCommand::Grayscale, host, controls, state);
  TJPEGImage grey;
  grey.LoadFromFile("bw-a.jpg");
  grey.DIBNeeded();
  EXPECT_EQ((Size2{grey.Width(), grey.Height()}), (Size2{64, 48}));
  EXPECT_EQ(grey.Bitmap().PixelFormat(), pf8bit);  // one component decodes to grey levels
}

// A 200 x 200 BMP enlarged to 400 x 400 needs well over 50000 bytes even at one byte per pixel, so
// the size limit makes the save fail. The unchanged bytes and the lone entry show that the
// original stays whole and no partial file remains.
TEST(Overwrite, AFailingSaveLeavesTheOriginalIntact) {
  BatchFolder folder;
  testing::WriteBmp("big.bmp", 200, 200);
  std::ifstream in("big.bmp", std::ios::binary);
  const std::string original((std::istreambuf_iterator<char>(in)), {});
  RecordingHost host;
  host.Select({"big.bmp"});
  BatchControls controls;
  controls.Radio1 = 2;
  controls.Edit5 = "400";
  BatchState state;
  {
    const testing::ScopedFileSizeLimit fullDisk(50000);
    // Set reports whether the limit took effect; without it the save would not fail.
    ASSERT_TRUE(fullDisk.Set());
    EXPECT_THROW(RunBatch(BatchCommand::MainResize, host, controls, state), Exception);
  }
  std::ifstream after("big.bmp", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), original);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"big.bmp"});
}

// Through the Trash, each original is in the Trash, with its record, before the output takes its
// name; a Trash that cannot be made fails the file with the original in place and nothing left
// under a hidden name.
TEST(Overwrite, ThroughTheTrashTheOriginalGoesFirst) {
  BatchFolder folder;
  testing::SettingsSandbox trashHome;
  // XDG_DATA_HOME points the Trash into the sandbox, so it lands at "data/Trash" under the sandbox
  // root.
  trashHome.Set("XDG_DATA_HOME", (trashHome.Root() / "data").string());
  testing::WriteJpeg("p.jpg", 100, 47);
  const std::string original = testing::SettingsSandbox::ReadFile("p.jpg");
  RecordingHost host;
  host.Select({"p.jpg"});
  BatchControls controls;
  controls.Edit5 = "50";
  controls.Radio1 = 2;
  controls.TrashReplacedOriginals = true;
  BatchState state;

  // A plain file where the "data" folder belongs makes the Trash impossible to create. The file
  // then fails with the original untouched and nothing else left in the folder.
  testing::SettingsSandbox::WriteFile(trashHome.Root() / "data", "a file where the Trash's folder would be");
  EXPECT_THROW(RunBatch(BatchCommand::MainResize, host, controls, state), Exception);
  EXPECT_EQ(testing::SettingsSandbox::ReadFile("p.jpg"), original);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"p.jpg"});

  // With the blocking file removed, the original moves to Trash/files before the output takes its
  // name. The host is told both that file and its info record.
  std::filesystem::remove(trashHome.Root() / "data");
  RunBatch(BatchCommand::MainResize, host, controls, state);
  EXPECT_EQ(JpegSize("p.jpg"), (Size2{50, 24}));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"p.jpg"});
  ASSERT_EQ(host.written.size(), 1u);
  EXPECT_EQ(host.written[0].output, "p.jpg");
  ASSERT_TRUE(host.written[0].original);
  EXPECT_EQ(host.written[0].original->file, (trashHome.Root() / "data/Trash/files/p.jpg").string());
  EXPECT_EQ(testing::SettingsSandbox::ReadFile(host.written[0].original->file), original);
  EXPECT_TRUE(std::filesystem::exists(host.written[0].original->info));
  // The overwrite mode's empty prefix is left in the state after the run.
  EXPECT_TRUE(state.OutputPrefix.empty());  // the overwrite mode's own prefix is kept
}

// Every command tells its host which file it wrote for each source.
TEST(Outputs, EachCommandReportsTheFileItWrote) {
  // One command and mode per case, each with the single output it must report. JpegQuality in mode
  // 1 writes into "resizer", and JpgToGif appends ".gif" to the whole name. original stays empty
  // when nothing was replaced.
  const struct {
    BatchCommand command;
    int mode;
    const char* output;
  } cases[] = {
      {BatchCommand::MainResize, 0, "mini-p.jpg"},     {BatchCommand::MainResize, 1, "resized/p.jpg"},
      {BatchCommand::JpgTabResize, 1, "resizer/p.jpg"}, {BatchCommand::JpgToGif, 1, "p.jpg.gif"},
      {BatchCommand::Rotate, 0, "right-p.jpg"},         {BatchCommand::JpegQuality, 1, "resizer/p.jpg"},
      {BatchCommand::Grayscale, 1, "bw-p.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    BatchFolder folder;
    testing::WriteJpeg("p.jpg", 100, 47);
    RecordingHost host;
    host.Select({"p.jpg"});
    BatchControls controls;
    controls.Edit5 = controls.Edit2 = "50";
    controls.Radio1 = c.mode;
    BatchState state;
    RunBatch(c.command, host, controls, state);
    ASSERT_EQ(host.written.size(), 1u);
    EXPECT_EQ(host.written[0].output, c.output);
    EXPECT_FALSE(host.written[0].original);
    EXPECT_TRUE(folder.Exists(c.output));
  }
}

// A stop the host asks for ends the batch before its next file; the files done stay and the
// batch ends as usual, progress hidden. Several jobs at a time start nothing once it is seen (the
// files already running finish: only a stop before the first file is exact there).
TEST(Stop, EndsTheBatchBeforeTheNextFile) {
  // stopAfter makes the host ask for a stop once that many files are done. Two jobs are tried only
  // with a stop before the first file, the one case where the count is exact there.
  const struct {
    int jobs;
    int stopAfter;
  } cases[] = {{1, 0}, {1, 1}, {1, 4}, {2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("jobs " + std::to_string(c.jobs) + ", stop after " + std::to_string(c.stopAfter));
    BatchFolder folder;
    for (int i = 0; i < 6; ++i) testing::WriteJpeg(std::to_string(i) + ".jpg", 80, 60);
    RecordingHost host;
    host.Select({"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"});
    host.stopAfter = c.stopAfter;
    BatchControls controls;
    controls.Edit5 = "40";
    controls.Radio1 = 0;
    BatchState state;
    RunBatch(BatchCommand::MainResize, host, controls, state, c.jobs);
    // Outputs exist exactly for the first stopAfter files, and the progress position equals that
    // count.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(folder.Exists("mini-" + std::to_string(i) + ".jpg"), i < c.stopAfter) << i;
    EXPECT_EQ(host.progressPosition, c.stopAfter);
    EXPECT_FALSE(host.progressVisible);
  }
}

// A file named twice, by another path or through a link beside it, is turned once, where it was
// first named; in overwrite mode a link's target is turned and the link stays a link.
TEST(OncePerFile, AFileNamedTwiceIsWorkedOnOnce) {
  // Each case rotates once: 64 x 48 turned once is 48 x 64, and turned twice it would be 64 x 48
  // again, so the size proves a single turn.
  const struct {
    const char* what;
    int mode;
    std::vector<const char*> selected;
    const char* output;  // turned once: 48 x 64
    const char* absent;
  } cases[] = {
      {"the same name", 2, {"a.jpg", "a.jpg"}, "a.jpg", "resizer"},
      {"another path", 2, {"a.jpg", "./a.jpg", "sub/../a.jpg"}, "a.jpg", "resizer"},
      {"a link after its target", 2, {"a.jpg", "link.jpg"}, "a.jpg", "resizer"},
      {"a link before its target", 2, {"link.jpg", "a.jpg"}, "a.jpg", "resizer"},
      {"named after the name first given", 0, {"link.jpg", "a.jpg"}, "right-link.jpg", "right-a.jpg"},
      {"into the subfolder", 1, {"./a.jpg", "link.jpg"}, "resizer/a.jpg", "resizer/link.jpg"},
  };
  for (const auto& c : cases) {
    for (int jobs : {1, 2}) {
      SCOPED_TRACE(std::string(c.what) + ", jobs " + std::to_string(jobs));
      BatchFolder folder;
      // "sub" must exist for "sub/../a.jpg" to resolve to a.jpg.
      std::filesystem::create_directory("sub");
      testing::WriteJpeg("a.jpg", 64, 48);
      // The link is relative and lives beside its target.
      std::filesystem::create_symlink("a.jpg", "link.jpg");
      RecordingHost host;
      for (const char* name : c.selected) host.items.push_back({name, true});
      BatchControls controls;
      controls.Radio1 = c.mode;
      BatchState state;
      RunBatch(BatchCommand::Rotate, host, controls, state, jobs);
      EXPECT_EQ(JpegSize(c.output), (Size2{48, 64}));
      EXPECT_FALSE(folder.Exists(c.absent));
      EXPECT_TRUE(std::filesystem::is_symlink("link.jpg"));
      // Duplicates are dropped before counting, so progress counts one file whichever of the names
      // were selected.
      EXPECT_EQ(host.progressMax, 1);
      EXPECT_EQ(host.progressPosition, 1);
    }
  }
}

// The link is named first and the target second. 64 x 48 resized to 32 is 32 x 24, and the
// re-encode then writes through the same file again. The link stays a link, the kept date survives
// both runs, and no extra entries appear.
TEST(OncePerFile, EveryResizeAndReEncodeWritesThroughALinkOnce) {
  BatchFolder folder;
  testing::WriteJpeg("a.jpg", 64, 48, 95);
  std::filesystem::create_symlink("a.jpg", "link.jpg");
  // Only year, month and day are packed; the time-of-day fields are zero.
  const int32_t old = (int32_t(2001 - 1980) << 25) | (3 << 21) | (4 << 16);
  WriteFileDate("a.jpg", old);
  RecordingHost host;
  host.Select({"link.jpg", "a.jpg"});
  BatchControls controls;
  controls.Radio1 = 2;
  controls.Edit5 = "32";
  controls.CheckBox1 = true;
  BatchState state;
  RunBatch(BatchCommand::MainResize, host, controls, state);
  EXPECT_EQ(JpegSize("a.jpg"), (Size2{32, 24}));
  RunBatch(BatchCommand::JpegQuality, host, controls, state);
  EXPECT_TRUE(std::filesystem::is_symlink("link.jpg"));
  EXPECT_EQ(ReadFileDate("a.jpg"), old);
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"a.jpg", "link.jpg"}));
}

// A name is left out only when it is some command's output of another listed name. Matching is
// case-sensitive, so "mini-a.jpg" stays beside "A.jpg". Prefixes chain, as "q-right-b.gif" after
// "right-b.gif" shows. A size tag follows only the resize prefix, so "q-640-a.jpg" and
// "mini-0640-a.jpg" stay. A name whose source is not listed, such as "mini-x.jpg", stays.
TEST(PrefixOutputs, AreLeftOutOnlyBesideTheirSource) {
  const struct {
    std::vector<std::string> listed, kept;
  } cases[] = {
      {{"a.jpg", "mini-a.jpg", "mini-mini-a.jpg"}, {"a.jpg"}},
      {{"180-a.jpg", "a.jpg", "left-a.jpg", "q-a.jpg", "right-a.jpg"}, {"a.jpg"}},
      {{"mini-x.jpg", "q-right-b.gif", "right-b.gif"}, {"mini-x.jpg", "right-b.gif"}},
      {{"A.jpg", "bw-A.jpg", "bw-bw-A.jpg"}, {"A.jpg"}},
      {{"A.jpg", "mini-a.jpg", "bw-a.jpg", "Mini-A.jpg"}, {"A.jpg", "mini-a.jpg", "bw-a.jpg", "Mini-A.jpg"}},
      // Several sizes' outputs: the resize prefix, a size's name tag, "-".
      {{"a-b.jpg", "mini-1200x1200fill-a-b.jpg", "mini-50pct-a-b.jpg", "mini-640max-a-b.jpg", "mini-x600-a-b.jpg"},
       {"a-b.jpg"}},
      {{"a.jpg", "mini-640-b.jpg", "mini-holiday-a.jpg", "mini-0640-a.jpg", "q-640-a.jpg", "mini-640-a.jpg",
        "mini-640-mini-640-a.jpg"},
       {"a.jpg", "mini-640-b.jpg", "mini-holiday-a.jpg", "mini-0640-a.jpg", "q-640-a.jpg"}},
      // Outputs in another format: the extension changed, or the whole source name kept.
      {{"a.gif", "a.png", "mini-a.gif.webp", "mini-a.jpg", "mini-a.png.jpg"}, {"a.gif", "a.png"}},
      {{"a.png", "mini-b.jpg", "mini-a.txt.jpg", "right-a.tiff"}, {"a.png", "mini-b.jpg", "mini-a.txt.jpg"}},
  };
  // The first listed name labels a failing case.
  for (const auto& c : cases) EXPECT_EQ(LeavingOutPrefixOutputs(c.listed), c.kept) << c.listed.front();
}

// Three jobs must give the same 40 x 30 outputs as one job (80 x 60 at 40) and count all six
// files.
TEST(Parallel, JobsGiveTheSameOutputsAndStopStartingAfterAFailure) {
  BatchFolder folder;
  for (int i = 0; i < 6; ++i) testing::WriteJpeg(std::to_string(i) + ".jpg", 80, 60);
  RecordingHost host;
  host.Select({"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"});
  BatchControls controls;
  controls.Edit5 = "40";
  controls.Radio1 = 0;
  BatchState state;
  RunBatch(BatchCommand::MainResize, host, controls, state, 3);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(JpegSize("mini-" + std::to_string(i) + ".jpg"), (Size2{40, 30}));
  EXPECT_EQ(host.progressPosition, 6);

  // The first file fails at once while the other job works on a larger picture: the failure
  // holds back every later file, so only the one already running can finish.
  std::ofstream("0.jpg") << "broken";
  // The later pictures are made large so they take long enough that the failure of 0.jpg is seen
  // before they would start. Removing the earlier outputs makes any output found afterwards come
  // from this run.
  for (int i = 1; i < 6; ++i) testing::WriteJpeg(std::to_string(i) + ".jpg", 1200, 900);
  for (int i = 0; i < 6; ++i) std::filesystem::remove("mini-" + std::to_string(i) + ".jpg");
  EXPECT_THROW(RunBatch(BatchCommand::MainResize, host, controls, state, 2), EJPEG);
  int written = 0;
  for (int i = 0; i < 6; ++i) written += folder.Exists("mini-" + std::to_string(i) + ".jpg");
  EXPECT_LE(written, 1);
  // The failure leaves the progress showing, as it does with a single job.
  EXPECT_TRUE(host.progressVisible);
}

}  // namespace
}  // namespace velto

namespace velto::testing {
namespace {

// Reads the whole file as bytes, empty if it cannot be opened.
std::string Bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Never larger is the resizes' alone: a turned or re-encoded picture is another picture than its
// source, and is written whatever its size, in every output mode.
TEST(NeverLarger, KeepsResizedSourcesButNeverTurnedOrReEncodedOnes) {
  // Runs in both prefix mode and overwrite mode.
  for (const int mode : {0, 2}) {
    SCOPED_TRACE(mode == 0 ? "prefix" : "overwrite");
    BatchFolder folder;
    // The last argument is the quality, chosen low so writing the picture again at 95 makes it
    // bigger.
    WriteJpeg("a.jpg", 60, 40, 20);  // grows when written again at quality 95
    const std::string source = Bytes("a.jpg");
    RecordingHost host;
    host.Select({"a.jpg"});
    BatchControls controls;
    controls.Radio1 = mode;
    controls.Edit5 = "60";
    controls.TrackBar10 = 95;
    controls.TrackBar7 = 95;
    // 60 is already the longer side, so the resize only re-encodes at 95. That would be larger, so
    // the output keeps the source's bytes unchanged.
    controls.NeverLarger1 = true;
    BatchState state;
    RunBatch(BatchCommand::MainResize, host, controls, state);
    EXPECT_EQ(Bytes(mode == 0 ? "mini-a.jpg" : "a.jpg"), source);
    // The turn is written even though it is larger. In overwrite mode it replaces a.jpg, so 60 x
    // 40 becomes 40 x 60.
    RunBatch(BatchCommand::Rotate, host, controls, state);
    EXPECT_EQ(JpegSize(mode == 0 ? "right-a.jpg" : "a.jpg"), (Size2{40, 60}));
    // Only prefix mode goes on to the re-encode, whose "q-a.jpg" must be written even though it is
    // larger than the source.
    if (mode == 2) continue;
    RunBatch(BatchCommand::JpegQuality, host, controls, state);
    EXPECT_GT(Bytes("q-a.jpg").size(), source.size());
  }
}

}  // namespace
}  // namespace velto::testing
