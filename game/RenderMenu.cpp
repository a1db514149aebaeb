#include "render/AtomicRenderModes.h"
#include "render/RenderPasses.h"
#include "game/NoticeLine.h"
#include "game/RenderWorldWithout.h"
#include "render/SortedPass.h"
#include "render/TRenderEngine.h"
#include "render/TSortedAtomics.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/TText.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Toolkit2d.h"
#include "gfx/World.h"
#include "sfx/TCamera.h"
#include "sfx/TSFXManager.h"

namespace {

// The interface passes draw over what is there, blended, with depth.
void SetInterfaceStates() {
  SetRenderState(gfx::kRenderStateVertexAlphaEnable, 1);
  SetDepthStates(1, 1);
  SetAlphaBlending();
}

}  // namespace

int TRenderEngine::RenderMenu() {
  FitTargets();
  gfx::Camera* camera = KitCamera(interfaceCamera);
  const bool popup = gTInterfaceMenu && gTInterfaceMenu->HasPopup();
  gfx::CameraClear(camera, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ);
  if (camera) camera->farPlane = 5000;
  gSortBias = 0.01f;
  gSortedAtomics.Clear();
  if (gTSFXManager) gTSFXManager->Update();

  if (gfx::CameraBeginUpdate(camera)) {
    if (gTSFXManager) gTSFXManager->Render(interfaceCamera->GetFrame());
    if (interfaceWorld) {
      SetDepthStates(1, 1);
      SetAlphaBlending();
      SetRenderState(gfx::kRenderStateFogEnable, 0);
      SetRenderState(gfx::kRenderStateVertexAlphaEnable, 1);
      // The open popup's entities wait for the popup pass, drawn over the menu.
      RenderWorldWithout(interfaceWorld, popup ? gTInterfaceMenu->popupManager : nullptr);
    }
    DrawSortedAtomics(SortedPassVariant::kMenu);
    gfx::CameraEndUpdate(camera);
  }

  gfx::Set2dLayerDepth(448);
  if (gTInterfaceMenu && gfx::CameraBeginUpdate(camera)) {
    SetInterfaceStates();
    gTInterfaceMenu->PrintProgressBarOnCamera(interfaceCamera);
    gfx::CameraEndUpdate(camera);
  }
  if (gfx::CameraBeginUpdate(camera)) {
    DrawTexts();
    QueueNoticeLine();
    if (gTText) gTText->PrintTextOnCamera(interfaceCamera);
    gfx::CameraEndUpdate(camera);
  }

  // The popup over the menu: its entities without the menu's, and the sorted pass again (its
  // entries from the first pass are drawn once more with the popup's).
  if (interfaceWorld && popup && gfx::CameraBeginUpdate(camera)) {
    SetInterfaceStates();
    RenderWorldWithout(interfaceWorld, gTInterfaceMenu->interfaceManager);
    DrawSortedAtomics(SortedPassVariant::kMenu);
    gfx::CameraEndUpdate(camera);
  }

  gfx::Set2dLayerDepth(1);
  if (popup && gfx::CameraBeginUpdate(camera)) {
    if (gTText) gTText->PrintPopupTextOnCamera(interfaceCamera);
    gfx::CameraEndUpdate(camera);
  }
  ShowPicture(camera);
  // A text that found no update to be drawn in is not kept for later pictures.
  ClearTexts();
  return 1;
}
