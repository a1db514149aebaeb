/*
 * Checks that the game's global object pointers have all been reset to null once the program has
 * shut down. The checks are EXPECTs and not ASSERTs, so a pointer that is still set does not hide
 * the ones after it: one call reports all that remain.
 */
#pragma once
#include <gtest/gtest.h>

#include "game/ProgramStart.h"

#include "core/AppState.h"
#include "core/FrameTime.h"
#include "game/GameFrame.h"
#include "game/GameMain.h"
#include "render/TRenderEngine.h"
#include "frontend/TBackup.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/TText.h"
#include "frontend/video/VideoPlayback.h"
#include "input/TInputPC.h"
#include "physics/TPhyWorld.h"
#include "race/TEntityManager.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"
#include "script/TScriptManager.h"
#include "sfx/TSFXManager.h"
#include "sound/TSoundManager.h"

namespace gametest {

// What the shutdown leaves: every global object of the game deleted and its pointer null.
inline void ExpectEveryGlobalNull() {
  // Only the pointer's value is compared; nothing is read through it, whatever state the shutdown
  // left.
  EXPECT_EQ(gTRenderEngine, nullptr);
  EXPECT_EQ(gTScriptManager, nullptr);
  EXPECT_EQ(gTPhyWorld, nullptr);
  EXPECT_EQ(gTInput, nullptr);
  EXPECT_EQ(gTSoundManager, nullptr);
  EXPECT_EQ(gTBackup, nullptr);
  EXPECT_EQ(gTSFXManager, nullptr);
  EXPECT_EQ(gTText, nullptr);
  EXPECT_EQ(gTInterfaceMenu, nullptr);
  EXPECT_EQ(gTGameMode, nullptr);
  EXPECT_EQ(gTrack, nullptr);
  EXPECT_EQ(gTEntityManager, nullptr);
  EXPECT_EQ(gTInterfaceGame, nullptr);
}

}  // namespace gametest
