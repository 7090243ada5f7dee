// velto-resize against a disk that fills up and a folder it may not write to, in each output
// mode: the batch ends at the file whose output cannot be made, with the message naming that
// output and exit status 1, and loses nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "support/DiskFaults.h"
#include "support/FaultBatch.h"
#include "support/Processes.h"
#include "support/SettingsSandbox.h"
#include "support/TempDir.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using testing::Files;
using testing::OutputMode;

class DiskFault : public ::testing::TestWithParam<OutputMode> {
 protected:
  std::vector<std::string> Arguments(const Files& inputs) const {
    std::vector<std::string> arguments = {"-m", GetParam().option, "-y", "-s", testing::kFaultBatchSize};
    for (const auto& [name, bytes] : inputs) arguments.push_back(name);
    return arguments;
  }

  // The batch run to its end in a folder of its own.
  Files Uninterrupted(const Files& inputs) {
    const fs::path folder = root_.Path() / "uninterrupted";
    testing::Lay(inputs, folder);
    const testing::ChildEnd end = testing::RunProgram(VELTO_RESIZE_PROGRAM, Arguments(inputs), folder);
    EXPECT_EQ(end.exitStatus, 0) << end.output;
    return testing::Snapshot(folder);
  }

  void ExpectFailureMessage(const testing::ChildEnd& end, const std::string& victim) const {
    EXPECT_EQ(end.exitStatus, 1) << end.output;
    const std::string message = "无法创建文件 " + OutputPath(GetParam().prefix, victim);
    EXPECT_NE(end.output.find(victim + ": " + message + "\n"), std::string::npos) << end.output;
  }

  testing::SettingsSandbox sandbox_;
  testing::TempDir root_;
};

TEST_P(DiskFault, AFullDiskEndsTheBatchAtTheFileThatDoesNotFit) {
  const Files inputs = testing::FullDiskBatch();
  const Files expected = Uninterrupted(inputs);
  // Room for the outputs before the victim (a page of slack each) and half of the victim's.
  const uint64_t room = testing::FullDiskRoom(inputs, expected, GetParam().prefix);
  // Also the per-file limit of the fallback: the victim's output must exceed it, no other may.
  ASSERT_LT(room, expected.at(OutputPath(GetParam().prefix, testing::kFullDiskVictim)).size());

  const fs::path folder = root_.Path() / "disk";
  testing::FullDisk disk(folder, 4 << 20);
  std::cout << "[ fault    ] full disk by " << disk.How() << "\n";
  testing::Lay(inputs, folder);
  disk.LeaveRoom(room);

  const testing::ChildEnd end =
      testing::RunProgram(VELTO_RESIZE_PROGRAM, Arguments(inputs), folder, [&disk] { disk.Apply(); });
  ExpectFailureMessage(end, testing::kFullDiskVictim);
  Files after = testing::Snapshot(folder);
  after.erase(".filler");
  testing::ExpectStoppedAt(inputs, testing::kFullDiskVictim, GetParam(), expected, after);
}

TEST_P(DiskFault, AReadOnlyFolderEndsTheBatchAtItsFirstFile) {
  const Files inputs = testing::ReadOnlyBatch();
  const Files expected = Uninterrupted(inputs);

  const fs::path folder = root_.Path() / "work";
  testing::Lay(inputs, folder);
  testing::ReadOnlyFolder readOnly(folder / "b");
  if (readOnly.How() == testing::ReadOnlyFolder::Way::kNone)
    GTEST_SKIP() << "no read-only folder: " << readOnly.Description();
  std::cout << "[ fault    ] read-only folder by " << readOnly.Description() << "\n";

  const testing::ChildEnd end =
      testing::RunProgram(VELTO_RESIZE_PROGRAM, Arguments(inputs), folder, [&readOnly] { readOnly.Apply(); });
  ExpectFailureMessage(end, testing::kReadOnlyVictim);
  testing::ExpectStoppedAt(inputs, testing::kReadOnlyVictim, GetParam(), expected, testing::Snapshot(folder));
}

INSTANTIATE_TEST_SUITE_P(Modes, DiskFault, ::testing::ValuesIn(testing::OutputModes()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace velto
