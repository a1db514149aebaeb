/*
 * Runs a TSoundManager through start-up, refused requests and listener placement, and judges it by
 * return values, public fields and debug log lines. Settings files must lie in the test folder
 * before InitSoundManager is called, which turns them into the voice switch and the global
 * gCommentatorProbs. The listener tests steer the choice of camera through the globals gGameState
 * and gTRenderEngine, then let UpdateFrame follow the chosen camera.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/AppState.h"
#include "core/GameState.h"
#include "game/StopAndRestart.h"
#include "render/TRenderEngine.h"
#include "frontend/TText.h"
#include "gfx/Engine.h"
#include "gfx/Frame.h"
#include "gfx/null/NullDevice.h"
#include "os/Window.h"
#include "race/TEntity.h"
#include "sfx/TCamera.h"
#include "sfx/TSFXManager.h"
#include "sound/TSoundManager.h"
#include "support/LogCapture.h"
#include "support/MountedArchives.h"
#include "support/TempDir.h"
#include "support/WaveCapture.h"

#include "sound/SoundManagerFixture.h"
namespace {
using namespace soundtest;
using testsupport::LogCapture;
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;


// Setup.ini names only two chances, which become 0.25 and 0, while the chances it leaves out stay
// at 1. The written 0 also shows that a zero is taken as a value and not as a missing entry.
TEST_F(SoundManagerTest, StartsOnTheFirstDeviceInThreeDModeWithTheSwitchesOfGameIni) {
  dir.Write("Game.ini", "NoSound 0\nNoVoice 1\nCheckSndLib 1\n");
  dir.Write("Setup.ini", "ProbShooted 0.25\nProbPayerExplosed 0\n");
  LogCapture log;
  ASSERT_EQ(manager.InitSoundManager(), 1) << manager.GetLastErrorText();
  EXPECT_EQ(manager.IsOpened(), 1);
  EXPECT_EQ(manager.GetWindow(), gHWnd);
  EXPECT_EQ(manager.GetOpenFlags(), 0x100011u);
  EXPECT_NE(manager.GetListenerInterface(), nullptr);
  EXPECT_EQ(manager.voicesOff, 1);
  EXPECT_TRUE(log.Contains("Nbre de cartes son: "));
  EXPECT_TRUE(log.Contains("Desc(0): "));
  EXPECT_FLOAT_EQ(gCommentatorProbs.shooted, 0.25f);
  EXPECT_FLOAT_EQ(gCommentatorProbs.playerExplosed, 0.0f);
  EXPECT_FLOAT_EQ(gCommentatorProbs.goodShoot, 1.0f);
  EXPECT_FLOAT_EQ(gCommentatorProbs.vantorCheering, 1.0f);
  EXPECT_EQ(gCommentatorProbs.nextComplaintTime, 0u);
}

TEST_F(SoundManagerTest, WithoutSettingsFilesSoundIsOnAndTheChancesKeepTheirDefaults) {
  LogCapture log;
  ASSERT_EQ(manager.InitSoundManager(), 1) << manager.GetLastErrorText();
  EXPECT_EQ(manager.voicesOff, 0);
  EXPECT_TRUE(log.Contains("Cannot load the file 'Setup.ini' to set Vantor probabilities !"));
  EXPECT_FLOAT_EQ(gCommentatorProbs.shooted, 1.0f);
}

// InitSoundManager gives 0 in each case, but IsOpened tells them apart: with NoSound at 1 or 2 the
// device is open all the same, without a window it is not. A result of 0 therefore does not mean a
// closed device.
TEST_F(SoundManagerTest, SoundSwitchedOffOrNoWindowGivesZero) {
  struct Case {
    const char* gameIni;
    bool window;
    int opened;  // whether the device stays open until the object goes
  };
  const Case cases[] = {
      {"NoSound 1\n", true, 1},
      {"NoSound 2\n", true, 1},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    dir.Write("Game.ini", c.gameIni);
    gHWnd = c.window ? window.get() : nullptr;
    TSoundManager silent;
    EXPECT_EQ(silent.InitSoundManager(), 0) << c.gameIni;
    EXPECT_EQ(silent.IsOpened(), c.opened) << c.gameIni;
  }
}

TEST_F(SoundManagerTest, ASoundThatIsNotLoadedIsRefusedAndNothingIsLoadedOnDemand) {
  ASSERT_EQ(manager.InitSoundManager(), 1);
  LogCapture log;
  TEntity pod(kEntityPod, "Pod1", nullptr, nullptr, 0);
  EXPECT_EQ(manager.Play3DSound("PodEngine", "Pod1", &pod, nullptr, 1, -1), nullptr);
  EXPECT_TRUE(log.Contains("SOUND ERROR in Play3DSound(): The sound 'PodEngine' must be loaded !"));
  EXPECT_EQ(manager.Play2DSound("Timer", nullptr, 0, -1), nullptr);
  EXPECT_TRUE(log.Contains("SOUND ERROR in Play2DSound(): The sound 'Timer' must be loaded !"));
  EXPECT_EQ(manager.FindSound("Timer"), nullptr);
  EXPECT_EQ(manager.Play3DSound(nullptr, nullptr, &pod, nullptr, 0, -1), nullptr);
  EXPECT_TRUE(log.Contains("SOUND ERROR in TSoundManager::Play3DSound(): 'soundName' is NULL !"));
  // 'Glisse' is not loaded either, so the message about 'pentity' can appear only if the null
  // check comes before the check for a loaded sound.
  EXPECT_EQ(manager.Play3DSound("Glisse", nullptr, nullptr, nullptr, 0, -1), nullptr);
  EXPECT_TRUE(log.Contains("SOUND ERROR in TSoundManager::Play3DSound(): 'pentity' is NULL !"));
  EXPECT_EQ(manager.LoadSound("Missing", 0), nullptr);
  EXPECT_TRUE(log.Contains("SOUND ERROR in TSoundManager::LoadSound(Missing): "));
  EXPECT_EQ(manager.ClearAll(), 1);
  EXPECT_EQ(manager.BeginFrame(), 1);
  EXPECT_EQ(manager.UpdateFrame(), 1);
}


TEST_F(SoundListenerTest, TheCameraOfTheGameStateCarriesTheListener) {
  // Precombine puts the turn ahead of the frame's own placement, so the camera turns on the spot
  // and its position stays (1, 2, 3).
  engine->interfaceCamera->GetFrame()->Rotate({1, 0, 0}, 90, gfx::CombineOp::Precombine);
  manager.SetCameraAsListener();
  const audio::ListenerParams& p = manager.GetListener().params;
  EXPECT_FLOAT_EQ(p.position.x, 1);
  EXPECT_FLOAT_EQ(p.position.y, 2);
  EXPECT_FLOAT_EQ(p.position.z, 3);
  // Turned about X by 90 degrees the camera looks down -Y with its top along +Z; the listener's
  // vectors have their Y component reversed.
  EXPECT_NEAR(p.front.x, 0, 1e-6);
  EXPECT_NEAR(p.front.y, 1, 1e-6);
  EXPECT_NEAR(p.front.z, 0, 1e-6);
  EXPECT_NEAR(p.top.y, 0, 1e-6);
  EXPECT_NEAR(p.top.z, 1, 1e-6);
  EXPECT_FLOAT_EQ(p.distanceFactor, 1);

  // A race camera alone changes nothing: it is picked once gGameState is 2 as well, so x goes from
  // 1 to 7 between the two calls.
  engine->raceCamera = MakeCamera({7, 8, 9});
  manager.SetCameraAsListener();
  EXPECT_FLOAT_EQ(Position().x, 1) << "the menus keep the interface camera";
  gGameState = 2;
  manager.SetCameraAsListener();
  EXPECT_FLOAT_EQ(Position().x, 7);
  // Each update follows the camera's moves.
  engine->raceCamera->GetFrame()->Translate({-10, 0, 0}, gfx::CombineOp::Replace);
  EXPECT_EQ(manager.UpdateFrame(), 1);
  // Replace discards the old translation, so x is -10 and not 7 - 10 = -3; the update needs no
  // further SetCameraAsListener.
  EXPECT_FLOAT_EQ(Position().x, -10);
}

TEST_F(SoundListenerTest, ARaceWithoutRaceCameraUsesTheInterfaceCameraAndNoCameraIsAnError) {
  gGameState = 2;
  manager.SetCameraAsListener();
  EXPECT_FLOAT_EQ(Position().z, 3);
  gTRenderEngine = nullptr;
  LogCapture log;
  manager.SetCameraAsListener();
  EXPECT_TRUE(log.Contains("SOUND ERROR in TSoundManager::SetCameraAsListener(): No camera !"));
  // A listener that failed to be placed is no longer followed.
  EXPECT_EQ(manager.UpdateFrame(), 1);
  // The capture began after the successful placement, so its one line is that of the failed call;
  // an update that tried again and logged the error would make two.
  EXPECT_EQ(log.Lines().size(), 1u);
}

// A video-mode change rebuilds the interface camera, and the listener moves onto the new one; the
// window takes the size of the mode in force.
TEST_F(SoundListenerTest, AVideoModeChangePutsTheListenerOnTheNewInterfaceCamera) {
  testsupport::MountedArchives archives(dir.Path(), nullptr, nullptr);  // as start-up mounts them
  gFullScreen = 1;
  // StopAndRestart reaches the sound manager through this global, which is cleared afterwards
  // because the manager belongs to the fixture.
  gTSoundManager = &manager;
  LogCapture log;
  EXPECT_EQ(StopAndRestart(1, 1, 1, 0), 1);  // no such mode: the one in force is kept
  gTSoundManager = nullptr;
  gFullScreen = 0;
  EXPECT_FLOAT_EQ(Position().x, 0);
  EXPECT_FLOAT_EQ(Position().z, 457);
  const std::string size = std::to_string(gWindowWidth) + " " + std::to_string(gWindowHeight);
  EXPECT_TRUE(log.Contains("StopAndRestart nouvelle taille windows: 0 0 " + size + " "));
  // Deleted by hand and set to null so that no later test finds a dangling pointer. The archives
  // object was declared first and is destroyed last, so the archives are still mounted during
  // these deletes.
  delete gTText;
  gTText = nullptr;
  delete gTSFXManager;
  gTSFXManager = nullptr;
}

}  // namespace
