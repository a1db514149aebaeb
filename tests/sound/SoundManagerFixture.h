#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "core/AppState.h"
#include "core/GameState.h"
#include "render/TRenderEngine.h"
#include "gfx/Engine.h"
#include "gfx/Frame.h"
#include "gfx/null/NullDevice.h"
#include "os/Window.h"
#include "race/TSoundRaceLink.h"
#include "sfx/TCamera.h"
#include "sound/TSoundManager.h"
#include "support/TempDir.h"
#include "support/WaveCapture.h"

namespace soundtest {

// A game folder with loose settings files, the game window, and the mixer writing to a wave file.
class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::WaveCapture::Get();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    window = os::Window::Create("sound", 64, 64);
    ASSERT_NE(window, nullptr);
    gHWnd = window.get();
    InstallSoundRaceLink();  // sounds on entities, as the game's start-up installs it
    gCommentatorProbs = TCommentatorProbs{};
    gCommentatorProbs.shooted = 0.5f;  // start-up must put every chance back to its default
  }
  void TearDown() override { gHWnd = nullptr; }

  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd{dir.Path()};
  std::unique_ptr<os::Window> window;
  TSoundManager manager;
};

// The listener follows the camera of the moment: the race camera in a race, the interface
// camera in the menus or when there is no race camera.
class SoundListenerTest : public SoundManagerTest {
 protected:
  void SetUp() override {
    SoundManagerTest::SetUp();
    gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
    engine = std::make_unique<TRenderEngine>();
    ASSERT_EQ(engine->Open(nullptr), 1);
    ASSERT_EQ(engine->Start(), 1);
    gTRenderEngine = engine.get();
    engine->interfaceCamera = MakeCamera({1, 2, 3});
    gGameState = 1;
    ASSERT_EQ(manager.InitSoundManager(), 1);
  }
  // The engine deletes its cameras as it goes.
  void TearDown() override {
    gTRenderEngine = nullptr;
    engine.reset();
    gGameState = 0;
    SoundManagerTest::TearDown();
  }
  static TCamera* MakeCamera(gfx::V3d position) {
    auto* camera = new TCamera(nullptr, nullptr, nullptr);
    camera->GetFrame()->Translate(position, gfx::CombineOp::Replace);
    return camera;
  }
  audio::Vector3 Position() const { return manager.GetListener().params.position; }

  std::unique_ptr<TRenderEngine> engine;
};

}  // namespace soundtest
