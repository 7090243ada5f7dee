// The last batch's journal and its undo: where it is kept, names of any bytes, and what undo does
// with each output as it finds it.

#include "app/BatchJournal.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/SettingsSandbox.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using testing::SettingsSandbox;

TEST(BatchJournal, IsKeptInTheStateFolderTheEnvironmentNames) {
  SettingsSandbox sandbox;
  sandbox.Set("XDG_STATE_HOME", (sandbox.Root() / "state").string());
  EXPECT_EQ(BatchJournalPath(), (sandbox.Root() / "state/velto-image-resizer/last-batch").string());
  sandbox.Set("XDG_STATE_HOME", "relative/state");  // not absolute: ignored, as the rules say
  EXPECT_EQ(BatchJournalPath(), (sandbox.Home() / ".local/state/velto-image-resizer/last-batch").string());
}

// Four outputs, each found otherwise by undo: as written, with its original in the Trash; gone
// already, its original still put back; changed since; and one whose original left the Trash.
TEST(BatchJournal, UndoTakesWhatIsAsItWasWrittenAndSaysWhatItLeft) {
  SettingsSandbox sandbox;
  sandbox.Set("XDG_STATE_HOME", (sandbox.Root() / "state").string());
  sandbox.Set("XDG_DATA_HOME", (sandbox.Root() / "data").string());
  const fs::path folder = sandbox.Root() / "photos";
  fs::create_directories(folder);
  EXPECT_FALSE(CanUndoLastBatch());

  // Names with the journal's separator, a line end and an escape in them.
  const std::string kept = (folder / "a\tb%0A\n.jpg").string(), gone = (folder / "gone.jpg").string(),
                    changed = (folder / "changed.jpg").string(), emptied = (folder / "emptied.jpg").string();
  BatchJournal journal;
  for (const std::string& output : {kept, gone, changed, emptied}) {
    SettingsSandbox::WriteFile(output, "original");
    const TrashedFile original = MoveFileToTrash(output);
    SettingsSandbox::WriteFile(output, "output");
    journal.Add(output, original);
  }
  ASSERT_TRUE(CanUndoLastBatch());
  fs::remove(gone);
  // Edited in place to the same size, its time put back as copying tools that keep times do.
  const fs::file_time_type written = fs::last_write_time(changed);
  SettingsSandbox::WriteFile(changed, "edited");
  fs::last_write_time(changed, written);
  fs::remove(sandbox.Root() / "data/Trash/files/emptied.jpg");

  const UndoOutcome outcome = UndoLastBatch();
  EXPECT_EQ(outcome.removed, 2);  // kept and emptied
  EXPECT_EQ(outcome.restored, 2);  // kept and gone
  EXPECT_EQ(outcome.changed, std::vector<std::string>{changed});
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_NE(outcome.failures[0].find(emptied), std::string::npos);
  EXPECT_EQ(SettingsSandbox::ReadFile(kept), "original");
  EXPECT_EQ(SettingsSandbox::ReadFile(gone), "original");
  EXPECT_EQ(SettingsSandbox::ReadFile(changed), "edited");
  EXPECT_TRUE(fs::exists(sandbox.Root() / "data/Trash/files/changed.jpg"));
  EXPECT_FALSE(fs::exists(emptied));
  EXPECT_FALSE(CanUndoLastBatch());
}

}  // namespace
}  // namespace velto
