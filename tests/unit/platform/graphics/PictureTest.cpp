/*
 * Checks how TPicture picks and swaps graphics. LoadFromFile chooses a graphic class from the
 * file's extension, whatever its letter case. It refuses an extension no class is registered for
 * with an EInvalidGraphic naming it. Classes added through RegisterFileFormat are found until
 * UnregisterFileFormat removes them. Each test builds its files in a TempDir and reads them back
 * through a fresh TPicture.
 */
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "support/TempDir.h"

namespace velto {
namespace {

TEST(Picture, PicksTheGraphicByExtensionInAnyCase) {
  testing::TempDir dir;
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(3, 2);
  bitmap.SetPixel(2, 1, RGB(9, 8, 7));
  // The mixed-case name is what makes this a test of case-blind matching; a lower-case name would
  // pass with an exact match too.
  bitmap.SaveToFile(dir.File("a.BmP"));

  TPicture picture;
  picture.LoadFromFile(dir.File("a.BmP"));
  ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 3);
  EXPECT_EQ(picture.Bitmap().Pixel(2, 1), RGB(9, 8, 7));
}

TEST(Picture, AnUnknownExtensionIsRefusedWithItsName) {
  TPicture picture;
  for (const char* name : {"x.png", "x", "dir.v/x"}) {
    SCOPED_TRACE(name);
    // Only "x.png" has an extension; in "dir.v/x" the dot belongs to the folder, so for both other
    // names the message carries an empty extension between "(." and ")".
    const std::string ext = std::string(name) == "x.png" ? "png" : "";
    try {
      picture.LoadFromFile(name);
      FAIL();
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "未知图像文件扩展名 (." + ext + ")");
    }
  }
}

TEST(Picture, RegisteredClassesAreFoundAndBitmapReplacesOtherGraphics) {
  struct Fake : TGraphic {
    std::string ClassName() const override { return "TFake"; }
    int Width() const override { return 1; }
    int Height() const override { return 1; }
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    bool Empty() const override { return false; }
    void Draw(TCanvas&, const TRect&) override {}
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) override {}
  };
  // Registered as "FAKE" but loaded from ".fake" and described as "fake", so registration, lookup
  // and removal all ignore case.
  TPicture::RegisterFileFormat("FAKE", "假", [] { return std::make_unique<Fake>(); });
  testing::TempDir dir;
  // An empty file is enough, since Fake::LoadFromStream reads nothing.
  TMemoryStream().SaveToFile(dir.File("p.fake"));
  TPicture picture;
  picture.LoadFromFile(dir.File("p.fake"));
  EXPECT_EQ(picture.Graphic()->ClassName(), "TFake");
  EXPECT_EQ(TPicture::FileFormatDescription("fake"), "假");
  // Asking for Bitmap() while another graphic is held replaces it with an empty TBitmap, which
  // then becomes Graphic().
  TBitmap& bitmap = picture.Bitmap();
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(picture.Graphic(), &bitmap);
  TPicture::UnregisterFileFormat("fake");
  EXPECT_THROW(picture.LoadFromFile(dir.File("p.fake")), EInvalidGraphic);
}

}  // namespace
}  // namespace velto
