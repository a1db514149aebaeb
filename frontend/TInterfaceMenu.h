#pragma once
#include <cstdint>

#include "app/TKeyedList.h"
#include "app/TList.h"
#include "app/Timer.h"

class TCamera;
class TEntityManager;
namespace gfx {
struct Brush2d;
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

// One queued progress bar: a rectangle of the 640 x 480 screen filled to a percentage.
struct TProgressBar {
  float x, y, width, height;
  float percent;
};

// The menu interface, as far as entity names are resolved through it and the frame drives it.
class TInterfaceMenu {
 public:
  // Starts the menus' timer and records the default competitor, so that a race started straight
  // from the game's start has its player.
  TInterfaceMenu();
  ~TInterfaceMenu();
  TInterfaceMenu(const TInterfaceMenu&) = delete;
  TInterfaceMenu& operator=(const TInterfaceMenu&) = delete;

  // Makes the menus' drawing objects (brush and path); 1.
  int InitInterfaceMenu();
  // Destroys the brush and the path (before the kit stops for a video-mode change).
  void DestroyDrawingObjects();
  // Draws the queued progress bars on the camera and empties the queue.
  void PrintProgressBarOnCamera(TCamera* camera);
  // Adds the default "Player1" record when the player list has none ("Game.ini" PlayerIA makes it
  // computer-driven).
  void AddDefaultPlayer();
  // Remembers the interface set that the next update loads.
  void SetInterface(const char* name);
  // One menu frame: loads a requested interface set.
  void Update();
  // The open popup's frame.
  void UpdatePopup();
  bool HasPopup() const { return popupManager != nullptr; }

  TEntityManager* interfaceManager = nullptr;  // entities of the current interface set
  TEntityManager* popupManager = nullptr;      // entities of the open popup; null when none is open
  // 1 while a popup is open, except while the popup's own scripts run.
  int32_t mainInterfaceBlocked = 0;
  // The menus' own timer; the game's pause stops it.
  TStopwatch timer;
  char requestedInterface[64] = {};
  uint8_t interfaceState = 1;  // 1 menus, 3 race: pod creation then acts on the race
  TKeyedList<TPlayerSetup*> players;
  int32_t raceStatCount[2] = {0, 0};
  gfx::Brush2d* brush = nullptr;
  gfx::Path2d* path = nullptr;
  TList<TProgressBar> progressBars;
  // A video-mode restore left pending by a cut-scene: applied by the race start and the menu update.
  int32_t restorePending = 0;
  int32_t restoreWidth = 0;
  int32_t restoreHeight = 0;
  int32_t restoreDepth = 0;
};

extern TInterfaceMenu* gTInterfaceMenu;
