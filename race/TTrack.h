#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/TKeyedList.h"
#include "core/TList.h"

class TCamera;
class TEntity;
class TPhyTrack;
class TScriptObject;
struct TPathNode;
namespace gfx {
class Atomic;
class Camera;
class Clump;
class World;
struct Matrix;
}  // namespace gfx

// One atomic of the track's segment model: a stretch of track, with the tolerance that the
// path search allows around it.
struct TTrackSegment {
  TNameKey key;
  int32_t tolerance = 10;
  std::string name;
  gfx::Atomic* atomic = nullptr;
  TList<void*> list;  // kept for the AI
};

// A segment in the graph of segments, linked to its neighbours along the track.
struct TTrackSegmentNode {
  TNameKey key;
  TTrackSegment* segment = nullptr;
  TList<TTrackSegmentNode*> successors;
  TList<TTrackSegmentNode*> predecessors;
};

// A missile class that the race's scripts asked for, with the number of missiles wanted.
struct TRequestedMissileType {
  char name[64];
  uint16_t count;
};
// Filled by the scripts before the missile pools are made; emptied when they are made.
extern TList<TRequestedMissileType> gRequestedMissileTypes;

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
  // The loaded track's name, which is also its folder's; empty before a load.
  const std::string& Name() const { return name; }
  // The track's script objects' Init (the global one first) and the track script's Update.
  int CallScriptInit();
  int CallScriptUpdate();
  // Builds the segment graph from the segment clump's named atomics: one segment each, linked to
  // the neighbours their frames' user data name, with the tolerance it gives.
  void BuildSegmentGraph();
  // Whether the track has a path network for the pods' progress.
  bool HasPathNetwork() const;

  // The start position's matrix of that number, or null.
  gfx::Matrix* GetStartPosition(int64_t number) const;
  // Records a start position (a number given twice keeps its first matrix); 1, or 0 when not kept.
  int AddStartPosition(int64_t number, const gfx::Matrix& matrix);
  // The start node and the path progress from it, the lap length and the checkpoints; 1.
  int FindCheckpoints();
  // The finish, smoke and mine triggers; 1.
  int FindZones();
  // The pod count, and every pod's race statistics reset; 1.
  int ResetPodStats();
  // The race's missiles, in pools by missile class: those of the bonuses placed on the track,
  // the Catastrophe mode's, then those the scripts asked for (which empties their requests).
  void CreateMissilePools();
  // Appends count missile entities "MISSILE<pool>_<i>" of the class to its pool.
  void CreateMissilePool(int32_t pool, int32_t count, const char* missileClass);
  // 1 when a bonus of the race has that bonus type.
  int HasBonusType(int8_t type) const;
  // An entity that is deleted leaves the background, the checkpoints, the zones and the
  // missile pools.
  void ForgetEntity(const TEntity& gone);

  // Passes a race event (0 new lap, 1 death, 2 race start, 3 object event, 4 race stopped) to
  // the track's script object and then to its "GlobalTracks" object; 1 for a known kind, else 0.
  int NotifyRaceEvent(int32_t kind, const TRaceEventRecord& record);
  // Ends the track script and sends the game back to the menus, whose next update tears the
  // race down; 1.
  int EndRace();

  TScriptObject* scriptObject = nullptr;
  TScriptObject* globalScriptObject = nullptr;  // "GlobalTracks"
  TEntity* background = nullptr;                 // drawn behind the track world, when the track has one
  float bonusHeight = 0;                         // "HauteurBonus"
  float startHeight = 0;                         // start positions are lifted by this minus 0.5
  float restartHeight = 0;                       // "HauteurReStart"
  int32_t lockCamOnPhantom = 0;                  // "LockCamOnPhantom"
  // "Game.ini" DrawCollision: the race draws the track's collision display near the player.
  int32_t drawCollision = 0;
  TPhyTrack* body = nullptr;                     // the track's solid geometry; owned
  TKeyedList<gfx::Matrix*> startPositions;       // keyed by the sign-extended number; owned
  uint32_t highestLap = 0;                       // the most laps any pod has completed
  gfx::Clump* segmentsClump = nullptr;
  TKeyedList<TTrackSegmentNode*> segmentGraph;   // owned nodes, keyed like their segments
  TTrackSegmentNode* firstSegment = nullptr;
  TTrackSegmentNode* lastSegment = nullptr;
  TKeyedList16<TEntity*> checkpoints;            // trigger entities by checkpoint number
  TList<TEntity*> finishTriggers;
  TList<TEntity*> smokeZones;
  TList<TEntity*> mineZones;
  TPathNode* startNode = nullptr;
  TKeyedList<TList<TEntity*>*> missilePools;     // by the missile class's name hash; owned lists
  uint16_t podCount = 0;
  int16_t lapCount = 0;                          // "SetNbLap"
  int32_t lapLength = 0;                         // path-progress units of one lap
  int32_t respawnTime = 0;                       // seconds a respawning pod waits ("setRespawnDelay")
  gfx::World* collisionWorld = nullptr;
  uint32_t killBonusCount = 1;                   // kills within the window that make a bonus point
  uint32_t killBonusWindow = 20;                 // seconds
  uint32_t overtakeBonusCount = 2;
  uint32_t overtakeBonusWindow = 7;
  float loopingSpinDamageRatio = 0;

 private:
  void ReadSettings();
  // The physics parameters, the environment with their gravity and the track's body; 0 when no
  // parameter file can be read.
  int CreateBody();
  void CreateObjectsWorld();
  // Frees the pool lists (the entities are the manager's) and forgets the launched missiles.
  void ReleaseMissilePools();
  // The segment file's clump and the graph of its segments (a missing file is skipped), and the
  // debug displays that "Game.ini" asks for.
  void ReadSegments(const std::string& path);
  void ReleaseSegments();

  std::string name;  // set by the first Load, which a second one then refuses
  // What this track put into the render engine; it destroys them again.
  gfx::World* world = nullptr;
  gfx::World* objectsWorld = nullptr;
  gfx::Camera* objectsCamera = nullptr;
  TCamera* camera = nullptr;
};

// The loaded track; null outside races.
extern TTrack* gTrack;

// Numbers the node's path progress with value, and its successors' with value + 10, onwards.
void NumberPathProgress(TPathNode* node, int32_t value);
