// The JPEG workers and EXIF orientation: the eight fixtures hold one picture stored turned and
// mirrored each way its tag undoes, so every upright output must look alike.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/workers/koda.h"
#include "platform/graphics/Bitmap.h"
#include "platform/jpeg/JPEGImage.h"
#include "support/TempDir.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

// The picture as stored, its tag not applied.
std::unique_ptr<TBitmap> Stored(const std::string& path) {
  TJPEGImage jpeg;
  jpeg.LoadFromFile(path);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Assign(&jpeg);
  bitmap->SetPixelFormat(pf24bit);
  return bitmap;
}

double MeanDifference(const TBitmap& a, const TBitmap& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < 3 * a.Width(); ++x) sum += std::abs(a.ScanLine(y)[x] - b.ScanLine(y)[x]);
  return sum / (3.0 * a.Width() * a.Height());
}

class PhotoWorkers : public ::testing::Test {
 protected:
  std::string Fixture(int tag) {
    const std::string name = "orientation-" + std::to_string(tag) + ".jpg";
    fs::copy_file(fs::path(VELTO_TEST_DATA_DIR) / "orientation" / name, folder.Path() / name,
                  fs::copy_options::overwrite_existing);
    return folder.File(name);
  }
  void TearDown() override { SetHonourPhotoMetadata(true); }
  testing::TempDir folder;
};

using Worker = void (*)(const std::string&, const WorkerSettings&);

TEST_F(PhotoWorkers, EveryOrientationResizesUprightInBothGrades) {
  for (Worker worker : {ResizeJpgFast, ResizeJpgQuality}) {
    worker(Fixture(1), {"28", 5, 89, "small-", {}});
    const auto reference = Stored(folder.File("small-orientation-1.jpg"));
    ASSERT_EQ(reference->Width(), 28);
    for (int tag = 2; tag <= 8; ++tag) {
      SCOPED_TRACE(tag);
      worker(Fixture(tag), {"28", 5, 89, "small-", {}});
      const std::string output = folder.File("small-orientation-" + std::to_string(tag) + ".jpg");
      const auto upright = Stored(output);
      ASSERT_EQ(upright->Width(), 28);
      ASSERT_EQ(upright->Height(), 12);
      // Turned the wrong way, whole quadrants differ by a hundred levels and more.
      EXPECT_LT(MeanDifference(*upright, *reference), 6.0);
      TJPEGImage written;
      written.SetUseMetadata(true);
      written.LoadFromFile(output);
      EXPECT_EQ(written.Orientation(), 1);
      EXPECT_FALSE(written.Metadata().Empty());
    }
  }
}

TEST_F(PhotoWorkers, RotationTurnsTheUprightPicture) {
  RotateImageFile(Fixture(6), 0, 89, "right-");
  // Upright 56 x 24, turned a quarter: 24 x 56, with Orientation 1 in the output.
  const auto turned = Stored(folder.File("right-orientation-6.jpg"));
  EXPECT_EQ(turned->Width(), 24);
  EXPECT_EQ(turned->Height(), 56);
  TJPEGImage written;
  written.SetUseMetadata(true);
  written.LoadFromFile(folder.File("right-orientation-6.jpg"));
  EXPECT_EQ(written.Orientation(), 1);
  EXPECT_FALSE(written.Metadata().Empty());
}

TEST_F(PhotoWorkers, SwitchedOffTheStoredPixelsAreResizedAndNothingIsCarried) {
  SetHonourPhotoMetadata(false);
  ResizeJpgQuality(Fixture(6), {"28", 5, 89, "small-", {}});
  const std::string output = folder.File("small-orientation-6.jpg");
  const auto stored = Stored(output);
  EXPECT_EQ(stored->Width(), 12);
  EXPECT_EQ(stored->Height(), 28);
  TJPEGImage written;
  written.SetUseMetadata(true);
  written.LoadFromFile(output);
  EXPECT_TRUE(written.Metadata().Empty());
}

}  // namespace
}  // namespace velto
