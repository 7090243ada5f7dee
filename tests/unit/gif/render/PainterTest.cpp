// Animations: the painter thread and its synchronised painting, rounds, hooks, disposal
// composition, and stopping painters however the image goes.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "gif/GIFControlExtension.h"
#include "gif/GIFSubImage.h"
#include "gif/render/GIFPainter.h"
#include "platform/core/Exceptions.h"
#include "platform/thread/Thread.h"
#include "unit/gif/render/RenderFixture.h"

namespace velto::test {
namespace {

using namespace std::chrono_literals;

// Runs the calling thread's synchronised calls until done() holds; false after ten seconds.
bool ServiceUntil(const std::function<bool()>& done) {
  // CheckSynchronize(5) runs the synchronised calls queued for this thread, which is where the
  // threaded painter's painting happens. Without this loop those calls would never run.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    CheckSynchronize(5);
  }
  return true;
}

// Every painter thread has ended and freed itself.
bool PainterThreadsGone() {
  // Painter threads end only after their last synchronised calls, so the wait keeps serving calls
  // instead of just sleeping.
  return ServiceUntil([] { return TThread::LiveThreads() == 0; });
}

size_t PainterCount(TGIFImage& image) {
  // The list stays locked until UnlockList, so the size is read between the two calls and the list
  // is always unlocked again.
  const size_t count = image.ActivePainters().LockList().size();
  image.ActivePainters().UnlockList();
  return count;
}

bool NoPainters(TGIFImage& image) { return PainterCount(image) == 0; }

// Three whole-screen frames, red, green, blue.
std::unique_ptr<TGIFImage> ThreeFrames(int loop = -1) {
  // The loop value goes on the first frame: -1 adds no loop extension, 0 is endless and n is a
  // repeat count. Only this frame carries a delay.
  auto image = MakeImage(4, 3, {kRed, kGreen, kBlue});
  NewFrame first;
  first.width = 4;
  first.height = 3;
  first.pixels.assign(12, 0);
  first.delay = 3;
  first.loop = loop;
  AddFrame(*image, first);
  AddFlatFrame(*image, 1);
  AddFlatFrame(*image, 2);
  return image;
}

// With the default flags, Draw starts a threaded painter and paints frame 0 before it returns. The
// later frames arrive through synchronised calls on this thread.
TEST(ThreadedPainter, DrawShowsFrameZeroAndTheMainThreadPaintsTheLaterOnes) {
  auto image = ThreeFrames();
  const std::thread::id self = std::this_thread::get_id();
  std::vector<int> painted;
  std::vector<TColor> compositeSeen;
  bool allOnThisThread = true;
  image->OnFramePainted = [&](TGIFPainter& painter) {
    allOnThisThread = allOnThisThread && std::this_thread::get_id() == self;
    painted.push_back(painter.ActiveImage());
    // The painter's canvas is the composite it builds, so pixel 0,0 follows each frame's colour.
    compositeSeen.push_back(painter.Canvas().Pixel(0, 0));
  };
  auto canvas = FilledBitmap(8, 6, kNavy);
  canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image);
  // The 4 x 3 image is stretched onto 8 x 6, and 7,5 checks that frame 0 reaches the far corner.
  EXPECT_EQ(canvas->Pixel(7, 5), kRed) << "Draw returns with frame 0 on the canvas";
  ASSERT_EQ(painted, std::vector<int>{0});
  ASSERT_NE(image->ForegroundPainter(), nullptr);
  EXPECT_TRUE(image->ForegroundPainter()->Threaded());

  // Without a loop extension the animation plays once and its painter ends by itself.
  ASSERT_TRUE(ServiceUntil([&] { return image->ForegroundPainter() == nullptr; }));
  // The calls served by ServiceUntil painted frames 1 and 2, and the ending painter cleared
  // ForegroundPainter.
  EXPECT_EQ(painted, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(compositeSeen, (std::vector<TColor>{kRed, kGreen, kBlue}));
  EXPECT_TRUE(allOnThisThread);
  EXPECT_TRUE(NoPainters(*image));
  EXPECT_TRUE(PainterThreadsGone());
  // The composite keeps the last frame, and a later draw copies it.
  canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image);
  // With no painter left, Draw paints from the composite, which still holds blue.
  EXPECT_EQ(canvas->Pixel(0, 0), kBlue);
}

TEST(ThreadedPainter, DrawAgainOnTheSameCanvasCopiesWhateverFrameTheCompositeHolds) {
  // Because the animation never ends, repeated draws only copy the composite. The loop collects at
  // least four distinct consecutive colours, starting with red.
  auto image = ThreeFrames(0);  // endless
  auto canvas = FilledBitmap(4, 3, kNavy);
  canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image);
  TGIFPainter* painter = image->ForegroundPainter();
  ASSERT_NE(painter, nullptr);
  std::vector<TColor> seen = {canvas->Pixel(0, 0)};
  ASSERT_TRUE(ServiceUntil([&] {
    canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image);
    if (canvas->Pixel(0, 0) != seen.back()) seen.push_back(canvas->Pixel(0, 0));
    return seen.size() >= 4;
  }));
  EXPECT_EQ(image->ForegroundPainter(), painter) << "the same painter keeps running";
  EXPECT_EQ(seen[0], kRed);
  // Only neighbours must differ, because frames may pass between two draws.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]);
}

enum class StopBy { Reset, Destruction, StopPainters, ReleaseComposite };

std::string StopName(const testing::TestParamInfo<StopBy>& info) {
  static const char* const names[] = {"Reset", "Destruction", "StopPainters", "ReleaseComposite"};
  // The names are indexed by the enum's value, so their order must follow StopBy.
  return names[static_cast<int>(info.param)];
}

class StoppingPainters : public ::testing::TestWithParam<StopBy> {};

TEST_P(StoppingPainters, EndsAnEndlessAnimationWithoutHangOrLeak) {
  auto image = ThreeFrames(0);
  // The speed-up keeps both painters busy with frames when they are stopped.
  image->AnimationSpeedPercent = 1000;
  std::atomic<int> ends{0};
  image->OnPaintEnd = [&](TGIFPainter&) { ++ends; };
  auto canvas = FilledBitmap(4, 3, kNavy);
  canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image);
  // A second painter beside the foreground one, straight onto another canvas.
  auto direct = FilledBitmap(4, 3, kNavy);
  TGIFPainter* second = nullptr;
  // StartPainter stores the new painter in second. Case StopPainters shows that the painter clears
  // this reference when it stops.
  image->StartPainter(second, direct->Canvas(), image->PaintFlags | paintDirect, Rect(0, 0, 4, 3));
  ASSERT_NE(second, nullptr);
  second->Resume();
  // The two painters are the foreground one started by Draw and the direct one.
  ASSERT_EQ(PainterCount(*image), 2u);
  std::this_thread::sleep_for(20ms);
  // The sleep lets both threads run, and CheckSynchronize then runs their queued paints, so the
  // painters are in the middle of playing when stopped.
  CheckSynchronize();

  switch (GetParam()) {
    case StopBy::Reset:
      // Reset stops every painter before it returns, and each OnPaintEnd has already run by then.
      image->Reset();
      EXPECT_TRUE(NoPainters(*image));
      EXPECT_EQ(ends, 2);
      break;
    case StopBy::Destruction:
      // Destroying the image also waits for both painters to end.
      image.reset();
      EXPECT_EQ(ends, 2);
      break;
    case StopBy::StopPainters:
      image->StopPainters();
      EXPECT_TRUE(NoPainters(*image));
      EXPECT_EQ(image->ForegroundPainter(), nullptr);
      EXPECT_EQ(second, nullptr) << "each painter clears the reference that names it";
      EXPECT_EQ(ends, 2);
      break;
    case StopBy::ReleaseComposite:
      // Only the foreground painter is told; it stops once its calls are run.
      image->ReleaseComposite();
      // The foreground painter ends only after ServiceUntil runs its pending calls. The direct
      // painter stays registered until StopPainters.
      EXPECT_TRUE(ServiceUntil([&] { return image->ForegroundPainter() == nullptr; }));
      EXPECT_EQ(ends, 1);
      EXPECT_EQ(PainterCount(*image), 1u);
      image->StopPainters();
      EXPECT_EQ(second, nullptr);
      break;
  }
  // Whatever stopped the painters, their threads must all end and free themselves.
  EXPECT_TRUE(PainterThreadsGone());
}

INSTANTIATE_TEST_SUITE_P(Painters, StoppingPainters,
                         ::testing::Values(StopBy::Reset, StopBy::Destruction, StopBy::StopPainters,
                                           StopBy::ReleaseComposite),
                         StopName);

TEST(ThreadedPainter, KilledPaintersLeaveAtOnceAndEndOnTheirOwn) {
  auto image = ThreeFrames(0);
  auto canvas = FilledBitmap(4, 3, kNavy);
  canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image);
  ASSERT_NE(image->ForegroundPainter(), nullptr);
  // The painters leave the list and ForegroundPainter at once, without waiting for their threads.
  image->KillThreadedPainters();
  EXPECT_TRUE(NoPainters(*image));
  EXPECT_EQ(image->ForegroundPainter(), nullptr);
  // The image goes while the killed thread may still be running.
  image.reset();
  // No synchronised call is run from here on: the painter has to get out by itself.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (TThread::LiveThreads() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(TThread::LiveThreads(), 0);
  // CheckSynchronize returning false shows that nothing of the killed painter was queued.
  EXPECT_FALSE(CheckSynchronize()) << "nothing of the killed painter may be left to run";
}

TEST(ThreadedPainter, AnImageDestroyedOnAnotherThreadCutsItsPaintersOff) {
  auto image = ThreeFrames(0);
  auto canvas = FilledBitmap(4, 3, kNavy);
  canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image);
  // This thread stops serving; the image goes elsewhere and cannot wait for its painter there.
  std::thread other([&] { image.reset(); });
  // The destructor runs on the other thread, and its painter's calls are queued for this thread,
  // which stops serving them. The thread is joined before checking that the painter still ended.
  other.join();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (TThread::LiveThreads() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(TThread::LiveThreads(), 0);
  EXPECT_FALSE(CheckSynchronize());
}

TEST(ThreadedPainter, AResetFromInsideAHookDoesNotDeadlock) {
  auto image = ThreeFrames(0);
  image->AnimationSpeedPercent = 1000;
  TGIFImage* raw = image.get();
  image->OnFramePainted = [raw](TGIFPainter& painter) {
    // The hook runs inside the painter's own synchronised call, and it resets the image there once
    // frame 1 is painted. The raw pointer lets the hook reach the image without owning it.
    if (painter.ActiveImage() == 1) raw->Reset();
  };
  auto canvas = FilledBitmap(4, 3, kNavy);
  canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image);
  EXPECT_TRUE(ServiceUntil([&] { return TThread::LiveThreads() == 0; }));
  // Reset has emptied the image as well as stopping its painter.
  EXPECT_TRUE(image->Empty());
  EXPECT_TRUE(NoPainters(*image));
}

TEST(ThreadedPainter, DrawingOnAWorkerThreadIsServedThere) {
  std::vector<TColor> firstPixels;
  std::thread worker([&] {
    auto image = ThreeFrames(0);
    auto canvas = FilledBitmap(4, 3, kNavy);
    canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image);
    // The worker sees red, so Draw painted frame 0 on the worker. The worker's image is destroyed
    // before the thread ends.
    firstPixels.push_back(canvas->Pixel(0, 0));
  });
  // The main thread does not serve anything meanwhile.
  worker.join();
  EXPECT_EQ(firstPixels, std::vector<TColor>{kRed});
  // The painter ends although the main thread never served a call.
  EXPECT_TRUE(PainterThreadsGone());
}

// Unthreaded painting straight onto the canvas: Draw plays the whole animation before it returns.
constexpr uint16_t kPlayAtOnce = paintAnimated | paintDirect | paintRepeat;

// The function sets the flags, speed and hooks, and then one Draw plays the whole animation. No
// painter may remain afterwards.
std::vector<int> PaintedFrames(TGIFImage& image, uint16_t flags, std::vector<int>* loops = nullptr) {
  std::vector<int> painted;
  image.PaintFlags = flags;
  image.AnimationSpeedPercent = 1000;
  image.OnFramePainted = [&](TGIFPainter& painter) { painted.push_back(painter.ActiveImage()); };
  if (loops) image.OnPaintLoop = [loops](TGIFPainter& painter) { loops->push_back(painter.ActiveImage()); };
  auto canvas = FilledBitmap(image.Width(), image.Height(), kNavy);
  canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), image);
  EXPECT_TRUE(NoPainters(image));
  return painted;
}

TEST(UnthreadedPainter, PlaysTheRoundsTheLoopExtensionAsks) {
  struct Case {
    int loop;  // repeat count on frame 0, or none
    uint16_t flags;
    std::vector<int> painted;
  } cases[] = {
      {-1, kPlayAtOnce, {0, 1, 2}},
      {2, kPlayAtOnce, {0, 1, 2, 0, 1, 2}},
      {3, kPlayAtOnce & ~paintRepeat, {0, 1, 2}},
      {0, kPlayAtOnce, {0, 1, 2}},  // endless only when threaded
      {1, kPlayAtOnce & ~paintAnimated, {}},  // not animated: Draw paints frame 0 itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loop " << c.loop << " flags " << c.flags);
    auto image = ThreeFrames(c.loop);
    EXPECT_EQ(PaintedFrames(*image, c.flags), c.painted);
  }
}

TEST(UnthreadedPainter, LaterRoundsStartAtTheFrameOfTheLoopExtension) {
  auto image = MakeImage(2, 1, {kRed, kGreen, kBlue});
  AddFlatFrame(*image, 0);
  NewFrame second;
  second.width = 2;
  second.height = 1;
  second.pixels = {1, 1};
  second.loop = 2;
  // The loop extension sits on frame 1, so the second round starts there: 0,1,2 then 1,2.
  // OnPaintLoop fires once, with frame 1 active.
  AddFrame(*image, second);
  AddFlatFrame(*image, 2);
  std::vector<int> loops;
  EXPECT_EQ(PaintedFrames(*image, kPlayAtOnce, &loops), (std::vector<int>{0, 1, 2, 1, 2}));
  EXPECT_EQ(loops, std::vector<int>{1});
}

TEST(UnthreadedPainter, AHookThatPicksAFrameIsNotAdvancedPastIt) {
  auto image = ThreeFrames();
  bool picked = false;
  image->OnFramePaint = [&](TGIFPainter& painter) {
    // Only the first call picks frame 2. The expected list shows frame 2 painted twice and nothing
    // else.
    if (!picked) painter.SetActiveImage(2);
    picked = true;
  };
  EXPECT_EQ(PaintedFrames(*image, kPlayAtOnce), (std::vector<int>{2, 2}));
}

TEST(UnthreadedPainter, HooksRunInOrder) {
  auto image = MakeImage(1, 1, {kRed, kGreen});
  AddFlatFrame(*image, 0);
  AddFlatFrame(*image, 1);
  std::vector<std::string> calls;
  const auto log = [&](const char* name) {
    return [&calls, name](TGIFPainter& p) { calls.push_back(name + std::to_string(p.ActiveImage())); };
  };
  image->OnPaintStart = log("start");
  image->OnFramePaint = log("paint");
  image->OnPaintEnd = log("end");
  PaintedFrames(*image, kPlayAtOnce);
  // With two frames, the end hook sees ActiveImage 2, one past the last frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"start0", "paint0", "paint1", "end2"}));
}

TEST(UnthreadedPainter, AFailureEndsThePainterAndIsRaisedByDraw) {
  auto image = ThreeFrames();
  image->PaintFlags = kPlayAtOnce;
  image->OnFramePainted = [](TGIFPainter& painter) {
    // The hook throws after frame 1 is painted. Draw rethrows it, and the painter is removed with
    // InPaint cleared.
    if (painter.ActiveImage() == 1) throw std::runtime_error("hook failed");
  };
  auto canvas = FilledBitmap(4, 3, kNavy);
  EXPECT_THROW(canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image), std::runtime_error);
  EXPECT_TRUE(NoPainters(*image));
  EXPECT_EQ(image->ForegroundPainter(), nullptr);
  EXPECT_FALSE(image->InPaint());
  EXPECT_EQ(canvas->Pixel(0, 0), kGreen) << "frame 1 was painted before the hook failed";
}

// Two frames on a 3 x 1 screen over a navy canvas: frame 0 red all over with the disposal under
// test, frame 1 green in the middle pixel. The background colour is blue.
struct DisposalCase {
  const char* name;
  int disposal;
  uint16_t extraFlags;
  // clNone leaves the background colour to the screen's background index.
  TColor backgroundOverride;
  std::vector<TColor> expected;
};

void PrintTo(const DisposalCase& c, std::ostream* os) { *os << c.name; }

class Disposal : public ::testing::TestWithParam<DisposalCase> {};

// Where no thread can be had for the painter (an address-space limit below a thread's stack),
// drawing fails as a lack of memory, and no painter is left behind that the image would wait for
// forever as it goes. Run in a process of its own: a stack cached from an earlier test's thread
// would be taken without asking for memory.
TEST(ThreadedPainter, NoRoomForItsThreadIsALackOfMemoryAndNothingIsLeftToWaitFor) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's runtime reserves more address space than any limit allows";
#endif
  pthread_attr_t attributes;
  size_t stackBytes = 0;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  // This is the default stack size for a new thread, read from a fresh attribute set.
  pthread_attr_getstacksize(&attributes, &stackBytes);
  pthread_attr_destroy(&attributes);
  // The limit's margin is half a stack, and below 1 MiB that margin would be too small to tell the
  // stack apart.
  if (stackBytes < (size_t(1) << 20)) GTEST_SKIP() << "thread stacks too small to stand out";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child caps its address space at its current size plus half a stack, using the page count
  // from /proc/self/statm times the page size. No painter thread can get its stack under that cap.
  // The child exits 0 only if the exact out-of-memory message arrives and no painter or thread is
  // left.
  EXPECT_EXIT(
      {
        auto image = ThreeFrames();
        auto canvas = FilledBitmap(8, 6, kNavy);
        std::ifstream statm("/proc/self/statm");
        uint64_t pages = 0;
        statm >> pages;
        rlimit limited{};
        getrlimit(RLIMIT_AS, &limited);
        limited.rlim_cur = std::min<rlim_t>(limited.rlim_max, pages * uint64_t(sysconf(_SC_PAGESIZE)) + stackBytes / 2);
        setrlimit(RLIMIT_AS, &limited);
        std::string failure = "(none)";
        try {
          // Only EOutOfMemory counts as the expected failure. Any other exception is recorded as
          // something else.
          canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image);
        } catch (const EOutOfMemory& e) {
          failure = e.Message();
        } catch (const std::exception& e) {
          failure = std::string("not a lack of memory: ") + e.what();
        }
        const bool left = image->ForegroundPainter() != nullptr || !NoPainters(*image) || TThread::LiveThreads() != 0;
        image.reset();  // returns at once: nothing to wait for
        std::cerr << failure << (left ? ", a painter left behind" : "") << "\n";
        std::_Exit(failure == "内存不足，无法分配 " + std::to_string(stackBytes) + " 字节" && !left ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_P(Disposal, ComposesTheSecondFrameOverWhatTheFirstLeft) {
  const DisposalCase& c = GetParam();
  auto image = MakeImage(3, 1, {kRed, kGreen, kBlue});
  // The background index 2 is blue. Frame 0 is red over all three pixels with the disposal under
  // test. Frame 1 puts green in the middle.
  image->ScreenHeader().ScreenRecord.BackgroundIndex = 2;
  image->BackgroundOverride = c.backgroundOverride;
  AddFlatFrame(*image, 0, c.disposal);
  NewFrame second;
  second.left = 1;
  second.width = 1;
  second.height = 1;
  second.pixels = {1};
  second.delay = 3;
  AddFrame(*image, second);
  // Adding paintTransparent makes the background disposal show the navy canvas instead of blue.
  image->PaintFlags = kPlayAtOnce | c.extraFlags;
  image->AnimationSpeedPercent = 1000;
  auto canvas = FilledBitmap(3, 1, kNavy);
  canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image);
  EXPECT_GRID(Grid{c.expected}, *canvas);
}

INSTANTIATE_TEST_SUITE_P(
    TwoFrames, Disposal,
    ::testing::Values(DisposalCase{"none", 0, 0, clNone, {kRed, kGreen, kRed}},
                      DisposalCase{"keep", 1, 0, clNone, {kRed, kGreen, kRed}},
                      DisposalCase{"background", 2, 0, clNone, {kBlue, kGreen, kBlue}},
                      DisposalCase{"backgroundOverridden", 2, 0, kYellow, {kYellow, kGreen, kYellow}},
                      DisposalCase{"backgroundTransparent", 2, paintTransparent, clNone, {kNavy, kGreen, kNavy}},
                      DisposalCase{"previous", 3, 0, clNone, {kNavy, kGreen, kNavy}}),
    [](const testing::TestParamInfo<DisposalCase>& info) { return std::string(info.param.name); });

TEST(Disposal, RestorePreviousGoesBackToThePictureBeforeItsFrame) {
  // Frame 0 red and kept, frame 1 yellow on the left with "restore previous", frame 2 green on
  // the right: the left pixel returns to red.
  auto image = MakeImage(3, 1, {kRed, kGreen, kBlue, kYellow});
  // Frame 0 is red over the whole screen with disposal 1, so it is kept.
  AddFlatFrame(*image, 0, 1);
  NewFrame left;
  left.width = 1;
  left.height = 1;
  left.pixels = {3};
  left.disposal = 3;
  AddFrame(*image, left);
  NewFrame right;
  right.left = 2;
  right.width = 1;
  right.height = 1;
  right.pixels = {1};
  right.delay = 3;
  AddFrame(*image, right);
  image->PaintFlags = kPlayAtOnce;
  image->AnimationSpeedPercent = 1000;
  auto canvas = FilledBitmap(3, 1, kNavy);
  canvas->Canvas().StretchDraw(canvas->Canvas().ClipRect(), *image);
  // The left pixel is back to red after the yellow frame, the middle stays red, and the right is
  // green.
  EXPECT_GRID((Grid{{kRed, kRed, kGreen}}), *canvas);
}

TEST(CheckCanvas, AComposingPainterEndsWhenItsTargetLosesItsPixels) {
  for (const bool check : {false, true}) {
    SCOPED_TRACE(check ? "paintCheckCanvas" : "without");
    auto image = ThreeFrames();
    // Disposal 2 on frame 0 makes the painter compose off-screen rather than straight onto the
    // canvas.
    image->Frames().ItemAt(0)->ControlBlock()->SetDisposalMethod(2);  // composed off-screen
    auto canvas = FilledBitmap(4, 3, kNavy);
    std::vector<int> painted;
    image->OnFramePainted = [&](TGIFPainter& painter) {
      painted.push_back(painter.ActiveImage());
      // Assigning nullptr takes the target's pixels away during painting.
      canvas->Assign(nullptr);
    };
    image->PaintFlags = kPlayAtOnce | (check ? paintCheckCanvas : 0);
    image->AnimationSpeedPercent = 1000;
    // The raw pointer draws onto the bitmap that the hook empties. With paintCheckCanvas the
    // painter notices and stops after frame 0; without it all three frames play.
    TBitmap* target = canvas.get();
    target->Canvas().StretchDraw(Rect(0, 0, 4, 3), *image);
    EXPECT_EQ(painted, check ? std::vector<int>{0} : (std::vector<int>{0, 1, 2}));
  }
}

}  // namespace
}  // namespace velto::test
