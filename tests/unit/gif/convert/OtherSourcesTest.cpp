// What an image and a frame do with themselves, with nothing, with pictures, with graphics that
// are not bitmaps and with objects that are no pictures at all.

#include <gtest/gtest.h>

#include "ConvertTestSupport.h"
#include "gif/GIFImage.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "unit/gif/dib/ExpectFailure.h"

namespace velto::test {
namespace {

// A picture of one colour. It hands a bitmap of assignedColour to the platform's assignment
// unless refuseAssign, and draws itself in drawnColour.
class SolidGraphic : public TGraphic {
 public:
  // Width or height 0 makes the graphic empty, which EmptyGraphicGivesAnEmptyFrame uses.
  SolidGraphic(int width, int height, TColor drawn, TColor assigned, bool refuseAssign)
      : width_(width), height_(height), drawn_(drawn), assigned_(assigned), refuse_(refuseAssign) {}
  std::string ClassName() const override { return "SolidGraphic"; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetWidth(int width) override { width_ = width; }
  void SetHeight(int height) override { height_ = height; }
  bool Empty() const override { return width_ == 0 || height_ == 0; }
  void Draw(TCanvas& canvas, const TRect& rect) override {
    canvas.Brush.Color = drawn_;
    canvas.FillRect(rect);
  }
  // When refusing, or when the target is not a bitmap, this defers to the base TGraphic::AssignTo.
  // With refusal the import ends up drawing the graphic in drawn_ instead.
  void AssignTo(TPersistent& dest) const override {
    auto* bitmap = dynamic_cast<TBitmap*>(&dest);
    if (refuse_ || !bitmap) return TGraphic::AssignTo(dest);
    // Fills the target as a 24-bit bitmap of the graphic's own size in one colour.
    FillBitmap(*bitmap, pf24bit, width_, height_, [this](int, int) { return assigned_; });
  }
  // Loading and saving do nothing, since no test streams this graphic.
  void LoadFromStream(TStream&) override {}
  void SaveToStream(TStream&) override {}

 private:
  int width_, height_;
  TColor drawn_, assigned_;
  bool refuse_;
};

// Red and blue land on different cube indices, 180 and 5, so a frame shows which of the two routes
// was taken.
constexpr TColor kDrawn = RGB(255, 0, 0), kAssigned = RGB(0, 0, 255);

// Each pixel must carry the cube index of the expected colour, as the default reduction maps it.
void ExpectSolidFrame(TGIFImage& image, int width, int height, TColor colour) {
  ASSERT_EQ(image.Frames().ItemCount(), 1);
  TGIFSubImage& frame = *image.Frames().ItemAt(0);
  ASSERT_EQ(frame.PlacementRect(), Rect(0, 0, width, height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ASSERT_EQ(frame.PixelAt(x, y), CubeIndex(colour)) << x << "," << y;
}

TEST(GraphicImport, AssignableGraphicComesThroughTheBitmapAssignment) {
  SolidGraphic graphic(6, 4, kDrawn, kAssigned, false);
  TGIFImage image;
  image.Assign(&graphic);
  ExpectSolidFrame(image, 6, 4, kAssigned);
}

TEST(GraphicImport, GraphicTheBitmapRefusesIsDrawnInstead) {
  SolidGraphic graphic(6, 4, kDrawn, kAssigned, true);
  TGIFImage image;
  image.Assign(&graphic);
  ExpectSolidFrame(image, 6, 4, kDrawn);
}

// A zero-width graphic still gives one frame, but that frame is empty.
TEST(GraphicImport, EmptyGraphicGivesAnEmptyFrame) {
  SolidGraphic graphic(0, 4, kDrawn, kAssigned, false);
  TGIFImage image;
  image.Assign(&graphic);
  ASSERT_EQ(image.Frames().ItemCount(), 1);
  EXPECT_TRUE(image.Frames().ItemAt(0)->IsEmpty());
}

// A picture is imported through the graphic it holds: first the refusing SolidGraphic, drawn as
// red.
TEST(GraphicImport, PictureIsImportedThroughItsGraphic) {
  TPicture picture;
  picture.SetGraphic(std::make_unique<SolidGraphic>(3, 5, kDrawn, kAssigned, true));
  TGIFImage image;
  image.Assign(&picture);
  ExpectSolidFrame(image, 3, 5, kDrawn);

  // Filling the picture's bitmap leaves it holding a 2 x 2 blue picture, and the second Assign
  // follows that.
  FillBitmap(picture.Bitmap(), pf24bit, 2, 2, [](int, int) { return kAssigned; });
  image.Assign(&picture);
  ExpectSolidFrame(image, 2, 2, kAssigned);
}

// Assigning the image to itself keeps its frame. Assigning nullptr clears frames and screen size.
TEST(ImageAssign, SelfAndNothing) {
  TBitmap source;
  FillBitmap(source, pf24bit, 3, 2, Scatter);
  TGIFImage image;
  image.Assign(&source);
  image.Assign(&image);
  EXPECT_EQ(image.Frames().ItemCount(), 1);
  image.Assign(nullptr);
  EXPECT_EQ(image.Frames().ItemCount(), 0);
  EXPECT_EQ(image.Width(), 0);
}

// A colour map is no picture. Assign raises EConvertError naming both classes, and the image is
// already empty when it throws.
TEST(ImageAssign, ObjectThatIsNoPictureRaisesTheConversionErrorForTheImage) {
  TBitmap source;
  FillBitmap(source, pf24bit, 3, 2, Scatter);
  TGIFImage image, other;
  image.Assign(&source);
  ExpectFailure<EConvertError>([&] { image.Assign(&other.GlobalColors()); },
                               "无法将 TGIFGlobalColorMap 赋值给 TGIFImage");
  EXPECT_EQ(image.Frames().ItemCount(), 0) << "the image was reset first";
}

// A frame behaves like the image: self-assignment keeps it, a colour map raises, and nullptr
// empties it.
TEST(FrameAssign, SelfNothingAndObjectsThatAreNoPictures) {
  TBitmap source;
  FillBitmap(source, pf24bit, 3, 2, Scatter);
  TGIFImage image;
  image.Assign(&source);
  TGIFSubImage& frame = *image.Frames().ItemAt(0);
  frame.Assign(&frame);
  EXPECT_FALSE(frame.IsEmpty());
  ExpectFailure<EConvertError>([&] { frame.Assign(&image.GlobalColors()); },
                               "无法将 TGIFGlobalColorMap 赋值给 TGIFSubImage");
  frame.Assign(nullptr);
  EXPECT_TRUE(frame.IsEmpty());
}

// AddFrame returns the new frame's index, 1. It widens the screen from 3 to 5 to fit the 5 x 1
// bitmap, whose pixel (4, 0) maps to red's cube index 180.
TEST(FrameAssign, AddFrameAppendsAnImportedBitmap) {
  TBitmap first, second;
  FillBitmap(first, pf24bit, 3, 2, Scatter);
  FillBitmap(second, pf24bit, 5, 1, [](int, int) { return kDrawn; });
  TGIFImage image;
  image.Assign(&first);
  EXPECT_EQ(image.AddFrame(second), 1);
  EXPECT_EQ(image.Width(), 5);
  EXPECT_EQ(image.Frames().ItemAt(1)->PixelAt(4, 0), CubeIndex(kDrawn));
}

}  // namespace
}  // namespace velto::test
