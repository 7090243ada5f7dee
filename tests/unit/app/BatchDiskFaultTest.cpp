// The batch driver against a disk that fills up and a folder it may not write to, in each
// output mode: the failing file reaches the host's failure handler (the window's error box)
// with the message naming its output, the batch ends there, and nothing is lost.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "BatchFixture.h"
#include "app/batch.h"
#include "platform/core/Exceptions.h"
#include "support/DiskFaults.h"
#include "support/FaultBatch.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using testing::Files;
using testing::OutputMode;

// Records what the window would show in its error box.
class FailureHost : public testing::RecordingHost {
 public:
  std::vector<std::string> failures;  // "item: message"
  bool ContinueAfterFailure(const std::string& item, const std::exception& failure) override {
    failures.push_back(item + ": " + failure.what());
    return false;
  }
};

class BatchDiskFault : public ::testing::TestWithParam<OutputMode> {
 protected:
  // Runs the main resize over inputs in folder; the message of what it raised, if anything.
  std::string Run(const fs::path& folder, const Files& inputs, FailureHost& host) const {
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    for (const auto& [name, bytes] : inputs) host.items.push_back({name, true});
    BatchControls controls;
    controls.Edit5 = testing::kFaultBatchSize;
    controls.Radio1 = GetParam().Radio1;
    BatchState state;
    std::string raised;
    try {
      RunBatch(BatchCommand::MainResize, host, controls, state);
    } catch (const EFCreateError& e) {
      raised = e.Message();
    } catch (const std::exception& e) {
      raised = std::string("not EFCreateError: ") + e.what();
    }
    fs::current_path(previous);
    return raised;
  }

  Files Uninterrupted(const Files& inputs) {
    const fs::path folder = this->folder.Path() / "uninterrupted";
    testing::Lay(inputs, folder);
    FailureHost host;
    EXPECT_EQ(Run(folder, inputs, host), "");
    return testing::Snapshot(folder);
  }

  // The window's view of a batch that ended at victim, the index-th selected file.
  void ExpectEndedAt(const FailureHost& host, const std::string& raised, const std::string& victim, int index) const {
    const std::string message = "无法创建文件 " + OutputPath(GetParam().prefix, victim);
    EXPECT_EQ(raised, message);
    EXPECT_EQ(host.failures, std::vector<std::string>{victim + ": " + message});
    EXPECT_TRUE(host.progressVisible);
    EXPECT_EQ(host.progressPosition, index);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "refresh"), 0);
  }

  testing::BatchFolder folder;
};

TEST_P(BatchDiskFault, AFullDiskEndsTheBatchAtTheFileThatDoesNotFit) {
  const Files inputs = testing::FullDiskBatch();
  const Files expected = Uninterrupted(inputs);
  const uint64_t room = testing::FullDiskRoom(inputs, expected, GetParam().prefix);
  // Also the per-file limit of the fallback: the victim's output must exceed it, no other may.
  ASSERT_LT(room, expected.at(OutputPath(GetParam().prefix, testing::kFullDiskVictim)).size());

  const fs::path disk = folder.Path() / "disk";
  testing::FullDisk full(disk, 4 << 20);
  std::cout << "[ fault    ] full disk by " << full.How() << "\n";
  testing::Lay(inputs, disk);
  full.LeaveRoom(room);
  FailureHost host;
  std::string raised;
  {
    const testing::FullDisk::Applied limit(full);
    raised = Run(disk, inputs, host);
  }
  ExpectEndedAt(host, raised, testing::kFullDiskVictim, 2);
  Files after = testing::Snapshot(disk);
  after.erase(".filler");
  testing::ExpectStoppedAt(inputs, testing::kFullDiskVictim, GetParam(), expected, after);
}

TEST_P(BatchDiskFault, AReadOnlyFolderEndsTheBatchAtItsFirstFile) {
  const Files inputs = testing::ReadOnlyBatch();
  const Files expected = Uninterrupted(inputs);

  const fs::path work = folder.Path() / "work";
  testing::Lay(inputs, work);
  testing::ReadOnlyFolder readOnly(work / "b");
  if (readOnly.How() == testing::ReadOnlyFolder::Way::kNone)
    GTEST_SKIP() << "no read-only folder: " << readOnly.Description();
  std::cout << "[ fault    ] read-only folder by " << readOnly.Description() << "\n";
  FailureHost host;
  std::string raised;
  {
    const testing::ReadOnlyFolder::Applied asWriter(readOnly);
    raised = Run(work, inputs, host);
  }
  ExpectEndedAt(host, raised, testing::kReadOnlyVictim, 2);
  testing::ExpectStoppedAt(inputs, testing::kReadOnlyVictim, GetParam(), expected, testing::Snapshot(work));
}

INSTANTIATE_TEST_SUITE_P(Modes, BatchDiskFault, ::testing::ValuesIn(testing::OutputModes()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace velto
