#pragma once
#include <cstdint>

#include "core/TList.h"
#include "input/TBackupControlConfig.h"

inline constexpr int kBackupNameSize = 64;  // every saved name: at most 63 bytes and a NUL
inline constexpr int kBestSlots = 5;
inline constexpr int kArcadeTracks = 7;
inline constexpr int kCatastropheTracks = 6;
inline constexpr int kCareerTracks = 7;
inline constexpr int kCompetitors = 8;
inline constexpr int kPracticeLevels = 3;

// Slots of a track's best values: lap and race time (ms, lower is better), kills and audience
// (higher is better), final rank (lower is better).
enum TBestSlot : int32_t { kBestLap = 0, kBestRaceTime, kBestKills, kBestAudience, kBestRank };

struct TTrackBestSlot {
  char playerName[kBackupNameSize];
  int32_t value;
};

// One track's best values in one mode; an empty track name marks a free record.
struct TTrackBest {
  char trackName[kBackupNameSize];
  TTrackBestSlot slots[kBestSlots];
};

struct TPracticeLevel {
  int32_t trackResults[3];  // 1 once the track is done
  int32_t levelDone;        // 1 once all three are
};

struct TCatastropheAudience {
  char trackName[kBackupNameSize];
  int32_t bestAudience;  // percent
};

struct TCompetitor {
  char podName[kBackupNameSize];
  int32_t score;
  int32_t oldScore;
  int32_t order;  // only SortCompetitor fills it; never stored
};

// The current player's progress: everything a player save holds besides the player info and
// the control configuration.
struct TPlayerGame {
  TPracticeLevel practice[kPracticeLevels];
  int32_t trackState[3];     // modes 2, 3, 4; the scripts' progress values
  int32_t modeAvailable[3];  // modes 2, 3, 4
  int32_t catastropheLosses;
  int32_t catastrophePreviousWin;
  TCatastropheAudience catastropheAudience[kCatastropheTracks];
  TCompetitor competitors[kCompetitors];
  TTrackBest careerRecords[kCareerTracks];
  int32_t reserved[3];
  char customPod[kBackupNameSize];
  char customAttack[kBackupNameSize];
  char customDefence[kBackupNameSize];
  char customSpeed[kBackupNameSize];
  int32_t podUnlocks[4];
  int32_t attackUnlocks[4];
  int32_t defenceUnlocks[4];
  int32_t speedUnlocks[4];
};

struct TPlayerInfo {
  char playerName[kBackupNameSize];
  int32_t podsAvailable;
  int32_t attackModulesAvailable;
  int32_t speedModulesAvailable;
  int32_t defenceModulesAvailable;
};

// One player save found on disk, as the save list shows it without loading the save.
struct TPlayerSaveInfo {
  char saveName[kBackupNameSize];  // the file's base name
  TPlayerInfo info;
  int32_t notLoadable;
};

// Copies a text into a saved name field, cut to 63 bytes, the rest of the field zeroed so that
// what is stored is the same whatever the field held before.
void SetBackupName(char (&field)[kBackupNameSize], const char* text);

// The four counts of a player's summary as its unlocks make them: 8 pods and 3 modules of each
// kind, and one more for each unlocked. Every player save is written with them.
void ComputePlayerCounts(const TPlayerGame& game, TPlayerInfo& info);

// The saved data in memory: what the game keeps from one run to the next. Storage lies behind
// virtual operations that each kind of storage implements; each gives 1 on success, -1 on failure.
class TBackup {
 public:
  TBackup();
  virtual ~TBackup();
  TBackup(const TBackup&) = delete;
  TBackup& operator=(const TBackup&) = delete;

  // Prepares the storage, once at start-up; -1 makes start-up go on without saves.
  virtual int Init() = 0;
  virtual int WriteGameSave() = 0;
  // -5 when there is no game file yet.
  virtual int ReadGameSave() = 0;
  virtual int SetSaveMode() = 0;
  virtual int WritePlayerSave(const char* name) = 0;
  virtual int SetLoadMode() = 0;
  virtual int LoadPlayerSave(const char* name) = 0;
  virtual int SetDelMode() = 0;
  virtual int DeletePlayerSave(const char* name) = 0;
  // The number of entries of the rebuilt list.
  virtual int BuildPlayerSaveList(uint8_t flag) = 0;
  // 1 when no player save of that name exists.
  virtual int IsPlayerSaveFree(const char* name) = 0;
  virtual int MakeBackupName() = 0;

  // Folds the race just run (its mode, track and Player1 pod) into the best values; 1, or 0
  // when something is missing or the mode's table has no room for the track.
  int UpdateTrackBest();

  int ResetPlayerInfo();
  int ResetPlayerGame();
  int ResetPracticeResult();
  int ResetCompetitorTab();
  int ResetPodScore(const char* podName);
  int AddPointToPod(const char* podName, int32_t points);
  int SortCompetitor();
  const char* GetPodNameAtRank(int32_t rank);
  int32_t GetPodScoreAtRank(int32_t rank);
  int32_t GetPodOldScoreAtRank(int32_t rank);
  void SetCSFlag(int32_t value) { csFlag = value; }
  int32_t GetCSFlag() const { return csFlag; }
  void SetCSMode(int32_t value) { csMode = value; }
  int32_t GetCSMode() const { return csMode; }

  int GetOptionsFromGame();
  int ApplyOptionsToGame();
  int ComputePlayerInfo();
  int RestoreControlConfig();

  int ClearPlayerSaveList();
  int GoToPlayerSaveAt(int32_t index);
  int CanLoad() const;
  // The save name of the first listed save of the current player's name, or null.
  const char* FindPlayerSave() const;
  // The table of best values of a mode (2, 3 or 4) with its record count; null for another mode.
  TTrackBest* BestTable(int32_t mode, int* count);

  char lastGame[kBackupNameSize];
  int32_t soundVolume = 100;
  int32_t musicVolume = 100;
  int32_t voiceOn = 1;
  float clippingRatio = 0.5f;  // detail option, 0 to 1
  int32_t videoTextsOn = 1;
  int32_t videosOn = 1;
  TTrackBest bestArcade[kArcadeTracks];
  TTrackBest bestCatastrophe[kCatastropheTracks];
  TTrackBest bestCareer[kCareerTracks];
  TBackupControlConfig controlConfig{};
  TPlayerGame game;
  int32_t csFlag = 0;
  int32_t csMode = 0;
  TPlayerInfo playerInfo;
  TList<TPlayerSaveInfo> saveList;
  TList<TPlayerSaveInfo>::Node* currentSave = nullptr;
};

// The one save object; null when saves could not start.
extern TBackup* gTBackup;
