#pragma once
#include <cstdint>

class TEntity;
class TScriptObject;

// What a race event carries to the track scripts.
struct TRaceEventRecord {
  const char* name;      // the pod or entity concerned
  int32_t lapSeconds;    // lap time in whole seconds (new laps)
};

// The loaded track, as far as its scripts are concerned.
class TTrack {
 public:
  TTrack() = default;
  // Loads the track of that name: its world, the placed objects' world and the race camera.
  // IsLoaded() tells whether it could.
  explicit TTrack(const char* name);
  bool IsLoaded() const;
  // The track's script objects' Init and Update.
  int CallScriptInit();
  int CallScriptUpdate();
  // Whether the track has a path network for the pods' progress.
  bool HasPathNetwork() const;

  // Passes a race event (0 new lap, 1 death, 2 race start, 3 object event, 4 race stopped) to
  // the track's script object and then to its "GlobalTracks" object; 1 for a known kind, else 0.
  int NotifyRaceEvent(int32_t kind, const TRaceEventRecord& record);

  TScriptObject* scriptObject = nullptr;
  TScriptObject* globalScriptObject = nullptr;  // "GlobalTracks"
  TEntity* background = nullptr;                 // drawn behind the track world, when the track has one
};

// The loaded track; null outside races.
extern TTrack* gTrack;
