// Both BMP grades read their source a row at a time from the file. On every BMP of the corpora
// and on hand-made awkward ones, to 1, 2, 3, 17 and 1031 pixels, the written file must be the one
// the whole-picture way writes, or the call must fail with its message and write nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/workers/koda.h"
#include "app/workers/koda_support.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "support/TempDir.h"
#include "tests/unit/app/GifCorpus.h"
#include "tests/unit/platform/bmp/AwkwardBmps.h"
#include "tests/unit/platform/bmp/BmpTestSupport.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using testing::Outcome;

// The fast grade before it streamed: load the whole picture and draw it at the target's size.
void DrawWhole(const std::string& source, const std::string& output, int target) {
  TBitmap loaded;
  loaded.LoadFromFile(source);
  auto drawn = koda::NewBitmap(ScaledSize(loaded.Width(), loaded.Height(), target));
  drawn->Canvas().StretchDraw(drawn->Canvas().ClipRect(), loaded);
  drawn->SaveToFile(output);
}

// The quality grade before it streamed: load the whole picture and resample it.
void ResampleWhole(const std::string& source, const std::string& output, int target) {
  TBitmap loaded;
  loaded.LoadFromFile(source);
  auto resized = koda::NewBitmap(ScaledSize(loaded.Width(), loaded.Height(), target));
  koda::StretchWithFilter(loaded, *resized, koda::kLanczos3FilterIndex);
  resized->SaveToFile(output);
}

struct Grade {
  const char* name;
  void (*streamed)(const std::string&, const WorkerSettings&);
  void (*whole)(const std::string&, const std::string&, int);
};

const Grade kGrades[] = {{"fast", ResizeBmpFast, DrawWhole}, {"quality", ResizeBmpQuality, ResampleWhole}};

void ExpectSameOutcomes(const fs::path& original, const fs::path& folder) {
  SCOPED_TRACE(original.string());
  const fs::path source = folder / "source.bmp";
  const fs::path output = folder / "mini-source.bmp";
  const fs::path expected = folder / "expected.bmp";
  fs::copy_file(original, source, fs::copy_options::overwrite_existing);
  for (const Grade& grade : kGrades) {
    for (const int target : {1, 2, 3, 17, 1031}) {
      SCOPED_TRACE(::testing::Message() << grade.name << " to " << target);
      fs::remove(output);
      fs::remove(expected);
      const std::string got =
          Outcome([&] { grade.streamed(source.string(), {std::to_string(target), 5, 89, "mini-", {}}); }, output);
      const std::string want = Outcome([&] { grade.whole(source.string(), expected.string(), target); }, expected);
      ASSERT_FALSE(want.empty());
      ASSERT_TRUE(got == want) << got.substr(0, 80) << " instead of " << want.substr(0, 80);
      if (want.starts_with("failed: ")) {
        EXPECT_FALSE(fs::exists(output)) << "a failed resize wrote its output";
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "left a file behind";
      }
    }
  }
}

TEST(ResizeBmpStreaming, CorpusFilesGiveTheWholePicturesFiles) {
  const testing::TempDir folder;
  const std::vector<fs::path> files = test::CorpusBmps();
  ASSERT_GT(files.size(), 80u);
  for (const fs::path& file : files) ExpectSameOutcomes(file, folder.Path());
}

TEST(ResizeBmpStreaming, AwkwardFilesGiveTheWholePicturesFiles) {
  const testing::TempDir folder;
  const testing::TempDir made;
  for (const test::MadeBmp& file : test::AwkwardBmps()) {
    const fs::path path = made.Path() / (file.name + ".bmp");
    test::WriteBytes(path, file.bytes);
    ExpectSameOutcomes(path, folder.Path());
  }
}

}  // namespace
}  // namespace velto
