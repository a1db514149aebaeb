#include "frontend/TInterfaceMenu.h"

#include <cstdio>

TInterfaceMenu* gTInterfaceMenu = nullptr;

int TInterfaceMenu::InitInterfaceMenu() { return 1; }

void TInterfaceMenu::SetInterface(const char* name) {
  std::snprintf(requestedInterface, sizeof requestedInterface, "%s", name ? name : "");
}

// Interface sets and popups come with the front end; until then a requested set is taken as
// loaded, and no popup is ever open.
void TInterfaceMenu::Update() { requestedInterface[0] = '\0'; }

void TInterfaceMenu::UpdatePopup() {}
