#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "ai/TPodDriving.h"
#include "core/TList.h"
#include "core/Timer.h"
#include "gfx/Matrix.h"
#include "race/TEntity.h"
#include "race/TPodModule.h"
#include "race/TPodRaceStats.h"

class TCamera;
class TPhyPod;
class TPodAI;
struct TPathNode;
namespace gfx {
class Clump;
}

// Messages of a pod (notify ids) beyond those of the base.
enum : int32_t {
  kMsgCheckpoint = 1,
  kMsgLap = 2,
  kMsgAddMaxEnergy = 4,
  kMsgEnergy = 6,
  kMsgCollisionDamage = 7,
  kMsgEnergyRegeneration = 9,
  kMsgLifeRegeneration = 10,
  kMsgCrash = 12,
  kMsgImpact = 13,
  kMsgShot = 14,
  kMsgModuleChangeTime = 16,
  kMsgTiming1 = 17,
  kMsgTiming2 = 18,
  kMsgTiming3 = 19,
  kMsgModuleStarted = 20,
  kMsgModuleStopped = 21,
  kMsgNegativeBonus = 22,
  kMsgRank = 23,
  kMsgLifeDamageLimit = 27,
  kMsgLifeDamageVibration = 28,
  kMsgScriptNotify = 29,
  kMsgLastAttacker = 30,
  kMsgKill = 31,
  kMsgLifeDamageSmoke = 32,
  kMsgNoMoreLife = 33,
  kMsgNoMoreEnergy = 34,
  kMsgSetEnergy = 36,
  kMsgMissileDamage = 38,
};

// Crash stages of a pod.
enum : uint8_t {
  kCrashRacing = 0,
  kCrashCrashed = 1,
  kCrashRespawning = 2,
  kCrashRespawned = 3,
};

// Module states of a pod.
enum : int32_t {
  kModuleSwitching = 0,
  kModuleRequested = 1,
  kModuleStarting = 2,
  kModuleDelayed = 3,
  kModuleRunning = 4,
  kModuleStopping = 5,
  kModuleReady = 6,
  kModuleRemoteWait = 7,
};

constexpr int32_t kBonusStockSize = 3;
constexpr int32_t kMaxUsedBonuses = 16;

// A bonus or malus in use: its entity, its script, the clock started when it was used and the
// duration its scripts give it (ms; 0 until they set one).
struct TPodBonusRecord {
  TEntity* bonus = nullptr;  // null once the bonus is deleted: its time is then up
  // The bonus's script, which outlives a deleted bonus and ends what the bonus started.
  TScriptObject* script = nullptr;
  TGameStopwatch clock;
  uint32_t duration = 0;
};

// The mines a pod lays one by one (InitMines arms it, StartMine lays those that are due).
struct TMineLayer {
  TGameStopwatch clock;        // from the arming
  uint8_t count = 0;       // mines to lay
  uint8_t laid = 0;
  float lifeTime = 0;      // seconds each mine lives
  uint16_t interval = 0;   // ms between two mines
  int32_t layingValue = 0;  // count x interval x 10 while laying, 0 once all are laid
};

// The properties a module action may change, kept around the action.
struct TPodProperties {
  float maxLife = 0;
  float maxEnergy = 0;
  float energyRegeneration = 0;
  float lifeRegeneration = 0;
  float collisionDamageFactor = 0;
  float missileDamageFactor = 0;
  float moduleChangeTime = 0;
};

// The racing pod: the entity of kind 1 that a player, the computer or another station drives.
// Beside the base's life it has energy, damage settings, three modules and a bonus stock, lap,
// checkpoint and rank state, a crash-and-respawn sequence, chronometers and race statistics.
// Its life and maximum life are the base's.
class TEntityPod : public TEntity {
 public:
  // Made only by the entity manager with kind 1. The race chronometers wait paused for the
  // race start; the six module-transition animations are loaded.
  TEntityPod(uint8_t kind, const char* name, const char* modelFile, const char* scriptName, uint16_t flags);
  // Releases the shadow, the modules and the brain, then the entity.
  ~TEntityPod() override;

  // The pod's messages (ids 1 to 38); 0 when refused (a rank out of range). Others go to the base.
  int32_t notify(int32_t id, int32_t value, int32_t extra) override;
  // Message 12 with the place to respawn at (null: none), which a 32-bit value cannot carry.
  int32_t NotifyCrash(const gfx::Matrix* respawn);
  // Places the clump's frame (and the shadow's) where the physical pod puts the model.
  void SyncFrameFromPhysics() override;
  // The pod's own shadow-casting model, "<model>_Shadow.dff" beside its model, read at the first
  // call and placed where the pod's model is; null when the pod has none (logged once).
  gfx::Clump* LoadShadowClump();
  // The per-frame step: crash stages, smoke levels, wrong way, modules, used bonuses, damage
  // effects, cheering.
  void Update();

  // Reads a pod properties file and sends each key as its message; 0 when it cannot be read.
  int32_t LoadPodProperties(const char* file);

  // The race chronometers: started at "go", paused and resumed around a pause so that it is
  // not counted.
  void StartChronos();
  // The race and lap clocks read as if started ms earlier.
  void BackdateRaceClocks(int32_t ms);
  void PauseChronos();
  void ResumeChronos();
  // A wreck is part of the race: its race and lap clocks run on through it; its statistics wait.
  void PauseStatChronos();

  // The physical pod (the base's physical object), or null.
  TPhyPod* GetPhyPod() const;

  // Modules.
  // The module takes the slot; the one it replaces is retired by the pod's manager.
  void ReplaceModule(int32_t slot, TPodModule* module);
  void ChangeModule(int32_t index);
  void TriggerModule();
  void StopModule();
  void UpdateModules();   // the module state machine, once per update
  void Regenerate();      // energy and life regeneration over the frame time
  void ComplainEnergy();  // the low-energy remark, or the "Cancel" sound
  void SavePodProperties();
  void RestorePodProperties();
  void LoadPodCombo();
  void LoadPodConfig();
  // The module-time clock's reading added to the statistics of that module.
  void AddTimeInModule(int32_t module);

  // Bonus stock.
  void StockBonus(TEntity* bonus);
  void UseBonus();
  void PopBonus();
  void ApplyMalus(TEntity* malus);
  void UpdateUsedBonuses();
  // A bonus that is deleted leaves the stock, which closes up over it, and its used-bonus or
  // malus record, whose time is then up: the next update ends it as it ends any record (its
  // script's Fnc3) with CURRENT naming nothing. The driving state lets go of it, dead or not, and
  // the base lets go of it as attacker or entity hit.
  void ForgetEntity(const TEntity& gone) override;

  // Race statistics.
  void ResetStats();
  void ResetStatMarks();
  void UpdateStatPerFrame();
  int32_t UpdateMaxChrono();
  void UpdateStatAtEnd();
  int32_t ComputeRating();

  int16_t laps = 0;
  TGameStopwatch lapClock;
  TGameStopwatch raceClock;
  TList<TPathNode*> pathList;  // kept by the AI
  int32_t nextCheckpoint = 1;
  uint8_t rank = 1;
  int64_t rankingKey = 0;
  int32_t wrongWay = 0;  // facing against the path for more than 2 s
  TGameStopwatch wrongWayClock;
  int32_t finished = 0;   // freezes the rank and the statistics
  int32_t leftRace = 0;   // its player's station left the network race: it ranks no more
  int32_t invisible = 0;  // missiles do not aim at it
  TPodAI* brain = nullptr;           // owned: the computer pod's behaviour network
  TPathNode* respawnNode = nullptr;  // when set, respawns use it instead of the nearest node
  int32_t respawned = 0;             // set after each respawn; the AI reads and clears it
  float pathOffset = 0;              // path-following offset, seeded at "go"
  float pathSecond = 0;              // second path-following value, 0 at "go"
  float aiDriving = 0;               // the computer driving's percentage (SetIaDeplacement)
  TPodDriving driving;               // what the AI keeps to drive the pod
  // The side touched by this frame's contacts and hits (as TPhyPod::GetSideOfPoint names it: 1 on
  // the body's -x side, 2 on +x, 0 none or dead centre); cleared by each dynamics step, so it also
  // tells the sparks which side scrapes a wall.
  int32_t lastHitSide = 0;
  int32_t receivedDamageState = 0;   // a remote pod's damage levels from the network: left + 4 x right
  uint8_t crashStage = kCrashRacing;
  TGameStopwatch crashClock;
  gfx::Matrix* respawnMatrix = nullptr;  // &respawnMatrixCopy when the crash came with a place
  gfx::Matrix respawnMatrixCopy;
  float maxEnergy = 0;
  float energy = 0;
  float energyRegeneration = 0;     // units per second
  float lifeRegeneration = 0;       // units per second
  float collisionDamageFactor = 0;  // life lost per unit of impact
  float missileDamageFactor = 0;    // life lost per unit of shot strength
  float lifeDamageLimitRatio = 0;   // below this life ratio the pod pulls to its damaged side
  float lifeDamageVibrationRatio = 0;
  float lifeDamageSmokeRatio = 0;
  float noMoreLifeRatio = 0;
  float noMoreEnergyRatio = 0;      // stored for the scripts
  float timing[3] = {};             // messages 17 to 19, seconds; stored for the scripts
  float leftDamage = 0;             // damage level of side 1
  float rightDamage = 0;            // of side 2
  float savedLeftDamage = 0;        // kept during a crash
  float savedRightDamage = 0;
  int32_t noMoreLife = 0;
  int32_t smoke = 0;
  uint32_t nextCheerTime = 0;  // ms of the race clock; 0 none
  int32_t cheerDelayMin = 20;  // seconds
  int32_t cheerDelayMax = 30;
  TGameStopwatch switchClock;    // module switch
  TGameStopwatch coolDownClock;  // module reload
  TGameStopwatch startClock;     // module start delay
  TGameStopwatch runClock;       // module run time
  float moduleChangeTime = 0;  // seconds (TimeChgtModule)
  int32_t activeModule = kModuleAttack;
  int32_t lastModuleUsed = -1;
  TPodModule* modules[kModuleSlotCount] = {};  // owned
  int32_t moduleState = kModuleReady;
  int32_t modulesBlocked = 0;
  TMineLayer mineLayer;
  TPodProperties savedProperties;
  int32_t propertiesSaved = 0;  // savedProperties holds a SavePodProperties
  TEntity* bonusStock[kBonusStockSize] = {};
  int32_t bonusStockIndex = -1;  // last filled slot; -1 empty
  TPodBonusRecord usedBonuses[kMaxUsedBonuses];
  int32_t usedBonusCount = 0;
  TPodBonusRecord malus;                    // no malus while it has neither bonus nor script
  TPodBonusRecord* currentBonus = nullptr;  // the record whose script runs
  TPodRaceStats stats;
  gfx::Matrix matrix;                       // where SyncFrameFromPhysics builds the frame's transform
  gfx::Clump* shadowClump = nullptr;        // its shadow-casting model, read for the shadow effect
  bool shadowLoadTried = false;

 private:
  // Message handlers.
  void SetLife(float value);    // limited to the maximum; 0 or less is death
  void SetEnergy(float value);  // kept within 0 and the maximum
  void CompleteLap();
  void ChangeLife(int32_t value, int32_t side);  // the defence module may take the damage
  void Impact(int32_t strength, int32_t side);
  void Shot(int32_t strength, int32_t side);
  int32_t ChangeRank(int8_t oldRank);
  void Die();
  // The first player's death: the living pods take the first ranks in their order, the dead the rest.
  void RedistributeRanks();

  // The commentator remarks on this pod, when it is a local player's, with the probability.
  void Remark(float probability, const char* sample) const;
  void RandomRemark(float probability, const char* group) const;
  // The race camera when it follows this pod, else null.
  TCamera* FollowingCamera() const;

  // Crash and respawn.
  void EnterCrash(const gfx::Matrix* respawn);
  void EnterRespawn(const gfx::Matrix* respawn);
  // Puts the physical pod at the given place, or on the path near where its physics would respawn it.
  void PlaceAtRespawn(const gfx::Matrix* respawn);
  // The air brake of a crashed pod, weaker the faster it goes.
  void Brake();

  // Steps of the update.
  void UpdateCrash();
  void UpdateSmokeLevels();
  void UpdateWrongWay();
  void UpdateDamageEffects();
  void UpdateCheering();

  // The chronometers paused and resumed with the race: lap, race, module time, rank and life
  // (the five StartChronos restarts), then the overtaking and kill windows.
  std::array<TGameStopwatch*, 7> RaceChronos();
  // Every clock of the pod: its chronometers, its crash, wrong-way and module clocks, its mines'
  // and its bonuses'.
  std::vector<TGameStopwatch*> Clocks();
};

// The entity as a pod; null for another kind or none.
inline TEntityPod* AsPod(TEntity* entity) {
  return entity && entity->kind == kEntityPod ? static_cast<TEntityPod*>(entity) : nullptr;
}
