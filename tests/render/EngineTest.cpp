/*
 * Drives the kit's engine through init, open, start, stop, close and term on a null device that
 * records its calls, and checks what is refused in which state. The engine is reached through free
 * functions with shared state, so the fixture sets the device factory before each test and takes
 * the engine down after it. Video modes, file functions and render states are checked against the
 * step that sets or resets them. The last test uses a null device directly, without the engine, to
 * check how much of its record is kept.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "gfx/Engine.h"
#include "gfx/FileFunctions.h"
#include "gfx/Raster.h"
#include "gfx/null/NullDevice.h"

namespace {

using Kind = gfx::null::Call::Kind;

const gfx::MemoryFunctions kMemory{std::malloc, std::free, std::realloc, std::calloc};

class Engine : public ::testing::Test {
 protected:
  void SetUp() override { gfx::SetDeviceFactory(gfx::null::CreateNullDevice); }
  // Undoes the steps in reverse order from whatever state a test ended in; results are ignored
  // because steps that do not apply are simply refused. The mode table is emptied so that an
  // injected one does not reach the next test.
  void TearDown() override {
    gfx::EngineStop();
    gfx::EngineClose();
    gfx::EngineTerm();
    gfx::SetVideoModeTable({});
  }
};

TEST_F(Engine, RunsItsLifeCycleInOrderOnly) {
  EXPECT_FALSE(gfx::EngineOpen(nullptr));
  EXPECT_FALSE(gfx::EngineInit(nullptr));
  // One missing function is enough for the whole table to be refused.
  gfx::MemoryFunctions partial = kMemory;
  partial.calloc = nullptr;
  EXPECT_FALSE(gfx::EngineInit(&partial));
  ASSERT_TRUE(gfx::EngineInit(&kMemory));
  EXPECT_EQ(gfx::EngineDevice(), nullptr);
  EXPECT_FALSE(gfx::EngineStart());
  ASSERT_TRUE(gfx::EngineOpen(nullptr));
  // An open engine has to be closed before it can be terminated.
  EXPECT_FALSE(gfx::EngineTerm());
  ASSERT_TRUE(gfx::EngineStart());
  EXPECT_FALSE(gfx::EngineSetVideoMode(1)) << "modes change only while the kit is stopped";
  ASSERT_TRUE(gfx::EngineStop());
  ASSERT_TRUE(gfx::EngineStart());
  auto* device = gfx::null::CurrentNullDevice();
  ASSERT_NE(device, nullptr);
  // The restart needed no second open, and the refused mode change left no entry.
  EXPECT_EQ(device->Kinds(), (std::vector<Kind>{Kind::kOpen, Kind::kStart, Kind::kStop, Kind::kStart}));
  ASSERT_TRUE(gfx::EngineStop());
  ASSERT_TRUE(gfx::EngineClose());
  ASSERT_TRUE(gfx::EngineTerm());
  EXPECT_EQ(gfx::GetEngineState(), gfx::EngineState::kNone);
}

TEST_F(Engine, FailsToInitWithoutABackEndAndToOpenWhenItRefuses) {
  gfx::SetDeviceFactory(nullptr);
  // The factory is already needed at init, not first at open. The refusal does no lasting harm:
  // init succeeds once a factory is set.
  EXPECT_FALSE(gfx::EngineInit(&kMemory));
  gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
  ASSERT_TRUE(gfx::EngineInit(&kMemory));
  EXPECT_EQ(gfx::EngineMemory()->alloc, kMemory.alloc);
}

TEST_F(Engine, StartPutsBackTheDefaultFileFunctions) {
  ASSERT_TRUE(gfx::EngineInit(&kMemory));
  ASSERT_TRUE(gfx::EngineOpen(nullptr));
  // Replaced after open but before start, so it is start that discards it. Replacements meant to
  // last have to be installed after start.
  gfx::GetFileFunctions()->exists = [](const char*) { return 7; };
  ASSERT_TRUE(gfx::EngineStart());
  EXPECT_EQ(gfx::GetFileFunctions()->exists, gfx::DefaultFileFunctions().exists);
}

TEST_F(Engine, ReportsAnInjectedModeTableAndAppliesTheChosenMode) {
  gfx::SetVideoModeTable({{"First", {{1024, 768, 32, 0}, {640, 480, 16, gfx::kVideoModeExclusive}}},
                          {"Second", {{800, 600, 32, 0}}}});
  ASSERT_TRUE(gfx::EngineInit(&kMemory));
  // The table is already set, but its entries are not reported until the engine is open.
  EXPECT_EQ(gfx::EngineGetNumSubSystems(), 0) << "not open yet";
  ASSERT_TRUE(gfx::EngineOpen(nullptr));
  EXPECT_EQ(gfx::EngineGetNumSubSystems(), 2);
  EXPECT_STREQ(gfx::EngineGetSubSystemName(1), "Second");
  EXPECT_EQ(gfx::EngineGetSubSystemName(2), nullptr);
  EXPECT_EQ(gfx::EngineGetCurrentSubSystem(), 0);
  EXPECT_EQ(gfx::EngineGetNumVideoModes(), 2);
  gfx::VideoMode mode;
  ASSERT_TRUE(gfx::EngineGetVideoModeInfo(&mode, 1));
  EXPECT_EQ(mode, (gfx::VideoMode{640, 480, 16, gfx::kVideoModeExclusive}));
  EXPECT_FALSE(gfx::EngineGetVideoModeInfo(&mode, 2));
  EXPECT_FALSE(gfx::EngineSetVideoMode(2));
  // Allowed here because the engine is open but not started. The device gets the mode at once, as
  // the last recorded call shows.
  ASSERT_TRUE(gfx::EngineSetVideoMode(1));
  EXPECT_EQ(gfx::EngineGetCurrentVideoMode(), 1);
  ASSERT_EQ(gfx::null::CurrentNullDevice()->calls.back().kind, Kind::kApplyVideoMode);
  EXPECT_EQ(gfx::null::CurrentNullDevice()->calls.back().mode.depth, 16);
  // The mode index must go back to 0: the second device has a single mode, so the index 1 chosen
  // before would be out of range.
  ASSERT_TRUE(gfx::EngineSetSubSystem(1));
  EXPECT_EQ(gfx::EngineGetCurrentVideoMode(), 0) << "another device starts in its first mode";
  EXPECT_EQ(gfx::EngineGetNumVideoModes(), 1);
  EXPECT_FALSE(gfx::EngineSetSubSystem(-1));
}

TEST_F(Engine, KeepsRenderStatesAndResetsThemOnStart) {
  ASSERT_TRUE(gfx::EngineInit(&kMemory));
  ASSERT_TRUE(gfx::EngineOpen(nullptr));
  ASSERT_TRUE(gfx::EngineStart());
  EXPECT_EQ(gfx::GetRenderState(gfx::kRenderStateZWriteEnable), 1u);
  gfx::SetRenderState(gfx::kRenderStateZWriteEnable, 0);
  // An unknown state is ignored: the 5 is not kept, and reading it back gives 0.
  gfx::SetRenderState(99, 5);
  EXPECT_EQ(gfx::GetRenderState(gfx::kRenderStateZWriteEnable), 0u);
  EXPECT_EQ(gfx::GetRenderState(99), 0u);
  gfx::EngineStop();
  gfx::EngineStart();
  EXPECT_EQ(gfx::GetRenderState(gfx::kRenderStateZWriteEnable), 1u);
}

// One frame as the engine hands it to the back end: a clear, an update with one draw, the show.
void NullFrame(gfx::null::NullDevice& device, gfx::Raster& raster) {
  gfx::CameraView view;
  view.frameBuffer = &raster;
  device.CameraClear(view, {}, 3);
  device.BeginUpdate(view);
  device.Draw(gfx::DrawBatch{});
  device.EndUpdate();
  device.ShowRaster(raster, false);
}

TEST(NullDevice, KeepsOnlyTheLastShownFrameInStorageThatDoesNotGrowUnlessAskedForTheWholeRecord) {
  gfx::null::NullDevice device;
  gfx::Raster raster;
  // The draw is missing because Kinds() leaves draws out; the calls list itself holds five entries
  // a frame.
  const std::vector<Kind> frame{Kind::kClear, Kind::kBeginUpdate, Kind::kEndUpdate, Kind::kShowRaster};
  NullFrame(device, raster);
  EXPECT_EQ(device.Kinds(), frame);
  // Measured after one frame, when the storage has its working size. Keeping all 1001 frames would
  // take 5005 entries and force it to grow.
  const size_t capacity = device.calls.capacity();
  for (int i = 0; i < 1000; ++i) NullFrame(device, raster);
  EXPECT_EQ(device.Kinds(), frame) << "the frames before the last are forgotten";
  EXPECT_EQ(device.calls.capacity(), capacity) << "a long race costs one frame's record";

  device.keepWholeRecord = true;
  NullFrame(device, raster);
  NullFrame(device, raster);
  // Setting the flag does not drop the frame already held, so three frames of five calls give 15.
  EXPECT_EQ(device.calls.size(), 15u) << "the last frame and the two after it, draws counted";
  EXPECT_EQ(device.calls.back().kind, Kind::kShowRaster);
}

}  // namespace
