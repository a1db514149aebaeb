#pragma once
#include <cstdint>
#include <list>
#include <vector>

#include "core/TKeyedList.h"
#include "gfx/Random.h"
#include "sound/TMusique.h"
#include "sound/TSound.h"
#include "sound/TSoundGroup.h"
#include "sound/lib/SoundManager.h"

class TEntity;
namespace gfx {
class Frame;
}

// The game's sound manager over the sound library: one instance in gTSoundManager, or null when
// sound cannot start (every caller tests it first and then does without sound). It keeps the
// loaded sounds by name with their named instances, the sounds played without a name, the sound
// groups, the listener on a camera or an entity, and the switches and volumes.
class TSoundManager : public SoundManager {
 public:
  TSoundManager();
  // Stops and frees everything.
  ~TSoundManager();
  TSoundManager(const TSoundManager&) = delete;
  TSoundManager& operator=(const TSoundManager&) = delete;

  using SoundManager::ContinueSound;
  using SoundManager::PauseSound;
  using SoundManager::SetSoundVolume;
  using SoundManager::StopSound;

  // Starts the sound library and reads the sound switches; 0 when sound cannot be used.
  int InitSoundManager();
  // First thing in every frame; 1.
  int BeginFrame();
  // Last in every menu and race frame: Update; 1.
  int UpdateFrame();

  // Loading: from "VOICES\" when voice is 1, else "SONS\"; the APC file first, then the WAVE
  // file, then the settings file. An already loaded sound is returned as it is; null on failure.
  TSound* LoadSound(const char* sound, int32_t voice);
  TSound* FindSound(const char* sound) const;
  // The fixed race sounds, voices and groups; a sound that fails is only logged. 1.
  int LoadInternalSounds();

  // Plays a loaded sound (never loaded on demand). Without instance name the play is anonymous
  // and the result null; with one, the sound when that instance plays (or already played).
  // duration, in hundredths of a second, stretches the sound by its frequency; -1 keeps it.
  TSound* Play2DSound(const char* sound, const char* instance, int32_t loop, int32_t duration);
  // The same attached to the entity (at its named atomic); the instance name defaults to the
  // entity's name.
  TSound* Play3DSound(const char* sound, const char* instance, TEntity* entity, const char* atomic, int32_t loop,
                      int32_t duration);
  // The named instance of a loaded sound; "CURRENT" names the current entity's instance.
  TSoundInstance* GetSoundInst(const char* sound, const char* instance);
  int StopSound(TSoundInstance* instance);
  int PauseSound(TSoundInstance* instance);
  int ContinueSound(TSoundInstance* instance);
  int IsSoundInstStopped(TSoundInstance* instance);
  int UpdateSoundFreq(TSoundInstance* instance, float frequency);

  // Listener: follows the current camera, or an entity, at every update.
  int SetCameraAsListener();
  int SetEntityAsListener(TEntity* entity);
  int UpdateListener();
  int Update3DSoundPos(TSoundInstance* instance);

  // The per-frame work: listener, finished instances, 3D positions, engine pitch, groups.
  int Update();
  int PauseAll();
  int ContinueAll();

  // Music, streamed from "MUSIQUES\"; fades in hundredths of a second. With music off every
  // start, pause and continue succeeds without effect.
  int PlayStreamMusic(const char* music, int32_t fadeIn, int32_t loop);
  int StopStreamMusic(const char* music, int32_t fadeOut);
  int PauseStreamMusic(const char* music);
  int ContinueStreamMusic(const char* music);
  int SetMusicOn(int32_t on);
  int IsMusicOn() const { return !musicOff; }
  int GetMusicVolume() const { return musicVolume; }
  // 0 outside 0..100; else every open stream takes the volume itself.
  int SetMusicVolume(int32_t volume);
  int ReadMusicIniFile(TMusique* music);
  int ClearMusicMap();
  TMusique* FindMusic(const char* music) const;

  int SetSoundOn(int32_t on);
  int IsSoundOn() const { return !soundOff; }
  int GetSoundVolume() const { return soundVolume; }
  // 0 outside 0..100; else every loaded sound's volume follows.
  int SetSoundVolume(int32_t volume);

  int ClearSounds();
  int ClearSoundNoInst();
  // Forgets the commentator, then clears music, sounds, groups and anonymous instances. 1.
  int ClearAll();
  // An entity that is deleted takes its sounds along: its instances stop and go, the listener
  // goes back to the camera, and its entries of the sound groups become silences of no length.
  void ForgetEntity(const TEntity* gone);
  // The entities the sounds hold: those instances play on, the listener, the groups' entries.
  std::vector<const TEntity*> HeldEntities() const;

  // Sound groups.
  int AddSoundToGroup(const char* group, const char* sound, TEntity* entity, const char* instance, int32_t repeat);
  int AddWhiteSoundToGroup(const char* group, int32_t time);
  TSound* PlaySoundGroup(const char* group, int32_t passes, int32_t gap, int32_t random);
  int PauseSoundGroup(const char* group);
  int ContinueSoundGroup(const char* group);
  int StopSoundGroup(const char* group);
  int UpdateSoundGroup();
  int ClearSoundGroups();
  TSoundGroup* FindGroup(const char* group) const;

  // The commentator speaks while its last remark has an instance.
  int IsCommentatorSpeaking();

  int32_t soundVolume = 100;  // 0 to 100
  int32_t musicVolume = 100;
  int32_t musicOff = 0;
  int32_t soundOff = 0;
  int32_t voicesOff = 0;  // "Game.ini" NoVoice 1: the countdown and the commentator stay silent
  TSound* lastCommentatorSound = nullptr;

 private:
  struct AnonymousInstance {
    int32_t index;
    int32_t paused;
  };

  void ReadSoundIniFile(TSound* sound, int32_t voice);
  // Stops the instance in the library even while sound is off.
  int StopNow(TSoundInstance* instance);
  TSoundInstance* PrepareInstance(TSound* sound, const char* method, const char* name, TEntity* entity, bool* playing);
  void ApplyPlayParameters(const TSound& sound);
  void Stretch(const char* method, int32_t index, int32_t duration);
  int Place3DInstance(TSoundInstance* instance, const char* method);
  int PlaceListener(gfx::Frame* frame, const char* method);
  void UpdateInstances(TSound* sound);
  int ApplyEnginePitch(TSound* sound, TSoundInstance* instance);
  int UpdateAnonymous();
  TSound* StartEntry(TSoundGroupEntry& entry);
  int EntryFinished(TSoundGroup& group);
  TSoundGroup* ControlledGroup(const char* method, const char* name);
  TSoundInstance* GroupInstance(const char* method, TSoundGroupEntry& entry);
  std::list<TSoundGroupEntry>::iterator RandomEntry(TSoundGroup& group);
  void StepGroup(TSoundGroup& group);

  TMusique* PlayedMusic(const char* method, const char* music);
  int UpdateMusics();

  TKeyedList<TMusique*> musics;
  TKeyedList<TSound*> sounds;
  TKeyedList<TSoundGroup*> soundGroups;
  // The groups' random picks have a sequence of their own: whether a pick is made hangs on when
  // the device ends a sound, and the race's numbers (falling rocks, the computer's lines) must not.
  gfx::RandomSequence groupPicks;
  std::list<AnonymousInstance> anonymous;
  // The listener follows the camera of the moment (cameras are replaced by races and video-mode
  // changes), else the entity.
  int32_t listenerOnCamera = 0;
  TEntity* listenerEntity = nullptr;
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
