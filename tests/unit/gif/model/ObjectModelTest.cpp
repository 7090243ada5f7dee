// Image, frames and their lists: placement, screen size, reset, ownership, palette handles.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "GIFTestSupport.h"
#include "gif/GIFControlExtension.h"
#include "gif/GIFImage.h"
#include "gif/GIFRegistration.h"
#include "gif/GIFTextExtensions.h"
#include "gif/coding/GIFErrors.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"

namespace velto::test {
namespace {

using Messages = std::vector<std::string>;

TEST(GIFImage, StartsEmptyWithTheDefaultOptions) {
  TGIFImage image;
  EXPECT_TRUE(image.Empty());
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(image.Height(), 0);
  EXPECT_EQ(image.PaintFlags, 0x060F);
  EXPECT_EQ(image.ReductionMethod, rdWebCube);
  EXPECT_EQ(image.PaletteBits, 8);
  EXPECT_EQ(image.DiffusionKind, dkNearest);
  EXPECT_EQ(image.CompressionKind, CompressLZW);
  EXPECT_EQ(image.AnimationSpeedPercent, 100);
  EXPECT_EQ(image.BackgroundOverride, 0x1FFFFFFF);
  EXPECT_FALSE(image.DitherWhenPainting()) << "the screen is never paletted here";
  image.PaintFlags = paintDither;
  // Setting the paintDither flag alone turns dithering on.
  EXPECT_TRUE(image.DitherWhenPainting());
}

TEST(GIFPlacement, AnEmptyScreenGrowsSilentlyToTheFirstFrame) {
  TGIFImage image;
  WarningLog log(image);
  auto frame = std::make_unique<TGIFSubImage>(&image);
  // The empty screen grows to 2 + 10 = 12 by 3 + 5 = 8 without warning, and the buffer holds 10 ×
  // 5 = 50 pixels.
  frame->SetPlacement(2, 3, 10, 5);
  EXPECT_EQ(image.Width(), 12);
  EXPECT_EQ(image.Height(), 8);
  EXPECT_TRUE(log.messages.empty());
  EXPECT_EQ(frame->PixelBufferSize(), 50);
  // The rectangle's last two values are right and bottom edges, not a size.
  EXPECT_EQ(frame->PlacementRect(), Rect(2, 3, 12, 8));
}

TEST(GIFPlacement, GrowingAScreenInUseWarns) {
  // On a 12 by 8 screen, each edge passed adds its warning, width before height, then one
  // outside-screen warning: 5 + 10 = 15 passes 12, 7 + 2 = 9 passes 8, and the last case passes
  // both. The screen grows all the same.
  struct Case {
    int left, top, width, height;
    Messages warnings;
  } cases[] = {
      {0, 0, 12, 8, {}},
      {5, 0, 10, 2, {gifmsg::kWidthTooSmall, gifmsg::kFrameOutsideScreen}},
      {0, 7, 2, 2, {gifmsg::kHeightTooSmall, gifmsg::kFrameOutsideScreen}},
      {11, 7, 2, 2, {gifmsg::kWidthTooSmall, gifmsg::kHeightTooSmall, gifmsg::kFrameOutsideScreen}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " " << c.width << "x" << c.height);
    TGIFImage image;
    image.SetWidth(12);
    image.SetHeight(8);
    WarningLog log(image);
    // The frame is never added to the image, yet placing it resizes and warns through its parent.
    TGIFSubImage frame(&image);
    frame.SetPlacement(c.left, c.top, c.width, c.height);
    EXPECT_EQ(log.messages, c.warnings);
    EXPECT_EQ(image.Width(), std::max(12, c.left + c.width));
    EXPECT_EQ(image.Height(), std::max(8, c.top + c.height));
  }
}

TEST(GIFPlacement, ANewSizeReallocatesThePixelsAndTheSameSizeKeepsThem) {
  TGIFImage image;
  TGIFSubImage& frame = AddIndexedFrame(image, 3, 2, {1, 2, 3, 4, 5, 6}, {RGB(1, 1, 1)});
  // Moving keeps the size, so the buffer stays.
  frame.SetLeft(4);
  frame.SetTop(1);
  EXPECT_EQ(FramePixels(frame), (Bytes{1, 2, 3, 4, 5, 6})) << "moving keeps the pixels";
  frame.SetWidth(5);
  EXPECT_EQ(FramePixels(frame), Bytes(10, 0)) << "a new width gives a new zero-filled buffer";
  // Marks the buffer so the next check shows a height change also starts from zeros.
  frame.PixelBuffer()[9] = 7;
  frame.SetHeight(3);
  EXPECT_EQ(FramePixels(frame), Bytes(15, 0));
  // Zero area, which IsEmpty reports.
  frame.SetHeight(0);
  EXPECT_EQ(frame.PixelBufferSize(), 0);
  EXPECT_TRUE(frame.IsEmpty());
}

TEST(GIFPlacement, ANewSizeDropsTheCachedFrameBitmap) {
  TGIFImage image;
  TGIFSubImage& frame = AddIndexedFrame(image, 2, 2, {0, 0, 0, 0}, {RGB(1, 1, 1)});
  // The cache is filled, and moving keeps it because the size is unchanged.
  frame.NewFrameBitmap();
  frame.SetLeft(1);
  // The cached bitmap as it is, without building one on demand.
  EXPECT_NE(std::as_const(frame).FrameBitmap(), nullptr);
  frame.SetWidth(3);
  EXPECT_EQ(std::as_const(frame).FrameBitmap(), nullptr);
}

TEST(GIFPixels, CoordinatesOutsideTheFrameRaise) {
  TGIFImage image;
  TGIFSubImage& frame = AddIndexedFrame(image, 3, 2, {1, 2, 3, 4, 5, 6}, {RGB(1, 1, 1)});
  // Row-major: (2, 1) is offset 1 × 3 + 2 = 5, holding 6, and row 1 starts at offset 3, holding 4.
  EXPECT_EQ(frame.PixelAt(2, 1), 6);
  EXPECT_EQ(frame.RowPointer(1)[0], 4);
  // One step past each edge on both axes raises instead of clamping.
  const std::pair<int, int> outside[] = {{-1, 0}, {3, 0}, {0, -1}, {0, 2}};
  for (auto [x, y] : outside) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    try {
      frame.PixelAt(x, y);
      ADD_FAILURE() << "no exception";
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Message(), gifmsg::kInvalidPixelCoordinate);
    }
  }
}

TEST(GIFPixels, AFrameOfZeroAreaHasNoPixelsToGive) {
  TGIFImage image;
  TGIFSubImage frame(&image);
  // Zero width with height 4 leaves no buffer, so even a row inside the height raises kImageEmpty.
  frame.SetPlacement(0, 0, 0, 4);
  EXPECT_EQ(frame.PixelBufferSize(), 0);
  try {
    frame.RowPointer(1);
    ADD_FAILURE() << "no exception";
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Message(), gifmsg::kImageEmpty);
  }
}

TEST(GIFImage, SetWidthAndHeightRefuseToCutAFrame) {
  TGIFImage image;
  // The 3 by 2 frame at (1, 2) grows the empty screen to 4 by 4.
  AddIndexedFrame(image, 3, 2, Bytes(6), {}).SetPlacement(1, 2, 3, 2);
  int changes = 0;
  // Counts changes, to show that refused and unchanged sets fire none.
  image.OnChange = [&](TPersistent*) { ++changes; };
  const struct {
    std::function<void()> action;
    const char* message;
  } refused[] = {{[&] { image.SetWidth(3); }, gifmsg::kWidthTooSmall},
                 {[&] { image.SetHeight(3); }, gifmsg::kHeightTooSmall}};
  for (const auto& c : refused) {
    try {
      c.action();
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_EQ(image.Width(), 4);
  EXPECT_EQ(image.Height(), 4);
  image.SetWidth(4);
  EXPECT_EQ(changes, 0) << "the same width is no change";
  // The new width fires one change; height 4 equals the current one and fires none.
  image.SetWidth(9);
  image.SetHeight(4);
  EXPECT_EQ(image.Width(), 9);
  EXPECT_EQ(changes, 1);
}

TEST(GIFImage, ResetKeepsBackgroundIndexAndAspectByte) {
  TGIFImage image;
  // Flags 0x80 mark a global table whose size bits 0 mean two entries, the six colour bytes;
  // background index 1 and aspect byte 49 follow.
  LoadBytes(image, GifBuilder()
                       .Header(2, 1, 0x80, 1, 49)
                       .Colors({0, 0, 0, 255, 255, 255})
                       .Descriptor(0, 0, 2, 1)
                       .ImageData(1, {0, 1}, 2, 1)
                       .Raw({0x3B})
                       .Get());
  ASSERT_EQ(image.Frames().ItemCount(), 1);
  image.Reset();
  const TGIFScreenRecord& screen = image.ScreenHeader().ScreenRecord;
  EXPECT_TRUE(image.Empty());
  EXPECT_EQ(image.GlobalColors().EntryCount(), 0);
  EXPECT_EQ(screen.LogicalWidth, 0);
  EXPECT_EQ(screen.LogicalHeight, 0);
  EXPECT_EQ(screen.BackgroundIndex, 1);
  EXPECT_EQ(screen.AspectByte, 49);
  EXPECT_EQ(screen.ScreenFlags, 0x77) << "no table at all: resolution and size fields of -1";

  // A picture built afresh in the reset image is written with the kept bytes.
  AddIndexedFrame(image, 1, 1, {0}, {RGB(9, 9, 9)});
  const Bytes saved = SaveBytes(image);
  // After the six-byte signature, four size bytes and the flags byte, offset 11 is the background
  // index and 12 the aspect byte.
  EXPECT_EQ(saved[11], 1);
  EXPECT_EQ(saved[12], 49);
}

TEST(GIFOwnership, AFrameDestroyedDirectlyLeavesTheImage) {
  TGIFImage image;
  TGIFSubImage& first = AddIndexedFrame(image, 1, 1, {0}, {});
  TGIFSubImage& second = AddIndexedFrame(image, 1, 1, {0}, {});
  // Destroying a frame takes it out of its image's list.
  delete &first;  // as any owner of a raw frame pointer may
  ASSERT_EQ(image.Frames().ItemCount(), 1);
  EXPECT_EQ(image.Frames().ItemAt(0), &second);

  // Detach unlinks the frame and hands ownership back; a second Detach of the same pointer finds
  // nothing.
  std::unique_ptr<TGIFItem> detached = image.Frames().Detach(&second);
  EXPECT_EQ(detached.get(), &second);
  EXPECT_EQ(image.Frames().ItemCount(), 0);
  EXPECT_EQ(image.Frames().Detach(&second), nullptr);
  // Destroying a detached frame leaves the list alone.
  detached.reset();
  EXPECT_EQ(image.Frames().ItemCount(), 0);
}

TEST(GIFOwnership, AnExtensionDestroyedDirectlyLeavesItsFrame) {
  TGIFImage image;
  TGIFSubImage& frame = AddIndexedFrame(image, 1, 1, {0}, {});
  auto comment = std::make_unique<TGIFCommentExtension>(frame);
  TGIFCommentExtension* kept = comment.get();
  frame.ExtensionBlocks().Append(std::move(comment));
  auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
  control->SetTransparentFlag(true);
  TGIFGraphicControlExtension* controlBlock = control.get();
  frame.ExtensionBlocks().Append(std::move(control));
  EXPECT_EQ(frame.ControlBlock(), controlBlock);
  EXPECT_TRUE(frame.HasTransparency());

  // Deleting the control extension unlinks it, clears the frame's control block and its
  // transparency, and leaves the comment.
  delete controlBlock;
  ASSERT_EQ(frame.ExtensionBlocks().ItemCount(), 1);
  EXPECT_EQ(frame.ExtensionBlocks().ItemAt(0), kept);
  EXPECT_EQ(frame.ControlBlock(), nullptr);
  EXPECT_FALSE(frame.HasTransparency());

  frame.ExtensionBlocks().DeleteAt(0);
  EXPECT_EQ(frame.ExtensionBlocks().ItemCount(), 0);
}

// An image destroyed with frames that hold extensions frees everything once (the sanitizer build
// would see a double free or a leak).
TEST(GIFOwnership, DestroyingTheImageFreesFramesAndExtensions) {
  auto image = std::make_unique<TGIFImage>();
  for (int i = 0; i < 3; ++i) {
    TGIFSubImage& frame = AddIndexedFrame(*image, 1, 1, {0}, {RGB(1, 2, 3)});
    // Each of the three frames owns a control and a comment extension.
    frame.ExtensionBlocks().Append(std::make_unique<TGIFGraphicControlExtension>(frame));
    frame.ExtensionBlocks().Append(std::make_unique<TGIFCommentExtension>(frame));
  }
  // The middle frame goes with its extensions, and the other two stay.
  image->Frames().DeleteAt(1);
  EXPECT_EQ(image->Frames().ItemCount(), 2);
  image.reset();
}

TEST(GIFOwnership, AFrameMadeForAnotherImageJoinsTheOneItIsAddedTo) {
  TGIFImage maker;
  TGIFImage image;
  WarningLog log(image);
  // Both the frame and its comment start out belonging to maker.
  auto frame = std::make_unique<TGIFSubImage>(&maker);
  auto comment = std::make_unique<TGIFCommentExtension>(*frame);
  TGIFCommentExtension& added = *comment;
  frame->ExtensionBlocks().Append(std::move(comment));
  TGIFSubImage& joined = *frame;
  // Adding reparents the frame and the extensions it already holds.
  image.AddFrame(std::move(frame));
  EXPECT_EQ(joined.ParentImage(), &image);
  EXPECT_EQ(added.ParentImage(), &image);
  joined.SetWidth(3);
  EXPECT_EQ(image.Width(), 3);
  // Growth follows the frame to the image it joined.
  EXPECT_EQ(maker.Width(), 0);
}

TEST(GIFImage, AddFrameRefusesWhatIsNoGraphic) {
  TGIFImage image;
  int changes = 0;
  image.OnChange = [&](TPersistent*) { ++changes; };
  // Each add returns the new index and fires one change.
  EXPECT_EQ(image.AddFrame(std::make_unique<TGIFSubImage>(&image)), 0);
  EXPECT_EQ(image.AddFrame(std::make_unique<TGIFSubImage>(&image)), 1);
  EXPECT_EQ(changes, 2);
  try {
    // The global colour table is no frame; it is refused and the list stays at two.
    image.AddFrame(image.GlobalColors());
    ADD_FAILURE() << "no exception";
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Message(), gifmsg::kUnsupportedOperation);
  }
  EXPECT_EQ(image.Frames().ItemCount(), 2);
}

TEST(GIFImage, AssignOfNothingResetsAndOfItselfKeepsAll) {
  TGIFImage image;
  AddIndexedFrame(image, 2, 2, Bytes(4), {});
  // Assigning an image to itself leaves its frame in place.
  image.Assign(&image);
  EXPECT_EQ(image.Frames().ItemCount(), 1);
  // A null source empties the image, screen size included.
  image.Assign(nullptr);
  EXPECT_TRUE(image.Empty());
  EXPECT_EQ(image.Width(), 0);
}

TEST(GIFFrame, ActiveColorsPrefersTheLocalTable) {
  TGIFImage image;
  TGIFSubImage& frame = AddIndexedFrame(image, 1, 1, {0}, {});
  // With both tables empty, the local one is returned.
  EXPECT_EQ(&frame.ActiveColors(), &frame.LocalColors()) << "both empty";
  image.GlobalColors().AppendColor(RGB(1, 1, 1));
  // A non-empty global table wins over an empty local one.
  EXPECT_EQ(&frame.ActiveColors(), &image.GlobalColors());
  frame.LocalColors().AppendColor(RGB(2, 2, 2));
  EXPECT_EQ(&frame.ActiveColors(), &frame.LocalColors());
}

TEST(GIFPalette, TheGlobalTableGivesACachedHandleUntilItChanges) {
  TGIFImage image;
  EXPECT_EQ(image.Palette(), nullptr) << "no frames, no table";
  image.GlobalColors().AppendColor(RGB(1, 2, 3));
  // Built on first call and returned again while the table is unchanged.
  HPALETTE first = image.Palette();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(image.Palette(), first);
  // Appending makes the next call build a new handle with both entries.
  image.GlobalColors().AppendColor(RGB(4, 5, 6));
  HPALETTE second = image.Palette();
  EXPECT_NE(second, first);
  ASSERT_EQ(second->palPalEntry.size(), 2u);
  EXPECT_EQ(second->palPalEntry[1], (TPaletteEntry{4, 5, 6, PC_NOCOLLAPSE}));
  image.PaintFlags = paintDither;
  // Clearing the handle makes the next call build it afresh, now for dithering.
  image.SetPalette(nullptr);
  EXPECT_EQ(image.Palette()->palPalEntry.size(), 216u) << "dithering paints with the cube";
}

TEST(GIFPalette, WithoutAGlobalTableTheFirstFrameAnswers) {
  TGIFImage image;
  TGIFSubImage& frame = AddIndexedFrame(image, 1, 1, {0}, {RGB(7, 8, 9)});
  // Without a global table the palette comes from the first frame's local colours.
  HPALETTE palette = image.Palette();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->palPalEntry[0], (TPaletteEntry{7, 8, 9, PC_NOCOLLAPSE}));
  EXPECT_EQ(frame.FramePaletteHandle(), palette) << "the frame caches its handle";

  // Clearing the local table and the cached handle leaves no colours anywhere, so the next query
  // raises kNoColorTable.
  frame.LocalColors().Reset();
  frame.SetFramePalette(nullptr);
  try {
    image.Palette();
    ADD_FAILURE() << "a frame without colours asks the image again";
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Message(), gifmsg::kNoColorTable);
  }
  image.GlobalColors().AppendColor(RGB(1, 1, 1));
  EXPECT_NO_THROW(image.Palette()) << "the query guard is released after an error";
}

TEST(GIFImage, RegistersWithThePictureForGifFiles) {
  // Registering ties GIF files to TGIFImage; both spellings of the extension find the same
  // description.
  RegisterGIFImage();
  EXPECT_EQ(TPicture::FileFormatDescription("GIF"), "GIF 图像");
  EXPECT_EQ(TPicture::FileFormatDescription("gif"), "GIF 图像");

  TGIFImage image;
  AddIndexedFrame(image, 2, 1, {0, 1}, {RGB(0, 0, 0), RGB(255, 255, 255)});
  // The process id keeps concurrent runs from sharing a folder.
  const std::string folder = testing::TempDir() + "/gif-registration-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  // An upper-case extension still loads as a TGIFImage through TPicture.
  const std::string file = folder + "/picture.GIF";
  image.SaveToFile(file);
  TPicture picture;
  picture.LoadFromFile(file);
  auto* loaded = dynamic_cast<TGIFImage*>(picture.Graphic());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Width(), 2);
  std::filesystem::remove_all(folder);

  UnregisterGIFImage();
  // Unregistering removes the description.
  EXPECT_EQ(TPicture::FileFormatDescription("gif"), "");
}

}  // namespace
}  // namespace velto::test
