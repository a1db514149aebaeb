#pragma once
#include <cstdint>

#include "core/Timer.h"

class TEntity;
class TEntityPod;
class TScriptObject;

// The race start's walks over its pods, in their order: the modules' Init scripts, the entities'
// own, the respawn effects.
enum TStartStep : uint8_t { kStartNone, kStartModules, kStartScripts, kStartEffects };

// The selected game mode: its code, its mode script, the track to race, a step counter of the
// mode scripts' own, and the start-of-race countdown.
class TGameMode {
 public:
  // Makes the mode script of the code's class (none below 2).
  explicit TGameMode(int8_t code);
  // Ends the mode script.
  ~TGameMode();
  TGameMode(const TGameMode&) = delete;
  TGameMode& operator=(const TGameMode&) = delete;

  // The mode script becomes a new object of the code's class; codes below 2 leave it as it is.
  void CreateModeScript();
  void CallScriptInit();
  // Builds the race on the track named trackName; 1, or 0 when it stopped early.
  int StartTrack();
  // Once per frame: the countdown, then the mode script's Update.
  void Update();
  // Replaces the track name by a copy of name.
  void SetTrackName(const char* name);

  TScriptObject* modeScript = nullptr;  // owned by the script manager
  int16_t state = 0;                    // the mode scripts' own step counter
  int8_t modeCode;
  char* trackName = nullptr;
  TGameStopwatch countdownClock;
  int32_t countdownActive = 0;  // while set the pods wait on the grid
  uint8_t countdownStep = 0;    // 0 nothing shown, 1 "three", 2 "two", 3 "one", 4 "go"
  // How far the race start has walked its pods (TStartStep): a pod made later, even by a script
  // of a walk, gets from JoinRace what the walks it missed give.
  uint8_t startStep = 0;
  // Tells this mode from a later one that may be made at the same address.
  const uint32_t serial;

 private:
  // The mode script while it belongs to the running interpreter, else null.
  TScriptObject* LiveModeScript() const;
};

// The script class cloned for a mode code: "Arcade", "Catastrophe", "Carriere", "Practice",
// "Garage", "Network" from 7 on; null below 2.
const char* ModeScriptClass(int8_t code);

// The pod's looping engine sound, under the pod's name, once the race's sounds are loaded: the
// race start gives it to the pods it has made, and a pod made later gets it as it is made.
void StartEngineSound(TEntity* pod);

// At "go" the pod takes its place on the path (its lateral offset where it stands across it) and
// its race chronometers start.
void ReleasePod(TEntityPod* pod);

// A pod made during a race, its modules attached, gets what the race start gives each of its
// pods and has not given it: those of its modules' and its own Init scripts and its respawn
// effects whose walks over the pods have begun without it, and, once "go" has been given, its
// place on the path and its race chronometers. CURRENT is put back afterwards.
void JoinRace(TEntityPod* pod);

extern TGameMode* gTGameMode;
// The name under which the first local player's pod is made and looked up.
extern char gPlayer1Name[32];
