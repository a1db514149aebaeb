#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/AppState.h"
#include "app/FileInterface.h"
#include "app/GameMain.h"
#include "app/TBfzFileSystem.h"
#include "bfzpack/BfzWriter.h"
#include "frontend/TBackup.h"
#include "frontend/TText.h"
#include "gfx/FileFunctions.h"
#include "os/Events.h"
#include "os/Window.h"
#include "sfx/TSFXManager.h"
#include "sound/TSoundManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

// This program runs with a sound mixer that finds no device (see its CMake entry).
TEST(NoSoundDevice, TheGameStartsSilent) {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd(dir.Path());
  bfz::BfzWriter data;
  data.Add("Game.ini", "StartInterface 1\nNoSound 0\n");
  data.Write(dir.Path() / "BIGFILES/DATA.BFZ");
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ASSERT_TRUE(os::StartEvents());
  auto window = os::Window::Create("skyvolta3", 64, 64);
  ASSERT_NE(window, nullptr);
  gHWnd = window.get();

  testsupport::LogCapture log;
  ASSERT_EQ(InitGame(), 1);
  EXPECT_EQ(gTSoundManager, nullptr);
  EXPECT_TRUE(log.Contains("SOUND WARNING in TSoundManager::InitSoundManager(): No sound card detected !"));
  EXPECT_NE(gTBackup, nullptr);
  EXPECT_NE(gTSFXManager, nullptr);
  EXPECT_NE(gTText, nullptr);
  ExitGame();

  gHWnd = nullptr;
  os::StopEvents();
  gfx::ResetFileFunctions();
  gFileInterface = gfx::GetFileFunctions();
  delete gBfzFileSystem;
  gBfzFileSystem = nullptr;
}
