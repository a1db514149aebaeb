#include "sfx/TSFX_Arrow.h"

#include "frontend/TInterfaceGame.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "race/TEntityPod.h"
#include "render/FrameHelpers.h"
#include "render/TRenderEngine.h"
#include "script/TScriptManager.h"
#include "sfx/TCamera.h"
#include "sfx/TSFXManager.h"
#include "sfx/TSFX_Script.h"

TSFX_Arrow::TSFX_Arrow(TEntityPod* marked) : TSFXObject(nullptr), pod(marked) {
  name = "arrow_" + (pod ? pod->name : std::string());
  marker = new TSFX_Script((name + "_script").c_str(), gTScriptManager, "sfx_arrowBlue");
  visible = 1;
}

TSFX_Arrow::~TSFX_Arrow() {
  if (!markerTaken) delete marker;
}

void TSFX_Arrow::Load() {
  enabled = 1;
  marker->clipTest = 0;
  if (pod && pod->clump && gTSFXManager && gTSFXManager->AddSFX(marker->name.c_str(), marker)) {
    markerTaken = 1;
    marker->SetActive(1);
    return;
  }
  enabled = 0;
}

void TSFX_Arrow::SetActive(int32_t on) {
  active = on;
  if (markerTaken) marker->SetActive(on);
}

void TSFX_Arrow::Show(int32_t on) {
  if (visible == on) return;
  visible = on;
  marker->SetActive(on);
}

int TSFX_Arrow::Update(int32_t) {
  if (!enabled) return 0;
  if (pod->dead || (gTInterfaceGame && gTInterfaceGame->pod == pod)) {
    Show(0);
    return 1;
  }
  Show(1);
  TCamera* camera = gTRenderEngine ? gTRenderEngine->raceCamera : nullptr;
  gfx::Clump* mesh = marker->GetClump();
  if (!camera || !camera->GetFrame() || !mesh || !mesh->GetFrame()) return 1;
  const gfx::Matrix& c = *FrameGetWorldMatrix(camera->GetFrame());
  const gfx::Matrix& l = *FrameGetWorldMatrix(pod->clump->GetFrame());
  const gfx::V3d back = -c.at;
  // Facing the camera, over the pod's top, as large on screen wherever it stands.
  const float s = 0.05f * gfx::Length(l.pos - gTSFXManager->cameraPosition);
  const gfx::V3d right = gfx::Normalize(gfx::Cross(back, l.at));
  matrix.right = right * s;
  matrix.up = back * s;
  matrix.at = gfx::Normalize(gfx::Cross(right, back)) * s;
  matrix.pos = l.pos + l.at;
  gfx::UpdateMatrixFlags(matrix);
  renderScale = {s, s, s};
  mesh->GetFrame()->Transform(matrix, gfx::CombineOp::Replace);
  return 1;
}
