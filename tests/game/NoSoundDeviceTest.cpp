#include <gtest/gtest.h>

#include "frontend/TBackup.h"
#include "frontend/TText.h"
#include "game/WindowedGame.h"
#include "sfx/TSFXManager.h"
#include "sound/TSoundManager.h"
#include "support/LogCapture.h"

namespace {

// This program runs with a sound mixer that finds no device (see its CMake entry).
using NoSoundDevice = gametest::WindowedGame;

TEST_F(NoSoundDevice, TheGameStartsSilent) {
  WriteData("StartInterface 1\nNoSound 0\n");
  testsupport::LogCapture log;
  ASSERT_EQ(InitGame(), 1);
  EXPECT_EQ(gTSoundManager, nullptr);
  EXPECT_TRUE(log.Contains("SOUND WARNING in TSoundManager::InitSoundManager(): No sound card detected !"));
  EXPECT_NE(gTBackup, nullptr);
  EXPECT_NE(gTSFXManager, nullptr);
  EXPECT_NE(gTText, nullptr);
  GameFrame();
  EXPECT_EQ(gGameState, 1);
}

}  // namespace
