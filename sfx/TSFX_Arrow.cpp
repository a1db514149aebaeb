/*
 * Holds a scripted effect's mesh over a pod, turned to the race camera and scaled with distance.
 * The constructor makes the marker effect, Load registers it with the manager, which then owns it,
 * and Update either hides it or moves it by way of CameraMatrix, PlaceOver and Place. The
 * markerTaken flag records the change of owner: it decides whether the destructor deletes the
 * marker and whether Part reports it.
 */
#include "sfx/TSFX_Arrow.h"

#include "frontend/TInterfaceGame.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "netgame/NetPlayers.h"
#include "race/TEntityPod.h"
#include "render/FrameHelpers.h"
#include "render/TRenderEngine.h"
#include "script/TScriptManager.h"
#include "sfx/TCamera.h"
#include "sfx/TSFXManager.h"
#include "sfx/TSFX_Script.h"

namespace {

// Team 1's pods carry the red arrow in TEAM and FLAG network games; every other pod the blue one.
const char* ArrowScript(const TEntityPod* pod) {
  return pod && NetPodTeam(pod->name.c_str()) == 1 ? "sfx_arrowRed" : "sfx_arrowBlue";
}

}  // namespace

TSFX_Arrow::TSFX_Arrow(TEntityPod* marked)
    : TSFX_Arrow(("arrow_" + (marked ? marked->name : std::string())).c_str(), ArrowScript(marked)) {
  pod = marked;
}

TSFX_Arrow::TSFX_Arrow(const char* effectName, const char* script) : TSFXObject(effectName), pod(nullptr) {
  marker = new TSFX_Script((name + "_script").c_str(), gTScriptManager, script);
  visible = 1;
}

TSFX_Arrow::~TSFX_Arrow() {
  if (!markerTaken) delete marker;
}

void TSFX_Arrow::LoadMarker() {
  enabled = 1;
  // Without the clip test the manager draws the marker at any distance.
  marker->clipTest = 0;
  if (gTSFXManager && gTSFXManager->AddSFX(marker->name.c_str(), marker)) {
    markerTaken = 1;
    marker->SetActive(1);
    return;
  }
  enabled = 0;
}

void TSFX_Arrow::Load() {
  if (pod && pod->clump) LoadMarker();
  else enabled = 0;
}

void TSFX_Arrow::SetActive(int32_t on) {
  active = on;
  if (markerTaken) marker->SetActive(on);
}

void TSFX_Arrow::Show(int32_t on) {
  // Update calls this at every step, so the marker is switched only when the state changes.
  if (visible == on) return;
  visible = on;
  marker->SetActive(on);
}

// Place follows the marker's mesh and frame unchecked, so a null result here must stop the
// placing.
const gfx::Matrix* TSFX_Arrow::CameraMatrix() const {
  TCamera* camera = gTRenderEngine ? gTRenderEngine->raceCamera : nullptr;
  gfx::Clump* mesh = marker->GetClump();
  if (!camera || !camera->GetFrame() || !mesh || !mesh->GetFrame()) return nullptr;
  return FrameGetWorldMatrix(camera->GetFrame());
}

void TSFX_Arrow::Place(const gfx::V3d& right, const gfx::V3d& up, const gfx::V3d& at, const gfx::V3d& pos, float s) {
  matrix.right = right * s;
  matrix.up = up * s;
  matrix.at = at * s;
  matrix.pos = pos;
  gfx::UpdateMatrixFlags(matrix);
  renderScale = {s, s, s};
  marker->GetClump()->GetFrame()->Transform(matrix, gfx::CombineOp::Replace);
}

void TSFX_Arrow::PlaceOver(const TEntity& entity, const gfx::Matrix& c) {
  const gfx::Matrix& l = *FrameGetWorldMatrix(entity.clump->GetFrame());
  const gfx::V3d back = -c.at;
  const gfx::V3d right = gfx::Normalize(gfx::Cross(back, l.at));
  // A marker 200 units from the camera gets scale 10, one at 400 gets 20, so both look equally
  // large. The camera position is the one kept at the manager's last Render.
  const float s = 0.05f * gfx::Length(l.pos - gTSFXManager->cameraPosition);
  Place(right, back, gfx::Normalize(gfx::Cross(right, back)), l.pos + l.at, s);
}

bool TSFX_Arrow::Follows(const TEntity& followed) const {
  return (pod && &followed == pod) || TSFXObject::Follows(followed);
}

TSFX* TSFX_Arrow::Part(int index) const { return index == 0 && markerTaken ? marker : nullptr; }

void TSFX_Arrow::LetGo(const TEntity& followed) {
  pod = nullptr;
  TSFXObject::LetGo(followed);
}

int TSFX_Arrow::Update(int32_t) {
  if (!enabled || !pod) return 0;
  const TInterfaceGame* display = gTInterfaceGame;
  if (pod->dead ||
      (display && (display->pod == pod || (display->markerFlag && display->flagHolder == pod)))) {
    // Returning 1 while hidden keeps the effect stepped, so it can show again; 0 would make the
    // manager deactivate it.
    Show(0);
    return 1;
  }
  Show(1);
  if (const gfx::Matrix* camera = CameraMatrix()) PlaceOver(*pod, *camera);
  return 1;
}
