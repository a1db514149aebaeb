#pragma once
#include <cstdint>

#include "sound/lib/SoundManager.h"

class TEntity;

// The game's sound manager over the sound library: one instance in gTSoundManager, or null when
// sound cannot start (every caller tests it first and then does without sound).
class TSoundManager : public SoundManager {
 public:
  TSoundManager();
  // Stops and frees everything.
  ~TSoundManager();
  TSoundManager(const TSoundManager&) = delete;
  TSoundManager& operator=(const TSoundManager&) = delete;

  // Starts the sound library and reads the sound switches; 0 when sound cannot be used.
  int InitSoundManager();
  // First thing in every frame; 1.
  int BeginFrame();
  // The per-frame update (listener, music, engine pitches), last in every menu and race frame; 1.
  int UpdateFrame();
  // Puts the 3D listener on the race camera, or on the interface camera in the menus or
  // without a race camera.
  void SetCameraAsListener();
  // Stops and forgets music, sounds, groups and anonymous instances.
  void ClearAll();
  // The fixed set of race sounds and voices; non-zero when it loaded.
  int LoadInternalSounds();
  // Plays a loaded sound attached to the entity; a sound that is not loaded is refused (0).
  int Play3DSound(const char* sound, const char* entityName, TEntity* entity, void* none, int32_t loop,
                  int32_t channel);
  // Plays a loaded sound in 2D under the instance name; a sound that is not loaded is refused (0).
  int Play2DSound(const char* sound, const char* instance, int32_t loop, int32_t duration);
  // Plays a sample of the named group; a group that does not exist is refused (0).
  int PlaySoundGroup(const char* group, int32_t passes, int32_t gap, int32_t random);
  // Stops the sound's instance of that name; 0 when there is no such instance.
  int StopSound(const char* sound, const char* instance);

  int32_t voicesOff = 0;  // "Game.ini" NoVoice 1: the countdown and the commentator stay silent
  int32_t soundVolume = 100;  // 0 to 100

 private:
  // Places the listener on the camera of the moment; 1 on success.
  int PlaceListenerOnCamera();

  int32_t listenerOnCamera = 0;  // the listener follows the camera at every update
};

// The commentator's probabilities, read from "Setup.ini" when the sound manager starts.
struct TCommentatorProbs {
  float goodShoot = 1, shooted = 1, podEnemyKilled = 1, playerExplosed = 1, playerLosesPosition = 1,
        playerWinsPosition = 1, attackMode = 1, shieldMode = 1, speedMode = 1, noEnoughNrj = 1, noMoreLife = 1,
        smokeStarts = 1, vantorCheering = 1;
  uint32_t nextComplaintTime = 0;  // the low-energy complaint, ms
  uint32_t complaintDelayMin = 10000;
  uint32_t complaintDelayMax = 20000;
};

extern TSoundManager* gTSoundManager;
extern TCommentatorProbs gCommentatorProbs;
