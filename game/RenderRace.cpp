#include "ai/PathDebugLines.h"
#include "core/GameState.h"
#include "render/AtomicRenderModes.h"
#include "render/RenderPasses.h"
#include "game/GameFrame.h"
#include "game/MessageLoop.h"
#include "game/RenderWorldWithout.h"
#include "render/SortedPass.h"
#include "render/TRenderEngine.h"
#include "render/TSortedAtomics.h"
#include "core/Timer.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/TText.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Clump.h"
#include "gfx/World.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TTrack.h"
#include "sfx/TCamera.h"
#include "sfx/TSFXManager.h"
#include "physics/TPhyTrack.h"
#include "core/GameState.h"

namespace {

// How far round the player's pod the track's collision display reaches.
constexpr float kCollisionDisplayRadius = 30;

// Times one phase of the race picture for the profiling display.
class Phase {
 public:
  explicit Phase(TStopwatch& stopwatch) : stopwatch_(stopwatch) { stopwatch_.Start(); }
  ~Phase() { stopwatch_.Stop(); }
  Phase(const Phase&) = delete;
  Phase& operator=(const Phase&) = delete;

 private:
  TStopwatch& stopwatch_;
};

void SetFog(uint32_t on) { SetRenderState(gfx::kRenderStateFogEnable, on); }

bool MenuHoldsEntities() {
  const TEntityManager* manager = gTInterfaceMenu ? gTInterfaceMenu->interfaceManager : nullptr;
  return manager && manager->entities.count > 0;
}

}  // namespace

int TRenderEngine::RenderRace() {
  FitTargets();
  // A race that stands still under a popup shows the same picture under it: drawn once with its
  // dimming and kept, so that the popup left alone costs its own drawing only. One standing still
  // without the focus is drawn again only as the window asks: the same picture each time.
  const bool still = RaceHeldByPopup() || StandsStillWithoutFocus();
  const bool popup = interfaceWorld && gTInterfaceMenu && gTInterfaceMenu->HasPopup();
  gfx::Camera* interface = KitCamera(interfaceCamera);
  if (!still) DropKeptPicture();
  if (!keptPictureDrawn) {
    const bool keep = still && AimAtKeptPicture();
    DrawRaceAndDisplay();
    // The dimming is kept with the picture it dims.
    if (popup && gfx::CameraBeginUpdate(interface)) {
      SetFog(0);
      SetDepthStates(0, 0);
      gTInterfaceMenu->DimBehindPopup(interfaceCamera);
      gfx::CameraEndUpdate(interface);
    }
    if (keep) {
      AimAtWindowPicture();
      keptPictureDrawn = true;
    }
  }
  if (keptPictureDrawn) DrawKeptPicture();

  if (popup) ClearLaidOverDepth();
  if (popup && gfx::CameraBeginUpdate(interface)) {
    SetFog(0);
    SetDepthStates(1, 1);
    SetAlphaBlending();
    RenderWorldWithout(interfaceWorld, gTInterfaceMenu->interfaceManager);
    // A picture the window asks for again while the race stands still without the focus follows no
    // frame, so nothing has queued the popup's texts again: the last picture's are drawn.
    if (gTText && StandsStillWithoutFocus())
      gTText->PrintShownPopupTextOnCamera(interfaceCamera);
    else if (gTText)
      gTText->PrintPopupTextOnCamera(interfaceCamera);
    gfx::CameraEndUpdate(interface);
  }
  // Texts this picture did not draw are not kept: each frame queues its own again. Nor are the
  // menus' progress bars, which no race picture draws.
  ClearTexts();
  if (gTInterfaceMenu) gTInterfaceMenu->progressBars.Clear();

  {
    Phase phase(gRenderTextStopwatch);
    gfx::Camera* race = KitCamera(raceCamera);
    if (gfx::CameraBeginUpdate(race)) {
      SetFog(0);
      SetDepthStates(0, 0);
      SetAlphaBlending();
      gfx::CameraEndUpdate(race);
    }
  }

  Phase phase(gRenderShowRasterStopwatch);
  if (gSkipNextFlip) {
    gSkipNextFlip = 0;
    return 1;
  }
  ShowPicture(sceneRaster && interface ? interface : KitCamera(raceCamera));
  return 1;
}

void TRenderEngine::DrawRaceAndDisplay() {
  gfx::Camera* race = KitCamera(raceCamera);
  gfx::Camera* interface = KitCamera(interfaceCamera);
  gfx::Frame* raceFrame = raceCamera ? raceCamera->GetFrame() : nullptr;

  // Only the sectors visible from the camera's place are handed to the kit.
  if (trackWorld && raceFrame) trackWorld->SetViewPosition(raceFrame->GetLTM().pos);

  {
    Phase phase(gRenderSfxUpdateStopwatch);
    if (gTSFXManager) gTSFXManager->Update();
  }

  const gfx::Rgba fog{fogColour[0], fogColour[1], fogColour[2], fogColour[3]};
  TEntity* background = gTrack ? gTrack->background : nullptr;
  // The background covers the whole picture: only the depth is cleared.
  gfx::CameraClear(race, fog, background ? gfx::kClearZ : gfx::kClearImage | gfx::kClearZ);

  if (race) race->farPlane = clipDistance;
  if (objectsCamera) objectsCamera->farPlane = clipDistance;

  {
    Phase phase(gRenderInfoStopwatch);
    if (gfx::CameraBeginUpdate(race)) {
      SetRenderState(gfx::kRenderStateShadeMode, gfx::kShadeGouraud);
      SetDepthStates(1, 1);
      // The path network, for whoever tunes it with the debug display on.
      if (gDisplayInfo) DrawPathDebugLines();
      gfx::CameraEndUpdate(race);
    }
  }

  {
    Phase phase(gRenderSfxDisplayStopwatch);
    if (gTSFXManager) gTSFXManager->Render(raceFrame);
  }

  {
    Phase phase(gRenderWorldRenderStopwatch);
    if (race) race->fogPlane = fogDistance;
    bool begun = false;
    {
      Phase begin(gRenderBeginUpdateStopwatch);
      begun = gfx::CameraBeginUpdate(race);
    }
    if (begun) {
      if (trackWorld) {
        SetRenderState(gfx::kRenderStateVertexAlphaEnable, 0);
        SetAlphaBlending();
        SetDepthStates(1, 1);
        SetFog(1);
        SetRenderState(gfx::kRenderStateFogType, gfx::kFogLinear);
        SetRenderState(gfx::kRenderStateFogColor, 0xFF000000u | uint32_t{fogColour[0]} << 16 |
                                                      uint32_t{fogColour[1]} << 8 | fogColour[2]);
        RenderSolidPodsFirst(*trackWorld);
        SetFog(0);
      }
      gfx::CameraEndUpdate(race);
    }
  }

  // The background lies far beyond the track's clip distance, behind the track: drawn after it
  // at the far depth, it fills only what the track left, each pixel once.
  {
    Phase phase(gRenderWarpStopwatch);
    if (background && background->clump && race) {
      race->farPlane = 100000;
      race->behindAll = true;
      if (gfx::CameraBeginUpdate(race)) {
        SetRenderState(gfx::kRenderStateShadeMode, gfx::kShadeGouraud);
        SetDepthStates(1, 1);
        SetFog(0);
        background->clump->Render();
        gfx::CameraEndUpdate(race);
      }
      race->behindAll = false;
      race->farPlane = clipDistance;
    }
  }

  {
    Phase phase(gRenderWorldObjetStopwatch);
    if (gfx::CameraBeginUpdate(objectsCamera)) {
      gRenderCounters[0] = gRenderCounters[1] = 0;
      if (objectsWorld) {
        gSortBias = 0.01f;
        gSortedAtomics.Clear();
        SetRenderState(gfx::kRenderStateVertexAlphaEnable, 1);
        SetAlphaBlending();
        objectsWorld->Render();
        DrawSortedAtomics(SortedPassVariant::kObjects);
      }
      if (raceCamera && raceCamera->effectClump) raceCamera->effectClump->Render();
      // What the physics takes for solid around the player, when the debug display asks for it.
      if (gDisplayInfo && gTrack && gTrack->drawCollision && gTrack->body && gTEntityManager)
        gTrack->body->DrawCollisionNear(kCollisionDisplayRadius, gTEntityManager->player1);
      gObjectCountBeforePvs = gRenderCounters[0];
      gObjectCountAfterPvs = gRenderCounters[1];
      gfx::CameraEndUpdate(objectsCamera);
    }
  }

  // Below full scale the scene is drawn small and stretched; what follows is drawn at full size.
  DrawSceneOnPicture();

  {
    Phase phase(gRenderInterfaceGameStopwatch);
    gSortedAtomics.Clear();
    if (gTInterfaceGame) gTInterfaceGame->UpdateIG();
    if (interface) interface->farPlane = 5000;
    if (gfx::CameraBeginUpdate(interface)) {
      // Without interface objects of its own the menu draws nothing over the race, not even the
      // texts.
      if (interfaceWorld && MenuHoldsEntities()) {
        SetFog(0);
        SetDepthStates(0, 0);
        SetAlphaBlending();
        if (gTInterfaceGame) gTInterfaceGame->anchors.Apply(gTInterfaceMenu->interfaceManager, interface);
        interfaceWorld->Render();
        DrawSortedInterfaceAtomics();
        if (gTInterfaceGame) gTInterfaceGame->anchors.Restore();
        if (gTInterfaceGame) gTInterfaceGame->Display();
        if (gTText) gTText->PrintTextOnCamera(interfaceCamera);
        DrawTexts();
      }
      gfx::CameraEndUpdate(interface);
    }
  }
}
