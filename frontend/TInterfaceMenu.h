#pragma once
#include <cstdint>

#include "core/TKeyedList.h"
#include "core/TList.h"
#include "core/Timer.h"
#include "frontend/TAvailabilityLists.h"
#include "frontend/TInfoSlots.h"
#include "gfx/Vector.h"
#include "race/TPodRaceStats.h"

class TCamera;
class TEntity;
class TEntityManager;
namespace gfx {
struct Brush2d;
class Light;
struct Path2d;
}  // namespace gfx

// One competitor of the menus' player list.
struct TPlayerSetup {
  uint8_t gridPosition;
  char name[64];
  char model[64];
  char script[64];
  char behaviour1[64];
  char behaviour2[64];
  char module1[64];
  char module2[64];
  char module3[64];
  uint16_t flags;  // 0x01 first local player, 0x02 computer-driven, 0x20 second local player
  int16_t aiDriving;
};

// The default competitor's AI driving value: as a new menu interface makes it, and as the end of
// a network race and a change of video mode put it back.
constexpr int16_t kDefaultPlayerAiDriving = 10;
constexpr int16_t kRestoredPlayerAiDriving = -99;

// One queued progress bar: a rectangle of the 640 x 480 screen (y up from the bottom edge), or
// the screen box of an entity, filled to a percentage.
struct TProgressBar {
  TEntity* entity;  // null: at its rectangle
  float x, y, width, height;
  float percent;
  gfx::Rgba background, fill, end;
};

// One pod's statistics as they stood when the race's results were stored.
struct TRaceStatRow {
  TNameKey key;  // name hash of the pod's entity name
  TPodRaceStats stats;
};

// One pod of the finish order: its rank when the results were stored, and its name.
struct TFinishRecord {
  uint8_t rank;
  char name[64];
};

// Rows kept of the last race's results.
constexpr int32_t kMaxRaceStatRows = 8;

// The menu interface: the current interface set (a placement file of entities driven by their
// scripts), the modal popup over it, the competitors the race start reads and the last race's
// results. It survives races and tears a finished race down when the menus come back.
class TInterfaceMenu {
 public:
  // Starts the menus' timer and records the default competitor, so that a race started straight
  // from the game's start has its player.
  TInterfaceMenu();
  ~TInterfaceMenu();
  TInterfaceMenu(const TInterfaceMenu&) = delete;
  TInterfaceMenu& operator=(const TInterfaceMenu&) = delete;

  // Makes the menus' drawing objects (brush and path) and puts the menus' light in the interface
  // world; 1.
  int InitInterfaceMenu();
  void AddAmbientLight();
  // Destroys the brush and the path (before the kit stops for a video-mode change).
  void DestroyDrawingObjects();
  // Queues a bar for this frame's drawing; 1, 0 when memory runs out.
  int AddProgressBar(TEntity* entity, float percent, float x, float y, float width, float height,
                     gfx::Rgba background, gfx::Rgba fill, gfx::Rgba end);
  // Draws a bar on the camera: its background, then the fill up to the percentage, which runs
  // from the fill colour at the middle of the bar to the end colour at the end of the fill; 1, or
  // 0 for a value out of range or missing drawing objects.
  int DrawProgressBar(TCamera* camera, float percent, float x, float y, float width, float height,
                      gfx::Rgba background, gfx::Rgba fill, gfx::Rgba end);
  // The same over the entity's box on the camera.
  int DrawProgressBarOn(TCamera* camera, TEntity* entity, float percent, gfx::Rgba background, gfx::Rgba fill,
                        gfx::Rgba end);
  // Draws the queued progress bars on the camera and empties the queue; 0 for a null camera.
  int PrintProgressBarOnCamera(TCamera* camera);
  // The entity is being deleted: the bars queued over it go, and when it opened the open popup,
  // the popup's end calls nobody back.
  void ForgetEntity(const TEntity& gone);
  // Adds the default "Player1" record with the AI driving value when the player list has none
  // ("Game.ini" PlayerIA makes it computer-driven).
  void AddDefaultPlayer(int16_t aiDriving);
  // Frees every competitor record.
  void ClearPlayerSetups();
  // Frees the records of the computer opponents, keeping the local players'.
  void ClearComputerSetups();
  // Remembers the interface set that the next update loads.
  void SetInterface(const char* name);
  // One menu frame: tears down a race that has ended, then changes to a requested interface set.
  void Update();
  // Deletes the effects and the current set, forgets both selections and resets the controls;
  // then plays the queued video, if any.
  void ChangeInterface();
  // Loads INTERFACES\<name>.MGR into the interface manager, made first when there is none.
  void LoadObj(const char* name);
  // Deletes the effects and the current set, forgets both selections and the popup's opener,
  // and empties the normal text queue.
  void ClearInterface();

  // Opens the popup INTERFACES\<name>.MGR over the current screen with that value, unless one is
  // open. Outside the menus it pauses the game until it closes.
  void StartPopup(const char* name, int32_t value);
  // The open popup's frame: its entities run, or it closes once it has been ended.
  void UpdatePopup();
  // Destroys the open popup and calls the opener's script method named like the popup with
  // (value, code).
  void ClosePopup();
  bool HasPopup() const { return popupManager != nullptr; }
  // Darkens the whole picture drawn so far, so that an open popup stands out from the race under
  // it; 1 done, 0 without a camera to draw on.
  int DimBehindPopup(TCamera* camera);
  // True while the open popup's own scripts run: names, texts, keys and the selection are the
  // popup's then.
  bool PopupScriptsRunning() const { return popupManager && !mainInterfaceBlocked; }

  // Copies every race pod's statistics and its rank into the result tables; 1.
  int StoreRaceStats();
  // One stored statistic of the pod as text (kinds 0 to 11), in a buffer shared by every call
  // and valid until the next; null for an unknown pod or kind.
  const char* GetPodStat(const char* podName, int32_t kind);
  // The stored audience; 0 for an unknown pod.
  int32_t GetStatPodAudimat(const char* podName);
  // The stored share of the race spent at rank 1 to 8; 0 for an unknown pod or position.
  int32_t GetStatRankTime(const char* podName, int32_t position);
  // The stored counts of negative bonuses (types 0 to 5) and of bonus points (types 0 to 4:
  // loopings, spins, overtakings, kill series, shield hits); -1 for an unknown pod or type.
  int32_t GetBonusNegNum(const char* podName, int32_t type);
  int32_t GetBonusPlusNum(const char* podName, int32_t type);

  TEntityManager* interfaceManager = nullptr;  // entities of the current interface set
  gfx::Light* ambientLight = nullptr;          // the interface world's faint light, while the menus live
  TEntityManager* popupManager = nullptr;      // entities of the open popup; null when none is open
  int32_t popupRunning = 0;                    // cleared by ExitPopup; the popup closes at its next frame
  int32_t popupValue = 0;
  int32_t popupCode = 0;
  // 1 while a popup is open, except while the popup's own scripts run.
  int32_t mainInterfaceBlocked = 0;
  TEntity* popupCaller = nullptr;               // the entity whose script opened the popup
  TEntityManager* popupCallerManager = nullptr;  // the manager that holds it
  TStopwatch popupStopwatch;
  char popupName[128] = {};
  int32_t popupPausedGame = 0;  // the popup paused the game and resumes it when it closes
  // The menus' own timer; the game's pause stops it.
  TStopwatch timer;
  TEntity* selectedEntity = nullptr;       // of the current interface set
  TEntity* popupSelectedEntity = nullptr;  // of the open popup
  char requestedInterface[64] = {};
  char currentInterface[64] = {};
  char previousInterface[64] = {};
  uint8_t interfaceState = 1;  // 1 menus, 3 race: pod creation then acts on the race
  TKeyedList<TPlayerSetup*> players;
  int32_t lastRaceWon = 0;
  int32_t previousRaceWon = 1;
  TRaceStatRow raceStats[kMaxRaceStatRows] = {};
  TFinishRecord finishOrder[kMaxRaceStatRows] = {};
  int32_t raceStatCount[2] = {0, 0};  // rows of raceStats, records of finishOrder
  TAvailabilityLists lists;  // the selection screens' tracks, pods and modules
  TInfoSlots info;           // the info files the menus show values from
  gfx::Brush2d* brush = nullptr;
  gfx::Path2d* path = nullptr;
  TList<TProgressBar> progressBars;
  // A video-mode restore left pending by a cut-scene: applied by the race start and the menu update.
  int32_t restorePending = 0;
  int32_t restoreWidth = 0;
  int32_t restoreHeight = 0;
  int32_t restoreDepth = 0;
  int32_t soundsPausedForVideo = 0;  // the game's sounds wait for the end of the video

 private:
  void PlayQueuedVideo();
  // Deletes the effects and the interface manager, and forgets what pointed into it.
  void DropInterfaceSet();
  // Deletes the race objects once a race has ended, and gives the menus a fresh interpreter.
  void TearDownRace();
  // The stored row of the pod, or null (logged with the reader's name) for a null or unknown name.
  const TRaceStatRow* FindRaceStats(const char* podName, const char* reader) const;
};

extern TInterfaceMenu* gTInterfaceMenu;
