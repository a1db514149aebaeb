#include "frontend/TInterfaceMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/NameHash.h"
#include "app/TIniFile.h"
#include "gfx/Toolkit2d.h"

TInterfaceMenu* gTInterfaceMenu = nullptr;

TInterfaceMenu::TInterfaceMenu() {
  timer.Start();
  AddDefaultPlayer();
}

TInterfaceMenu::~TInterfaceMenu() {
  DestroyDrawingObjects();
  for (auto* node = players.head; node; node = node->next) std::free(node->value);
  players.Clear();
}

int TInterfaceMenu::InitInterfaceMenu() {
  if (!brush) brush = gfx::Brush2dCreate();
  if (!path) path = gfx::Path2dCreate();
  return 1;
}

void TInterfaceMenu::DestroyDrawingObjects() {
  gfx::Brush2dDestroy(brush);
  gfx::Path2dDestroy(path);
  brush = nullptr;
  path = nullptr;
}

void TInterfaceMenu::SetInterface(const char* name) {
  std::snprintf(requestedInterface, sizeof requestedInterface, "%s", name ? name : "");
}

// Interface sets and popups come with the front end; until then a requested set is taken as
// loaded, and no popup is ever open.
void TInterfaceMenu::Update() { requestedInterface[0] = '\0'; }

void TInterfaceMenu::UpdatePopup() {}

// Bars are given on the 640 x 480 screen with y from the top; the 2D toolkit counts from the
// bottom in device pixels.
void TInterfaceMenu::PrintProgressBarOnCamera(TCamera* camera) {
  if (camera && brush && path) {
    float width = 0, height = 0;
    gfx::Get2dClipSize(&width, &height);
    const float sx = width / 640.0f, sy = height / 480.0f;
    for (auto* node = progressBars.head; node; node = node->next) {
      const TProgressBar& bar = node->value;
      const float filled = bar.width * bar.percent * 0.01f;
      gfx::Path2dRect(path, bar.x * sx, height - (bar.y + bar.height) * sy, filled * sx, bar.height * sy);
      gfx::Path2dFill(path, brush);
    }
  }
  progressBars.Clear();
}

void TInterfaceMenu::AddDefaultPlayer() {
  if (players.Find(NameHash64("Player1"))) return;
  auto* setup = static_cast<TPlayerSetup*>(std::calloc(1, sizeof(TPlayerSetup)));
  if (!setup) return;
  std::strcpy(setup->name, "Player1");
  std::strcpy(setup->model, "vul.dff");
  std::strcpy(setup->script, "vul");
  std::strcpy(setup->module1, "Module01");
  std::strcpy(setup->module2, "Module02");
  std::strcpy(setup->module3, "Module03");
  setup->gridPosition = 8;
  setup->aiDriving = -99;
  setup->flags = 1;
  TIniFile ini;
  if (ini.Load("Game.ini") && ini.GetNumber("PlayerIA") != 0) {
    setup->flags = 3;
    std::strcpy(setup->behaviour1, "IA_Neutre");
    std::strcpy(setup->behaviour2, "Moden");
  }
  if (!players.InsertUnique(NameHash64("Player1"), setup)) std::free(setup);
}
