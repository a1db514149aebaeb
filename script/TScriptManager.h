#pragma once
#include <cstdint>

#include "core/TKeyedList.h"
#include "core/TList.h"
#include "core/Timer.h"

struct lua_State;
class TEntity;
class TScriptObject;

// A pending one-shot call of a script object's Clock method after a delay of real time.
struct TScriptClock {
  TEntity* entity;              // the entity the clock belongs to, or null for a track clock
  TScriptObject* scriptObject;  // whose Clock fires
  TStopwatch stopwatch;         // started when the clock was made
  float delay;                  // seconds
  int32_t parameter;            // passed to Clock
  uint32_t serial;              // clocks made during a firing pass wait for the next one
  bool heldByPause = false;     // stopped by the game's pause, which alone starts it again
};

// The host of the one Lua interpreter: opens it with its libraries and the script API, runs
// the start-up scripts, loads script files once, clones and owns the script objects and the
// pending clocks, and closes the interpreter again. A restart (Close then Init) gives each race
// and each stay in the menus a clean Lua state; only state kept outside the interpreter survives.
class TScriptManager {
 public:
  TScriptManager();
  ~TScriptManager();
  TScriptManager(const TScriptManager&) = delete;
  TScriptManager& operator=(const TScriptManager&) = delete;

  // Opens the interpreter and everything in it; the result of the last host text (0 on success).
  int Init();
  // Deletes the script objects and clocks and closes the interpreter. Refused (logged) while a
  // script is running: the running script would lose its interpreter under it.
  void Close();

  // Runs "<folder or SCRIPTS\><name>.lua" once (again with reload); 1 when run or already run,
  // 0 when the file does not open or the name is not a plain file name.
  int LoadScript(const char* name, const char* folder, int reload);
  // Loads the class script and clones one object of its table; null when the script is missing.
  TScriptObject* CreateScriptObject(const char* name, const char* folder);
  // Calls Init of every script object in creation order; 1.
  int InitAllScriptObjects();
  // True while the object is one of this interpreter's: owners that may outlive a restart
  // check their pointer before calling it.
  bool Owns(const TScriptObject* object) const;

  // Appends a clock that calls the object's Clock(parameter) once delay seconds have passed.
  void StartClock(TEntity* entity, TScriptObject* object, float delay, int32_t parameter);
  // Fires the due clocks, once per frame.
  void UpdateClocks();
  // The game's pause holds the clocks made before it (a pod's revival among them); those that
  // its popup makes run.
  void HoldClocks();
  void ReleaseClocks();
  // Drops every pending clock of the entity.
  void RemoveClocks(TEntity* entity);
  // The pending clocks, in the order they were made.
  const TList<TScriptClock*>& Clocks() const { return clocks; }

  // One race event to one track script object (kinds 0 to 4), through the handles taken at Init.
  void SendRaceEvent(TScriptObject* object, int32_t kind, const char* name, int32_t lapSeconds);

  // Calls fn(L) with data as its only argument under the interpreter's protection; a Lua error
  // is written to the debug output ("lua error: ...") and its status returned (0 success).
  int ProtectedCall(int (*fn)(lua_State*), void* data);
  lua_State* State() const { return state; }

 private:
  TKeyedList<int32_t> loadedScripts;
  TList<TScriptObject*> scriptObjects;
  TList<TScriptClock*> clocks;
  int32_t objectCounter = 1;
  // Registry references to the values of CallBackTrack, InitPodNewLap, InitEntityMort,
  // TS_POD_NEWLAP and TS_ENTITY_MORT when the interpreter was opened.
  int raceEventRefs[5] = {};

  lua_State* state = nullptr;
  int callDepth = 0;
  uint32_t clockSerial = 0;
  TList<TScriptClock*>::Node* walkNext = nullptr;  // the clock the firing pass visits next
};

extern TScriptManager* gTScriptManager;
