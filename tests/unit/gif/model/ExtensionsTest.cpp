// Extension blocks: the registries, each kind's bytes in and out, and their damaged forms.

#include <gtest/gtest.h>

#include "GIFTestSupport.h"
#include "gif/GIFAppExtensions.h"
#include "gif/GIFControlExtension.h"
#include "gif/GIFExtensionRegistry.h"
#include "gif/GIFImage.h"
#include "gif/GIFTextExtensions.h"
#include "gif/coding/GIFErrors.h"

namespace velto::test {
namespace {

// An image whose single frame holds the given extension bytes and no image.
Bytes ExtensionsOnlyFile(const Bytes& extensions) {
  // Header(1, 1) gives the 13-byte signature and screen descriptor with flags 0, so no global
  // table follows. The 0x3B trailer comes straight after the extensions, and the tests expect one
  // frame holding them.
  return GifBuilder().Header(1, 1).Raw(extensions).Raw({0x3B}).Get();
}

// Loads the extension bytes as a frame's extensions and returns the image.
std::unique_ptr<TGIFImage> LoadExtensions(const Bytes& extensions) {
  auto image = std::make_unique<TGIFImage>();
  LoadBytes(*image, ExtensionsOnlyFile(extensions));
  return image;
}

// Writes the extension alone, from its 0x21 introducer and label on, so it compares directly with
// bytes a test built.
Bytes Saved(TGIFExtension& extension) {
  TMemoryStream stream;
  extension.SaveToStream(stream);
  return stream.Bytes();
}

TGIFSubImage& OnlyFrame(TGIFImage& image) {
  EXPECT_EQ(image.Frames().ItemCount(), 1);
  return *image.Frames().ItemAt(0);
}

// Gives the message of a GIFException raised by the load, or "no error" so an unexpected success
// fails the comparison readably; other exception types pass through.
std::string LoadError(const Bytes& extensions) {
  TGIFImage image;
  try {
    LoadBytes(image, ExtensionsOnlyFile(extensions));
  } catch (const GIFException& e) {
    return e.Message();
  }
  return "no error";
}

Bytes NetscapeLoop(int repeat) {
  // One loop sub-block: size 3, id 1, the repeat count as a little-endian word, then the
  // terminator; repeat 7 gives 3, 1, 7, 0, 0.
  return GifBuilder().Raw({0x21, 0xFF, 11}).Text("NETSCAPE2.0").Raw({3, 1}).Word(repeat).Raw({0}).Get();
}

TEST(GIFExtensionRegistry, HoldsTheCodecClassesByLabelAndIdentifier) {
  // GIF89a labels: 0x01 plain text, 0xF9 graphic control, 0xFE comment, 0xFF application; 0x02 has
  // no class.
  EXPECT_EQ(ExtensionRegistry().Find(0x01), &TGIFTextExtension::Class);
  EXPECT_EQ(ExtensionRegistry().Find(0xF9), &TGIFGraphicControlExtension::Class);
  EXPECT_EQ(ExtensionRegistry().Find(0xFE), &TGIFCommentExtension::Class);
  EXPECT_EQ(ExtensionRegistry().Find(0xFF), &TGIFApplicationExtension::Class);
  EXPECT_EQ(ExtensionRegistry().Find(0x02), nullptr);
  EXPECT_EQ(AppExtensionRegistry().Find(MakeAppIdentity("NETSCAPE2.0")), &TGIFAppExtNSLoop::Class);
  EXPECT_EQ(AppExtensionRegistry().Find(MakeAppIdentity("ANIMEXTS1.0")), &TGIFAppExtNSLoop::Class);
  EXPECT_EQ(AppExtensionRegistry().Find(MakeAppIdentity("NETSCAPE2.1")), nullptr) << "all 11 bytes count";
}

// A comment class of a program's own, registered after the codec's, takes over the label.
class TRecordingComment : public TGIFCommentExtension {
 public:
  // ClassType returns this descriptor, whose name is what the loaded block reports, so the test
  // below can tell which registration built it.
  static const TGIFExtensionClass Class;
  using TGIFCommentExtension::TGIFCommentExtension;
  const TGIFExtensionClass& ClassType() const override { return Class; }
};
const TGIFExtensionClass TRecordingComment::Class = {"TRecordingComment", &CreateExtension<TRecordingComment>,
                                                     &ResolveToSelf};

TEST(GIFExtensionRegistry, ALaterRegistrationWins) {
  // Both registries are shared by every test, so these additions are undone before the first
  // assertion can end the test early.
  ExtensionRegistry().Add(0xFE, TRecordingComment::Class);
  AppExtensionRegistry().Add(MakeAppIdentity("NETSCAPE2.0"), TGIFUnknownAppExtension::Class);
  const Bytes bytes = GifBuilder().Raw({0x21, 0xFE, 2}).Text("hi").Raw({0}).Raw(NetscapeLoop(7)).Get();
  auto image = LoadExtensions(bytes);
  ExtensionRegistry().Remove(TRecordingComment::Class);
  AppExtensionRegistry().Remove(TGIFUnknownAppExtension::Class);

  TGIFSubImage& frame = OnlyFrame(*image);
  ASSERT_EQ(frame.ExtensionBlocks().ItemCount(), 2);
  EXPECT_EQ(frame.ExtensionBlocks().ItemAt(0)->ClassName(), "TRecordingComment");
  // The NETSCAPE2.0 identifier now resolves to the unknown-application class instead of the loop
  // class.
  EXPECT_EQ(frame.ExtensionBlocks().ItemAt(1)->ClassName(), "TGIFUnknownAppExtension");
  // Removing the later entry lets the earlier one answer again, so registrations stack rather than
  // replace.
  EXPECT_EQ(ExtensionRegistry().Find(0xFE), &TGIFCommentExtension::Class) << "removed again";
  EXPECT_EQ(AppExtensionRegistry().Find(MakeAppIdentity("NETSCAPE2.0")), &TGIFAppExtNSLoop::Class);
}

TEST(GIFLoopExtension, PayloadsLoadAndWriteBack) {
  // "repeat and buffer" holds repeat 0xFFFF = 65535 and a size-5 sub-block with id 2 whose bytes
  // 01 02 03 04 read little-endian as 0x04030201. In "unknown sub-blocks skipped" the sub-blocks
  // with ids 7 and 0 are dropped. In the last case id byte 0x09 masks to 1 and the extra bytes are
  // ignored. A buffer sub-block is written back only when the hint is non-zero.
  struct Case {
    const char* name;
    Bytes payload;
    int repeat;
    uint32_t hint;
    Bytes written;  // the payload as written back
  } cases[] = {
      {"repeat", {3, 1, 5, 0, 0}, 5, 0, {3, 1, 5, 0, 0}},
      {"endless", {3, 1, 0, 0, 0}, 0, 0, {3, 1, 0, 0, 0}},
      {"repeat and buffer", {3, 1, 0xFF, 0xFF, 5, 2, 1, 2, 3, 4, 0}, 65535, 0x04030201,
       {3, 1, 0xFF, 0xFF, 5, 2, 1, 2, 3, 4, 0}},
      {"unknown sub-blocks skipped", {3, 1, 2, 0, 4, 7, 9, 9, 9, 2, 0, 8, 0}, 2, 0, {3, 1, 2, 0, 0}},
      {"id in the low three bits, longer block", {5, 0x09, 3, 0, 0xAA, 0xBB, 0}, 3, 0, {3, 1, 3, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = LoadExtensions(GifBuilder().Raw({0x21, 0xFF, 11}).Text("NETSCAPE2.0").Raw(c.payload).Get());
    TGIFSubImage& frame = OnlyFrame(*image);
    ASSERT_EQ(frame.ExtensionBlocks().ItemCount(), 1);
    auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(frame.ExtensionBlocks().ItemAt(0));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->RepeatCount, c.repeat);
    EXPECT_EQ(loop->BufferHint, c.hint);
    // Writing back rebuilds the sub-blocks from RepeatCount and BufferHint rather than copying
    // what was read.
    EXPECT_EQ(Saved(*loop), GifBuilder().Raw({0x21, 0xFF, 11}).Text("NETSCAPE2.0").Raw(c.written).Get());
  }
}

TEST(GIFLoopExtension, SubBlocksTooShortForTheirIdAreInvalid) {
  // A size-2 sub-block with id 1 has one byte where the repeat word needs two; a size-4 sub-block
  // with id 2 has three where the hint needs four. Either fails the whole load.
  for (const Bytes& payload : {Bytes{2, 1, 5, 0}, Bytes{4, 2, 1, 2, 3, 0}}) {
    EXPECT_EQ(LoadError(GifBuilder().Raw({0x21, 0xFF, 11}).Text("NETSCAPE2.0").Raw(payload).Get()),
              gifmsg::kInvalidData);
  }
}

TEST(GIFLoopExtension, AnimextsLoadsAsALoopAndKeepsItsIdentifier) {
  const Bytes bytes = GifBuilder().Raw({0x21, 0xFF, 11}).Text("ANIMEXTS1.0").Raw({3, 1, 9, 0, 0}).Get();
  auto image = LoadExtensions(bytes);
  auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(OnlyFrame(*image).ExtensionBlocks().ItemAt(0));
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->RepeatCount, 9);
  EXPECT_EQ(Saved(*loop), bytes);

  TGIFSubImage frame(nullptr);
  TGIFAppExtNSLoop fresh(frame);
  // A loop built directly writes the NETSCAPE2.0 identifier; 0x0102 goes out low byte first as 2,
  // 1.
  fresh.RepeatCount = 0x0102;
  EXPECT_EQ(Saved(fresh), GifBuilder().Raw({0x21, 0xFF, 11}).Text("NETSCAPE2.0").Raw({3, 1, 2, 1, 0}).Get());
}

TEST(GIFApplicationExtension, AnUnknownApplicationIsKeptByteForByte) {
  // The unregistered identifier is followed by three sub-blocks, of 4, 255 and 1 bytes, then the
  // terminator.
  const Bytes bytes = GifBuilder()
                          .Raw({0x21, 0xFF, 11})
                          .Text("XMP DataXMP")
                          .Raw({4, 0, 1, 0xFF, 2, 255})
                          .Raw(Bytes(255, 0x5A))
                          .Raw({1, 0, 0})
                          .Get();
  auto image = LoadExtensions(bytes);
  auto* unknown = dynamic_cast<TGIFUnknownAppExtension*>(OnlyFrame(*image).ExtensionBlocks().ItemAt(0));
  ASSERT_NE(unknown, nullptr);
  ASSERT_EQ(unknown->RawBlocks.size(), 3u);
  // BlockData holds a sub-block's bytes without the size byte that BlockSize keeps.
  EXPECT_EQ(unknown->RawBlocks[0].BlockData, (Bytes{0, 1, 0xFF, 2}));
  EXPECT_EQ(unknown->RawBlocks[1].BlockSize, 255);
  EXPECT_EQ(Saved(*unknown), bytes);
}

// A ten-byte identifier block takes the first payload length byte as its eleventh byte; the
// payload reads that byte again, and the block goes back out with eleven bytes.
TEST(GIFApplicationExtension, TenByteIdentifierQuirk) {
  auto image = LoadExtensions(GifBuilder().Raw({0x21, 0xFF, 10}).Text("NETSCAPE20").Raw({3, 1, 5, 0, 0}).Get());
  auto* unknown = dynamic_cast<TGIFUnknownAppExtension*>(OnlyFrame(*image).ExtensionBlocks().ItemAt(0));
  ASSERT_NE(unknown, nullptr) << "never looked up in the identifier registry";
  // The ten text bytes followed by the 3 that begins the payload.
  EXPECT_EQ(unknown->AppIdentity, MakeAppIdentity("NETSCAPE20\x03"));
  ASSERT_EQ(unknown->RawBlocks.size(), 1u);
  // The 3 is read again as a sub-block size, giving data 1, 5, 0 before the terminator.
  EXPECT_EQ(unknown->RawBlocks[0].BlockData, (Bytes{1, 5, 0}));
  EXPECT_EQ(Saved(*unknown), GifBuilder().Raw({0x21, 0xFF, 11}).Text("NETSCAPE20").Raw({3, 3, 1, 5, 0, 0}).Get());
}

TEST(GIFApplicationExtension, IdentifierBlocksOfOtherSizesFail) {
  // A declared size of 9 has its own message; 12 reads on and ends as invalid data; 11 with only
  // five bytes present ends prematurely.
  EXPECT_EQ(LoadError(GifBuilder().Raw({0x21, 0xFF, 9}).Text("NETSCAPE").Raw({0, 0}).Get()),
            gifmsg::kAppExtensionBlockSize);
  EXPECT_EQ(LoadError(GifBuilder().Raw({0x21, 0xFF, 12}).Text("NETSCAPE2.0!").Raw({3, 1, 0, 0, 0}).Get()),
            gifmsg::kInvalidData);
  EXPECT_EQ(LoadError(GifBuilder().Raw({0x21, 0xFF, 11}).Text("NETSC").Get()), gifmsg::kPrematureEnd);
}

TEST(GIFExtensionList, AnUnknownLabelFailsTheLoad) {
  // An unregistered label is not skipped: the whole load fails.
  EXPECT_EQ(LoadError({0x21, 0x02, 0}), gifmsg::kUnknownExtensionType);
}

TEST(GIFExtension, ItsOwnHeaderIsChecked) {
  TGIFSubImage frame(nullptr);
  TGIFCommentExtension comment(frame);
  // Checked in order: the first byte must be the 0x21 introducer (0x2C starts an image
  // descriptor), the label must be the block's own 0xFE, and a stream ending after the introducer
  // is premature.
  const std::pair<Bytes, const char*> cases[] = {{{0x2C, 0xFE, 0}, gifmsg::kInvalidExtensionIntroducer},
                                                 {{0x21, 0xF9, 0}, gifmsg::kExtensionMismatch},
                                                 {{0x21}, gifmsg::kPrematureEnd}};
  for (const auto& [bytes, message] : cases) {
    TMemoryStream stream(bytes);
    try {
      comment.LoadFromStream(stream);
      ADD_FAILURE() << "no exception for " << message;
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

TEST(GIFGraphicControlExtension, ACutRecordKeepsWhatWasReadAndWarns) {
  TGIFImage image;
  WarningLog log(image);
  // Size 4 is declared but the stream ends after the flags and the delay's low byte, with no
  // trailer; the load warns once instead of throwing.
  LoadBytes(image, GifBuilder().Header(1, 1).Raw({0x21, 0xF9, 4, 0x09, 0x34}).Get());
  TGIFSubImage& frame = OnlyFrame(image);
  auto* control = frame.ControlBlock();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->ControlRecord.Flags, 0x09);
  EXPECT_EQ(control->FrameDelay(), 0x34);
  EXPECT_EQ(control->ControlRecord.BlockSize, 4);
  // Flags 0x09 has bit 0, the GIF transparency bit, set, and the frame still reports none.
  EXPECT_FALSE(frame.HasTransparency()) << "a cut record sets no transparency";
  EXPECT_EQ(log.messages, std::vector<std::string>{gifmsg::kPrematureEnd});
}

TEST(GIFGraphicControlExtension, TwoInOneFrameBothStay) {
  // First flags 0x04, disposal 1 without transparency; second flags 0x01, transparency on with
  // index 3.
  const Bytes bytes = GifBuilder()
                          .Raw({0x21, 0xF9, 4, 0x04, 10, 0, 0, 0})
                          .Raw({0x21, 0xF9, 4, 0x01, 20, 0, 3, 0})
                          .Get();
  auto image = LoadExtensions(bytes);
  TGIFSubImage& frame = OnlyFrame(*image);
  ASSERT_EQ(frame.ExtensionBlocks().ItemCount(), 2);
  EXPECT_EQ(frame.ControlBlock(), frame.ExtensionBlocks().ItemAt(0));
  EXPECT_EQ(frame.ControlBlock()->DisposalMethod(), 1);
  EXPECT_TRUE(frame.HasTransparency()) << "the second one's transparency counts too";
  const Bytes saved = SaveBytes(*image);
  // Dropping the 13 header bytes and the trailer leaves exactly the two records, written back
  // unchanged and in order.
  EXPECT_EQ(Bytes(saved.begin() + 13, saved.end() - 1), bytes);
}

TEST(GIFGraphicControlExtension, Accessors) {
  TGIFImage image;
  WarningLog log(image);
  TGIFSubImage& frame = AddIndexedFrame(image, 1, 1, {0}, {RGB(0, 0, 0), RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3)});
  auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
  EXPECT_EQ(control->ControlRecord.BlockSize, 4);
  // The constructor alone makes this the frame's control block, before it is in any list.
  EXPECT_EQ(frame.ControlBlock(), control.get());
  // 0xE3 has disposal bits 2 to 4 clear and user-input bit 1 and transparency bit 0 set.
  control->ControlRecord.Flags = 0xE3;
  // Disposal 2 in bits 2 to 4 is 0x08, so 0xE3 becomes 0xEB.
  control->SetDisposalMethod(2);
  EXPECT_EQ(control->ControlRecord.Flags, 0xEB) << "the other bits stay";
  control->SetDisposalMethod(9);
  EXPECT_EQ(control->DisposalMethod(), 1) << "three bits only";
  control->SetTransparentFlag(false);
  EXPECT_FALSE(frame.HasTransparency());
  EXPECT_TRUE(control->UserInputFlag());
  control->SetTransparentFlag(true);
  EXPECT_TRUE(frame.HasTransparency());

  control->SetTransparentEntry(3);
  EXPECT_EQ(control->TransparentEntry(), 3);
  EXPECT_TRUE(log.messages.empty());
  // 5 is past the four-entry table: the entry falls back to 0 and a warning is logged instead of
  // an exception.
  control->SetTransparentEntry(5);
  EXPECT_EQ(control->TransparentEntry(), 0);
  EXPECT_EQ(log.messages, std::vector<std::string>{gifmsg::kInvalidColorIndex});

  frame.LocalColors().Reset();
  control->SetTransparentEntry(200);
  EXPECT_EQ(control->TransparentEntry(), 200) << "no table, no limit";
}

TEST(GIFTextBlocks, LinesAreCutAt255Bytes) {
  TGIFSubImage frame(nullptr);
  TGIFCommentExtension comment(frame);
  // 300 bytes become sub-blocks of 255 and 45; with 2 header bytes, two size bytes and the
  // terminator that is 305.
  comment.Lines = {std::string(300, 'a')};
  const Bytes saved = Saved(comment);
  ASSERT_EQ(saved.size(), 2u + 1 + 255 + 1 + 45 + 1);
  EXPECT_EQ(saved[2], 255);
  EXPECT_EQ(saved[2 + 256], 45);
  EXPECT_EQ(saved.back(), 0);

  TMemoryStream stream(saved);
  TGIFCommentExtension reread(frame);
  reread.LoadFromStream(stream);
  // Reading back does not rejoin the pieces: each sub-block becomes its own line.
  EXPECT_EQ(reread.Lines, (TStringList{std::string(255, 'a'), std::string(45, 'a')}));

  comment.Lines = {};
  EXPECT_EQ(Saved(comment), (Bytes{0x21, 0xFE, 0}));
  comment.Lines = {"", "x"};
  // A zero size byte would read as the terminator, so only x gets a sub-block.
  EXPECT_EQ(Saved(comment), (Bytes{0x21, 0xFE, 1, 'x', 0})) << "an empty line writes nothing";
}

TEST(GIFTextBlocks, ALineEndsAtAZeroByteInsideItsBlock) {
  // The first sub-block holds a, b, 0, c: the line stops at the zero and c is lost; the next
  // sub-block starts the next line.
  TMemoryStream stream(GifBuilder().Raw({0x21, 0xFE, 4}).Text("ab").Raw({0, 'c', 2}).Text("de").Raw({0}).Get());
  TGIFSubImage frame(nullptr);
  TGIFCommentExtension comment(frame);
  comment.LoadFromStream(stream);
  EXPECT_EQ(comment.Lines, (TStringList{"ab", "de"}));
}

TEST(GIFTextExtension, RecordAndLinesRoundTrip) {
  // The GIF89a plain-text record: left 1, top 2, grid 300 by 40, cell 8 by 16, foreground 1,
  // background 0; then one five-byte text sub-block and the terminator.
  const Bytes bytes = GifBuilder()
                          .Raw({0x21, 0x01, 12})
                          .Word(1)
                          .Word(2)
                          .Word(300)
                          .Word(40)
                          .Raw({8, 16, 1, 0})
                          .Raw({5})
                          .Text("hello")
                          .Raw({0})
                          .Get();
  auto image = LoadExtensions(bytes);
  auto* text = dynamic_cast<TGIFTextExtension*>(OnlyFrame(*image).ExtensionBlocks().ItemAt(0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->TextRecord.GridWidth, 300);
  EXPECT_EQ(text->TextRecord.CellHeight, 16);
  EXPECT_EQ(text->Lines, TStringList{"hello"});
  EXPECT_EQ(Saved(*text), bytes);
  EXPECT_EQ(LoadError(GifBuilder().Raw({0x21, 0x01, 12, 0, 0}).Get()), gifmsg::kPrematureEnd);
}

TEST(GIFExtension, EveryExtensionNeedsVersion89a) {
  TGIFSubImage frame(nullptr);
  EXPECT_EQ(TGIFCommentExtension(frame).RequiredVersion(), 2);
  EXPECT_EQ(TGIFGraphicControlExtension(frame).RequiredVersion(), 2);
}

}  // namespace
}  // namespace velto::test
