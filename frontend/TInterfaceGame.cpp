#include "frontend/TInterfaceGame.h"

#include <algorithm>

#include "core/DebugLog.h"
#include "core/GameState.h"
#include "core/NameHash.h"
#include "render/TRenderEngine.h"
#include "core/Timer.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/TText.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Charset.h"
#include "gfx/Font2d.h"
#include "gfx/Texture.h"
#include "gfx/Toolkit2d.h"
#include "netgame/TNetworkManager.h"
#include "race/TEntityPod.h"
#include "sfx/TSFXManager.h"
#include "sfx/TSFX_Rat.h"

TInterfaceGame* gTInterfaceGame = nullptr;

namespace {

constexpr const char* kInterfaceSet = "interface_game";

constexpr gfx::Rgba kDefaultColours[kColourCount] = {
    {255, 0, 0, 255},     {255, 255, 70, 255},  {185, 200, 215, 255}, {255, 255, 70, 255}, {185, 200, 215, 255},
    {185, 200, 215, 255}, {255, 255, 255, 255}, {0, 255, 0, 255},     {255, 0, 0, 255},    {255, 0, 0, 255},
    {255, 0, 0, 255},     {255, 255, 255, 180}, {0, 0, 255, 180},     {255, 0, 0, 180},    {255, 0, 0, 255},
};

// The display draws on the camera in its update: the 2D toolkit is bound to that camera's frame
// buffer, whose size scales the 640 x 480 screen. False outside a camera update.
bool BindScreen(float box[4]) {
  const gfx::Camera* camera = gfx::CurrentCameraObject();
  if (!camera || !camera->raster) return false;
  gfx::Set2dCamera(camera->raster);
  gfx::Get2dClipSize(&box[2], &box[3]);
  return box[2] > 0 && box[3] > 0;
}

// The render engine's debug texts go out in the display's font while there is a display.
bool DrawDebugText(const char* text, int32_t x, int32_t y) {
  if (!gTInterfaceGame) return false;
  gTInterfaceGame->DrawTextAt(text, 20.0f, {192, 192, 192, 255}, static_cast<float>(x), static_cast<float>(y));
  return true;
}

}  // namespace

// The display's 3D part is the interface set "interface_game", held by the menu interface for the
// race; the interface world draws it, and the race draws the display's texts only while the set
// holds entities.
TInterfaceGame::TInterfaceGame() {
  gRenderCallbacks.DrawDisplayText = DrawDebugText;
  if (gTInterfaceMenu) gTInterfaceMenu->LoadObj(kInterfaceSet);
  FindEntities();
  negIconBlink.Start();
  respawnClock.Start();
  // Flag games mark the flag's holder and count down over respawning pods.
  markerFlag = respawnEnabled = gNetInitialized && (gNetGameType == 3 || gNetGameType == 4);
  for (int i = 0; i < kColourCount; ++i) colours[i] = kDefaultColours[i];
  brush = gfx::Brush2dCreate();
  SetFont(kDefaultFont);
  if (gHideInterfaceGame) {
    drawEnergy = drawLife = drawProgressBar = drawTarget = drawPodName = respawnEnabled = 0;
    HideEntities();
  }
}

TInterfaceGame::~TInterfaceGame() {
  if (gTInterfaceMenu) gTInterfaceMenu->ClearInterface();
  for (gfx::Texture* icon : bonusPointIcons)
    if (icon) gfx::Texture::Destroy(icon);
  gfx::Brush2dDestroy(brush);
  fadeTexts.Clear();
  gHideInterfaceGame = 0;
}

int TInterfaceGame::SetFont(const char* name) {
  if (!name) {
    DebugPrintf("ERROR in TInterfaceGame::SetFont(): 'fontName' is NULL !");
    return 0;
  }
  gfx::Font2d* loaded = gTText ? gTText->GetFont(name) : nullptr;
  if (!loaded) {
    DebugPrintf("ERROR in TInterfaceGame::SetFont(): Cannot find the font '%s' !", name);
    return 0;
  }
  font = loaded;
  fontKey = TNameKey::From(NameHash64(name));
  return 1;
}

TEntityPod* TInterfaceGame::Pod(const char* element) const {
  if (!pod || pod->kind != kEntityPod) {
    DebugPrintf("ERROR in TInterfaceGame::%s(): No pod assigned to the game interface !", element);
    return nullptr;
  }
  return static_cast<TEntityPod*>(pod);
}

bool TInterfaceGame::CanDraw(const char* element) const {
  if (!font) {
    DebugPrintf("ERROR in TInterfaceGame::%s(): No font assigned to the game interface !", element);
    return false;
  }
  if (!brush) {
    DebugPrintf("ERROR in TInterfaceGame::%s(): No brush was allocated for the game interface !", element);
    return false;
  }
  return true;
}

float TInterfaceGame::TextWidth(const char* text, float size) const {
  return gfx::Font2dStringWidth(font, text, Size(size));
}

namespace {

// Each text over a dark copy of itself a little below and to the right, so that its letters read
// on a pale sky as on a dark road; the copy fades with the text.
float ShadowOffset(float height) { return std::max(1.0f, height / 12); }

void Paint(gfx::Brush2d& brush, gfx::Rgba colour) {
  brush.texture = nullptr;
  for (gfx::Rgba& corner : brush.colors) corner = colour;
}

}  // namespace

void TInterfaceGame::Show(const char* text, float size, gfx::Rgba colour, gfx::V2d* anchor) {
  ShowShadowed(font, text, Size(size), colour, anchor);
}

void TInterfaceGame::ShowShadowed(const gfx::Font2d* textFont, const char* text, float height, gfx::Rgba colour,
                                  gfx::V2d* anchor) {
  const float offset = ShadowOffset(height);
  gfx::V2d shadow{anchor->x + offset, anchor->y - offset};
  Paint(*brush, {0, 0, 0, colour.alpha});
  texts.Show(textFont, text, height, &shadow, brush);
  Paint(*brush, colour);
  texts.Show(textFont, text, height, anchor, brush);
}

void TInterfaceGame::FlowShadowed(const gfx::Font2d* textFont, const char* text, float height, const float box[4],
                                  gfx::Rgba colour) {
  const float offset = ShadowOffset(height);
  const float shadow[4] = {box[0] + offset, box[1] - offset, box[2], box[3]};
  Paint(*brush, {0, 0, 0, colour.alpha});
  texts.FlowString(textFont, text, height, shadow, 1, brush);
  Paint(*brush, colour);
  texts.FlowString(textFont, text, height, box, 1, brush);
}

int TInterfaceGame::Display() {
  TEntityPod* followed = Pod("Display");
  if (!followed || !BindScreen(clipBox)) return 0;
  UpdateWrongWay(*followed);
  if (gHideInterfaceGame) return 1;
  DrawFadeTexts();
  UpdatePulses(*followed);
  int ok = 1;
  if (drawRank && !DisplayRank()) ok = 0;
  if (!DisplaySpeed()) ok = 0;
  if (drawLap && !DisplayLapNum()) ok = 0;
  if (!DisplayTime()) ok = 0;
  if (drawMode && gGameState != 15 && !DisplayMode()) ok = 0;
  if (drawPercent && !DisplayPercent()) ok = 0;
  if (shownSlotCount > 0 && !DisplayNum()) ok = 0;
  if (drawPodName && !DisplayPodName()) ok = 0;
  DisplayRespawn();
  texts.Flush();
  previousPod = pod;
  podChanged = 0;
  return ok;
}

void TInterfaceGame::UpdateWrongWay(TEntityPod& followed) {
  if (followed.wrongWay && !wrongWayShown && wrongWayText) {
    StartFadeText(404, 40, colours[kColourWrongWay], 1000, -1, 310);
    wrongWayShown = 1;
  } else if (!followed.wrongWay && wrongWayShown) {
    StopFadeText(404, 1000);
    wrongWayShown = 0;
  }
}

// A value that changes for the same pod pulses; a new pod starts from its values quietly.
void TInterfaceGame::UpdatePulses(TEntityPod& followed) {
  const int32_t module = followed.activeModule;
  const uint32_t bestLap = followed.stats.bestLapSet ? followed.stats.bestLapTime : 0;
  if (pod != previousPod || podChanged) {
    for (TPulse* pulse : {&rankPulse, &lapPulse, &bestLapPulse, &modulePulse}) pulse->Stop();
  } else {
    if (followed.rank != lastRank) rankPulse.Start(0);
    if (followed.laps != lastLap) lapPulse.Start(0);
    if (bestLap != lastBestLap) bestLapPulse.Start(0);
    if (module != lastModule) modulePulse.Start(0);
  }
  lastRank = followed.rank;
  lastLap = followed.laps;
  lastBestLap = bestLap;
  lastModule = module;
}

// Without a font of its own the display still shows the debug texts, in the kit's debug
// character set.
int TInterfaceGame::DrawTextAt(const char* text, float size, gfx::Rgba colour, float x, float y) {
  if (!text || !BindScreen(clipBox)) return 1;
  if (!font || !brush) {
    gfx::CharsetPrint(gCharsetWhite, text, static_cast<int>(Size(x)), static_cast<int>(Size(y)));
    return 1;
  }
  // The debug texts keep their places from the top left corner, lines of a block together.
  gfx::V2d anchor{Size(x), clipBox[3] - Size(y)};
  Show(text, size, colour, &anchor);
  texts.Flush();
  return 1;
}

// A marker refused by the effect manager is dropped; the race goes on without it.
int TInterfaceGame::CreateRatMarker() {
  if (markerFlag && gTSFXManager) gTSFXManager->AddAndStart(new TSFX_Rat());
  return 1;
}
