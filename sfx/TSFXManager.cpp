#include "sfx/TSFXManager.h"

#include "render/AtomicRenderModes.h"
#include "core/DebugLog.h"
#include "core/GameState.h"
#include "core/NameHash.h"
#include "render/TRenderEngine.h"
#include "gfx/Camera.h"
#include "gfx/Frame.h"
#include "race/TTrack.h"
#include "sfx/TCamera.h"
#include "sfx/SfxRenderCallbacks.h"
#include "sfx/TSFX.h"

TSFXManager* gTSFXManager = nullptr;
int32_t gTSFX_PodLightCount = 0;

namespace {

// The camera the effects are seen through: the objects camera in a race, else the menus' one.
gfx::Frame* CurrentCameraFrame() {
  if (!gTRenderEngine) return nullptr;
  if (gTrack) return gTRenderEngine->objectsCamera ? gTRenderEngine->objectsCamera->GetFrame() : nullptr;
  return gTRenderEngine->interfaceCamera ? gTRenderEngine->interfaceCamera->GetFrame() : nullptr;
}

// Billboards take their up axis from this matrix: in a race every row faces away from the
// camera's view, in the menus the rows are the camera's right, reversed at and up.
void FillFacingMatrix(const gfx::Matrix& camera) {
  gfx::Matrix facing;
  if (gTrack) {
    facing.right = facing.up = facing.at = -camera.at;
  } else {
    facing.right = camera.right;
    facing.up = -camera.at;
    facing.at = camera.up;
  }
  gfx::UpdateMatrixFlags(facing);
  gSFXFacingMatrix = facing;
}

}  // namespace

TSFXManager::TSFXManager() { InstallSfxRenderCallbacks(); }

TSFXManager::~TSFXManager() { DeleteAll(); }

int TSFXManager::AddSFX(const char* name, TSFX* effect) {
  if (!effect || !name) return 0;
  clipDistance = gGameState == 1 ? 650.0f : 500.0f;
  if (!effect->enabled) return 0;
  const uint64_t key = NameHash64(name);
  if (auto* node = effects.Find(key)) return node->value == effect ? 1 : 0;
  if (!effects.InsertUnique(key, effect)) return 0;
  ++registeredCount;
  effect->Load();
  if (effect->enabled) {
    effect->owned = 1;
    return 1;
  }
  effects.Remove(key);
  --registeredCount;
  return 0;
}

int TSFXManager::AddShadow(const char* name, TSFX* shadow) {
  if (!shadow || !name) return 0;
  if (!shadow->enabled || FindSFX(name)) return 1;
  if (shadowCount >= kMaxShadows) return 0;
  ++registeredCount;
  shadow->Load();
  if (!shadow->enabled) {
    --registeredCount;
    return 0;
  }
  shadow->owned = 1;
  shadows[shadowCount++] = shadow;
  return 1;
}

int TSFXManager::Add(TSFX* effect) { return effect ? AddSFX(effect->name.c_str(), effect) : 0; }

bool TSFXManager::AddAndStart(TSFX* effect) {
  if (Add(effect)) {
    effect->SetActive(1);
    return true;
  }
  delete effect;
  return false;
}

void TSFXManager::DeleteAll() {
  for (auto* node = effects.head; node; node = node->next) node->value->Release();
  // Every effect stops before any is deleted: child effects share their parent's mesh.
  for (auto* node = effects.head; node; node = node->next) node->value->Stop();
  for (auto* node = effects.head; node; node = node->next) {
    TSFX* effect = node->value;
    // Cleared first: a deleted parent tells the children the manager still owns from those
    // it has to delete itself.
    node->value = nullptr;
    DebugPrintf("deleting %s...", effect->name.c_str());
    delete effect;
  }
  effects.Clear();
  for (uint32_t i = 0; i < shadowCount; ++i) {
    delete shadows[i];
    shadows[i] = nullptr;
  }
  shadowCount = 0;
  registeredCount = 0;
}

void TSFXManager::Update() {
  gfx::Frame* frame = CurrentCameraFrame();
  gfx::V3d cameraPosition{};
  if (frame) {
    const gfx::Matrix& camera = frame->GetLTM();
    FillFacingMatrix(camera);
    cameraPosition = camera.pos;
  }
  const auto step = [&](TSFX* effect) {
    if (!effect->active) return;
    if (frame) effect->cameraDistance = gfx::Length(effect->GetPosition() - cameraPosition);
    const int32_t near = effect->clipTest && effect->cameraDistance <= effect->clipDistance ? 1 : 0;
    if (effect->Update(near) == 0) effect->SetActive(0);
  };
  for (auto* node = effects.head; node; node = node->next) step(node->value);
  // Shadows render their caster into their texture at their step, before the frame is drawn.
  for (uint32_t i = 0; i < shadowCount; ++i) step(shadows[i]);
}

void TSFXManager::Render(gfx::Frame* cameraFrame) {
  if (cameraFrame) cameraPosition = cameraFrame->GetLTM().pos;
  const auto draw = [&](TSFX* effect) {
    if (!effect->active || !effect->visible) return;
    if (effect->clipTest && effect->cameraDistance > effect->clipDistance) return;
    effect->Render(cameraFrame);
  };
  for (auto* node = effects.head; node; node = node->next) draw(node->value);
  for (uint32_t i = 0; i < shadowCount; ++i) draw(shadows[i]);
}

TSFX* TSFXManager::FindSFX(const char* name) const {
  if (!name) return nullptr;
  auto* node = effects.Find(NameHash64(name));
  return node ? node->value : nullptr;
}

bool TSFXManager::Owns(const void* effect) const {
  for (auto* node = effects.head; node; node = node->next)
    if (node->value && node->value == effect) return true;
  return false;
}
