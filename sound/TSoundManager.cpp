#include "sound/TSoundManager.h"

#include "app/AppState.h"
#include "app/DebugLog.h"
#include "app/GameFrame.h"
#include "app/TIniFile.h"
#include "app/TRenderEngine.h"
#include "gfx/Frame.h"
#include "sfx/TCamera.h"

TSoundManager* gTSoundManager = nullptr;
TCommentatorProbs gCommentatorProbs;

namespace {

// Open flags of the game: 3D mode, instances kept after they stop.
constexpr uint32_t kGameOpenFlags = 0x100011;

// The commentator's chances start at 1 and each key of "Setup.ini" that is present replaces one.
void ReadCommentatorProbs() {
  gCommentatorProbs = TCommentatorProbs{};
  TIniFile setup;
  if (!setup.Load("Setup.ini")) {
    DebugPrintf("Cannot load the file 'Setup.ini' to set Vantor probabilities !");
    return;
  }
  struct Key {
    const char* name;
    float TCommentatorProbs::*value;
  };
  static constexpr Key kKeys[] = {
      {"ProbGoodShoot", &TCommentatorProbs::goodShoot},
      {"ProbShooted", &TCommentatorProbs::shooted},
      {"ProbPodEnemyKilled", &TCommentatorProbs::podEnemyKilled},
      {"ProbPayerExplosed", &TCommentatorProbs::playerExplosed},
      {"ProbPlayerLosesPosition", &TCommentatorProbs::playerLosesPosition},
      {"ProbPlayerWinsPosition", &TCommentatorProbs::playerWinsPosition},
      {"ProbAttakMode", &TCommentatorProbs::attackMode},
      {"ProbShieldMode", &TCommentatorProbs::shieldMode},
      {"ProbSpeedMode", &TCommentatorProbs::speedMode},
      {"ProbNoEnoughNrj", &TCommentatorProbs::noEnoughNrj},
      {"ProbNoMoreLife", &TCommentatorProbs::noMoreLife},
      {"ProbSmokeStarts", &TCommentatorProbs::smokeStarts},
      {"ProbVantorCheering", &TCommentatorProbs::vantorCheering},
  };
  for (const Key& key : kKeys) {
    float value = 0;
    if (setup.Get(key.name, &value, nullptr)) gCommentatorProbs.*key.value = value;
  }
}

// The race camera in a race, the interface camera in the menus or when no race camera exists.
TCamera* CurrentCamera() {
  if (!gTRenderEngine) return nullptr;
  if (gGameState == 1 || !gTRenderEngine->raceCamera) return gTRenderEngine->interfaceCamera;
  return gTRenderEngine->raceCamera;
}

}  // namespace

TSoundManager::TSoundManager() = default;

// The library's own destructor closes the device.
TSoundManager::~TSoundManager() = default;

int TSoundManager::InitSoundManager() {
  TIniFile game;
  game.Load("Game.ini");
  if (!Init(kHeaderVersion, game.GetNumber("CheckSndLib") == 1)) {
    DebugPrintf("SOUND ERROR in TSoundManager::InitSoundManager(): Can't initialize OrvoSound !");
    return 0;
  }
  const int32_t deviceCount = GetDeviceCount();
  DebugPrintf("Nbre de cartes son: %d", deviceCount);
  if (deviceCount == 0) {
    DebugPrintf("SOUND WARNING in TSoundManager::InitSoundManager(): No sound card detected !");
    return 0;
  }
  for (int32_t i = 0; i < deviceCount; ++i) DebugPrintf("Desc(%d): %s", i, GetDevice(i)->description);
  if (!Open(gHWnd, GetDevice(0), kGameOpenFlags)) {
    DebugPrintf("SOUND ERROR in TSoundManager::InitSoundManager(): %s", GetLastErrorText());
    return 0;
  }
  // Sound switched off keeps the device open until the object goes.
  if (game.GetNumber("NoSound") != 0) return 0;
  SetDebugMode(game.GetNumber("SndDebugMode") == 1);
  voicesOff = game.GetNumber("NoVoice") == 1;
  ReadCommentatorProbs();
  SetMasterVolume(soundVolume);
  return 1;
}

int TSoundManager::BeginFrame() { return 1; }

int TSoundManager::UpdateFrame() {
  // The listener is placed again on the camera of the moment, so that it follows the camera's
  // moves and never outlives a camera that a race or a video-mode change replaced.
  if (listenerOnCamera) PlaceListenerOnCamera();
  return 1;
}

void TSoundManager::SetCameraAsListener() { listenerOnCamera = PlaceListenerOnCamera(); }

int TSoundManager::PlaceListenerOnCamera() {
  TCamera* camera = CurrentCamera();
  gfx::Frame* frame = camera ? camera->GetFrame() : nullptr;
  if (!frame) {
    DebugPrintf("SOUND ERROR in TSoundManager::SetCameraAsListener(): No camera !");
    return 0;
  }
  const gfx::Matrix& world = frame->GetLTM();
  // The kit's Y axis runs the other way round from the listener's orientation vectors.
  const float front[3] = {world.at.x, -world.at.y, world.at.z};
  const float top[3] = {world.up.x, -world.up.y, world.up.z};
  const float position[3] = {world.pos.x, world.pos.y, world.pos.z};
  const float still[3] = {0, 0, 0};
  ResetListener();
  if (!SetListenerOrientation(front, top) || !SetListenerPosition(position) || !SetListenerVelocity(still) ||
      !CommitListener()) {
    DebugPrintf("SOUND ERROR in TSoundManager::SetCameraAsListener(): %s", GetLastErrorText());
    return 0;
  }
  return 1;
}

// Nothing is kept between races yet: sounds, groups and music come with the sound readers.
void TSoundManager::ClearAll() {}

int TSoundManager::LoadInternalSounds() {
  DebugPrintf("Load internal sounds ...");
  // No reader of sound files exists yet, so the fixed set cannot load.
  DebugPrintf("SOUND ERROR in TSoundManager::LoadInternalSounds(): No sound reader !");
  return 0;
}

int TSoundManager::Play3DSound(const char* sound, const char*, TEntity* entity, void*, int32_t, int32_t) {
  if (!sound) {
    DebugPrintf("SOUND ERROR in TSoundManager::Play3DSound(): 'soundName' is NULL !");
    return 0;
  }
  if (!entity) {
    DebugPrintf("SOUND ERROR in TSoundManager::Play3DSound(): 'pentity' is NULL !");
    return 0;
  }
  // Sounds are never loaded on demand, and none can be loaded yet.
  DebugPrintf("SOUND ERROR in Play3DSound(): The sound '%s' must be loaded !", sound);
  return 0;
}

int TSoundManager::Play2DSound(const char* sound, const char*, int32_t, int32_t) {
  if (!sound) {
    DebugPrintf("SOUND ERROR in TSoundManager::Play2DSound(): 'soundName' is NULL !");
    return 0;
  }
  DebugPrintf("SOUND ERROR in Play2DSound(): The sound '%s' must be loaded !", sound);
  return 0;
}

int TSoundManager::PlaySoundGroup(const char* group, int32_t, int32_t, int32_t) {
  // No group can be made yet.
  DebugPrintf("SOUND ERROR in TSoundManager::PlaySoundGroup(): The group '%s' does not exist !",
              group ? group : "(null)");
  return 0;
}

int TSoundManager::StopSound(const char* sound, const char* instance) {
  // Nothing plays yet, so no instance exists.
  DebugPrintf("SOUND ERROR in TSoundManager::StopSound(): No instance '%s' of the sound '%s' !",
              instance ? instance : "(null)", sound ? sound : "(null)");
  return 0;
}
