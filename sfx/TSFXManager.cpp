#include "sfx/TSFXManager.h"

#include <algorithm>
#include <string>
#include <vector>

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

// The key of a name as the effects keep it.
uint64_t NameKey(const char* name) { return NameHash64(TSFX::CutName(name).c_str()); }

}  // namespace

TSFXManager::TSFXManager() { InstallSfxRenderCallbacks(); }

TSFXManager::~TSFXManager() { DeleteAll(); }

int TSFXManager::AddSFX(const char* name, TSFX* effect) {
  if (!effect || !name) return 0;
  clipDistance = gGameState == 1 ? 650.0f : 500.0f;
  if (!effect->enabled) return 0;
  const uint64_t key = NameKey(name);
  // A name taken by another effect gives 0: answering 1 would leave this one registered nowhere
  // and owned by no one.
  if (auto* node = effects.Find(key)) return node->value == effect ? 1 : 0;
  if (!effects.InsertUnique(key, effect)) return 0;
  ++registeredCount;
  effect->Load();
  // A script of its load may have deleted the entity it follows, which retired it: its name is
  // free again (another effect may have it now), and it is kept as every retired effect is,
  // since its children may share its mesh.
  const auto* own = effects.Find(key);
  const bool retired = !(own && own->value == effect) && Owns(effect);
  if (effect->enabled || retired) {
    effect->owned = 1;
    return 1;
  }
  RemoveEveryNodeOf(effects, effect);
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
  auto* node = effects.Find(NameKey(name));
  return node ? node->value : nullptr;
}

void TSFXManager::ForgetEntity(const TEntity& entity) {
  std::vector<TSFX*> following;
  for (auto* node = effects.head; node; node = node->next)
    if (node->value && node->value->Follows(entity)) following.push_back(node->value);
  for (uint32_t i = 0; i < shadowCount; ++i)
    if (shadows[i]->Follows(entity)) following.push_back(shadows[i]);
  for (size_t i = 0; i < following.size(); ++i)
    for (int k = 0; TSFX* part = following[i]->Part(k); ++k)
      if (Owns(part) && std::find(following.begin(), following.end(), part) == following.end()) following.push_back(part);
  // All stop before any lets go: a scripted effect stops its children, which may follow too.
  for (TSFX* effect : following)
    if (effect->active) effect->SetActive(0);
  for (TSFX* effect : following) {
    effect->enabled = 0;
    effect->LetGo(entity);
    Retire(effect);
  }
}

// The node keeps its place, so that a pass over the list in progress goes on; a shadow joins the
// list's tail.
void TSFXManager::Retire(TSFX* effect) {
  TKeyedList<TSFX*>::Node* node = effects.head;
  while (node && node->value != effect) node = node->next;
  for (uint32_t i = 0; i < shadowCount; ++i) {
    if (shadows[i] != effect) continue;
    for (uint32_t j = i + 1; j < shadowCount; ++j) shadows[j - 1] = shadows[j];
    shadows[--shadowCount] = nullptr;
    break;
  }
  // Names never hold a control character.
  for (int tries = 0; tries < 16; ++tries) {
    const std::string name = "\x01retired " + std::to_string(retiredCount++);
    const TNameKey key = TNameKey::From(NameHash64(name.c_str()));
    if (effects.Find(key)) continue;
    if (node) {
      node->key = key;
      return;
    }
    if (effects.InsertUnique(key, effect)) return;
  }
  DebugPrintf("TSFXManager::ForgetEntity(): %s cannot be kept", effect->name.c_str());
}

bool TSFXManager::Owns(const void* effect) const {
  for (auto* node = effects.head; node; node = node->next)
    if (node->value && node->value == effect) return true;
  return false;
}
