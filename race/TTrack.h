#pragma once
#include <cstdint>

class TScriptObject;

// What a race event carries to the track scripts.
struct TRaceEventRecord {
  const char* name;      // the pod or entity concerned
  int32_t lapSeconds;    // lap time in whole seconds (new laps)
};

// The loaded track, as far as its scripts are concerned.
class TTrack {
 public:
  // Passes a race event (0 new lap, 1 death, 2 race start, 3 object event, 4 race stopped) to
  // the track's script object and then to its "GlobalTracks" object; 1 for a known kind, else 0.
  int NotifyRaceEvent(int32_t kind, const TRaceEventRecord& record);

  TScriptObject* scriptObject = nullptr;
  TScriptObject* globalScriptObject = nullptr;  // "GlobalTracks"
};

// The loaded track; null outside races.
extern TTrack* gTrack;
