// The camera script functions: they tune the race camera's configurations, its scripted view,
// shake and speed-module zoom; without a race camera they do nothing.
#include "core/DebugLog.h"
#include "render/TRenderEngine.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "sfx/TCamera.h"

namespace {

// Looked up afresh on each call, so the functions below follow a camera that appears, changes or
// goes away between two script calls.
TCamera* RaceCamera() { return gTRenderEngine ? gTRenderEngine->raceCamera : nullptr; }

void setCamera(const char* from, const char* lookedAt) {
  TCamera* camera = RaceCamera();
  if (!camera) return;
  TEntity* a = GetEntityByName(from);
  TEntity* b = GetEntityByName(lookedAt);
  // Both entities must be found; otherwise the camera keeps its present view. The first is where
  // it looks from, the second what it looks at.
  if (!a || !b) {
    DebugPrintf("TScriptFncCamera: setCamera() error, entity is NULL");
    return;
  }
  camera->SetCamera(a, b);
}

// Kept for the scripts that call it; the offsets are per view and event.
void setCameraOffset(float, float, float) {}

// The three floats are packed into one vector, and view selects the configuration to change. The
// range of view is not tested here.
void setCameraPositionInMode(float x, float y, float z, int32_t view) {
  if (TCamera* camera = RaceCamera()) camera->SetPositionInMode({x, y, z}, view);
}

void setCameraTargetInMode(float x, float y, float z, int32_t view) {
  if (TCamera* camera = RaceCamera()) camera->SetTargetInMode({x, y, z}, view);
}

void setCameraAmortiInMode(float damping, int32_t view) {
  if (TCamera* camera = RaceCamera()) camera->SetAmortiInMode(damping, view);
}

// Same as the plain setter but for one event within a view; event comes before view, and as both
// are int32_t, swapped arguments would compile unnoticed.
void setCameraPositionOnEventInMode(float x, float y, float z, int32_t event, int32_t view) {
  if (TCamera* camera = RaceCamera()) camera->SetPositionOnEventInMode({x, y, z}, event, view);
}

void setCameraTargetOnEventInMode(float x, float y, float z, int32_t event, int32_t view) {
  if (TCamera* camera = RaceCamera()) camera->SetTargetOnEventInMode({x, y, z}, event, view);
}

void setCameraAmortiOnEventInMode(float damping, int32_t event, int32_t view) {
  if (TCamera* camera = RaceCamera()) camera->SetAmortiOnEventInMode(damping, event, view);
}

// Roll is an integer here, unlike the float damping of the function above.
void setCameraRollOnEventInMode(int32_t roll, int32_t event, int32_t view) {
  if (TCamera* camera = RaceCamera()) camera->SetRollOnEventInMode(roll, event, view);
}

// Source comes first, then destination, so cloneCameraConfig(0, 2) asks for configuration 0 to be
// copied onto 2.
void cloneCameraConfig(int32_t source, int32_t destination) {
  if (TCamera* camera = RaceCamera()) camera->CloneCameraConfig(source, destination);
}

// Sets all three zoom values together, so a script must repeat the ones it wants to keep. Whether
// the zoom is enabled is a separate matter, see setCamEffectOnTurbo.
void setCameraTurboMode(float rampIn, float rampOut, float amount) {
  TCamera* camera = RaceCamera();
  if (!camera) return;
  camera->rampIn = rampIn;
  camera->rampOut = rampOut;
  camera->zoomAmount = amount;
}

void setShake(int32_t request, float amplitude) {
  TCamera* camera = RaceCamera();
  if (!camera) return;
  // The call only leaves a request and its strength on the camera; nothing is shaken here, and a
  // later call replaces both values.
  camera->shakeRequest = request;
  camera->shakeAmplitude = amplitude;
}

void setCamEffectOnTurbo(int32_t flag) {
  // The flag is OR-ed in: after a 1, a call with 0 leaves the zoom enabled.
  if (TCamera* camera = RaceCamera()) camera->turboZoomEnabled |= flag;
}

}  // namespace

void AttachScriptFncCamera() {
  SV_ATTACH_SCRIPT_BODY(setCamera);
  SV_ATTACH_SCRIPT_BODY(setCameraOffset);
  SV_ATTACH_SCRIPT_BODY(setCameraPositionInMode);
  SV_ATTACH_SCRIPT_BODY(setCameraTargetInMode);
  SV_ATTACH_SCRIPT_BODY(setCameraAmortiInMode);
  SV_ATTACH_SCRIPT_BODY(setCameraPositionOnEventInMode);
  SV_ATTACH_SCRIPT_BODY(setCameraTargetOnEventInMode);
  SV_ATTACH_SCRIPT_BODY(setCameraAmortiOnEventInMode);
  SV_ATTACH_SCRIPT_BODY(setCameraRollOnEventInMode);
  SV_ATTACH_SCRIPT_BODY(cloneCameraConfig);
  SV_ATTACH_SCRIPT_BODY(setCameraTurboMode);
  SV_ATTACH_SCRIPT_BODY(setShake);
  SV_ATTACH_SCRIPT_BODY(setCamEffectOnTurbo);
}
