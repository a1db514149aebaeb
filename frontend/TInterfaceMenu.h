#pragma once
#include <cstdint>

class TEntityManager;

// The menu interface, as far as entity names are resolved through it.
class TInterfaceMenu {
 public:
  TEntityManager* interfaceManager = nullptr;  // entities of the current interface set
  TEntityManager* popupManager = nullptr;      // entities of the open popup; null when none is open
  // 1 while a popup is open, except while the popup's own scripts run.
  int32_t mainInterfaceBlocked = 0;
};

extern TInterfaceMenu* gTInterfaceMenu;
