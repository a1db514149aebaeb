#pragma once
#include <cstdint>

#include "app/Timer.h"

class TEntityManager;

// The menu interface, as far as entity names are resolved through it and the frame drives it.
class TInterfaceMenu {
 public:
  // Makes the menus' drawing objects; 1.
  int InitInterfaceMenu();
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
};

extern TInterfaceMenu* gTInterfaceMenu;
