#pragma once
#include <cstdint>
#include <string>

class TCamera;
class TEntity;
class TScriptObject;
namespace gfx {
class Camera;
class World;
}  // namespace gfx

// What a race event carries to the track scripts.
struct TRaceEventRecord {
  const char* name;      // the pod or entity concerned
  int32_t lapSeconds;    // lap time in whole seconds (new laps)
};

// The loaded track: its world in the render engine with the placed objects' world, the race
// camera and the objects camera, its settings and its script objects.
class TTrack {
 public:
  TTrack() = default;
  // Loads the track of that name: its world, the placed objects' world and the race camera.
  // IsLoaded() tells whether it could. The track becomes gTrack.
  explicit TTrack(const char* name);
  // Takes its worlds and cameras out of the render engine and destroys them.
  ~TTrack();
  TTrack(const TTrack&) = delete;
  TTrack& operator=(const TTrack&) = delete;

  // Reads the world, the race camera, the settings and the scripts of the named track; 1, or 0
  // when the track already has a name or its world cannot be read.
  int Load(const char* trackName);
  bool IsLoaded() const { return world != nullptr; }
  // The track's script objects' Init (the global one first) and the track script's Update.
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
  float bonusHeight = 0;                         // "HauteurBonus"
  float startHeight = 0;                         // start positions are lifted by this minus 0.5
  float restartHeight = 0;                       // "HauteurReStart"

 private:
  void ReadSettings();
  void CreateObjectsWorld();

  std::string name;  // set by the first Load, which a second one then refuses
  // What this track put into the render engine; it destroys them again.
  gfx::World* world = nullptr;
  gfx::World* objectsWorld = nullptr;
  gfx::Camera* objectsCamera = nullptr;
  TCamera* camera = nullptr;
};

// The loaded track; null outside races.
extern TTrack* gTrack;
