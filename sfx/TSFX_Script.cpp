/*
 * Runs an effect whose content a script describes. Load names the effect in gCurrentSFX and runs
 * the script, then finds the mesh, entity and atomic it asked for, attaches the key channels,
 * registers the children and hangs the mesh. Start rewinds the clock; each update steps the keys,
 * starts the children that are due and advances the map index, and Render puts the current map on
 * the materials. Children belong to the effect manager once it has accepted them, so their owner
 * is checked before they are used or deleted.
 */
#include "sfx/TSFX_Script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/ClumpHelpers.h"
#include "core/DebugLog.h"
#include "core/FrameTime.h"
#include "core/GameState.h"
#include "core/NameHash.h"
#include "core/PlainName.h"
#include "render/RpAtomicExtInfos.h"
#include "render/RpNamePlugins.h"
#include "render/TRenderEngine.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"
#include "gfx/Texture.h"
#include "race/TEntity.h"
#include "script/EntityNames.h"
#include "script/TScriptManager.h"
#include "sfx/SFXMaterialEffects.h"
#include "sfx/TSFXKey.h"
#include "sfx/TSFXManager.h"

// The effect whose load runs or ran last; the destructor clears it, so that it is not left on a
// destroyed effect.
TSFX_Script* gCurrentSFX = nullptr;
char gSFXObjetName[256] = "all_atomics";
int32_t gSFXLoopCounter = 0;

namespace {

// Marker values of meshName and entityName: Load skips the mesh or the entity step when it finds
// them.
constexpr const char* kNoClump = "no clump";
constexpr const char* kNoEntity = "no entity";
constexpr int kMaxChildren = 255;

// Children made by a script may have been deleted with the manager's effects: only those the
// manager still owns, or that it never took, are touched.
bool ChildAlive(const TSFXObject* child) { return child && (!gTSFXManager || gTSFXManager->Owns(child)); }

// The effect whose load runs. An effect script may load another effect inside its own load (a
// pod it makes loads its respawn effects; loadSFX, sparks and damages; its children): the inner
// load gives the outer one back its effect and atomic name, so the rest of the outer script still
// describes the outer effect. A load of its own leaves them to whatever runs next.
class LoadScope {
 public:
  // Takes loading_ before replacing it, so outer_ is null unless this load runs inside another,
  // and only then is the atomic name saved.
  explicit LoadScope(TSFX_Script* effect) : outer_(loading_) {
    if (outer_) std::memcpy(objetName_, gSFXObjetName, sizeof objetName_);
    loading_ = effect;
    gCurrentSFX = effect;
  }
  ~LoadScope() {
    loading_ = outer_;
    if (!outer_) return;
    gCurrentSFX = outer_;
    std::memcpy(gSFXObjetName, objetName_, sizeof objetName_);
  }
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;

 private:
  static inline TSFX_Script* loading_ = nullptr;
  TSFX_Script* outer_;
  char objetName_[sizeof gSFXObjetName] = {};
};

}  // namespace

TSFX_Script::TSFX_Script(const char* effectName, TScriptManager* manager, const char* script)
    : TSFXObject(effectName), scriptManager(manager), scriptName(script ? script : "") {
  clipDistance = 500.0f;
  // These setters write to the record of the current objetName, so one record exists before the
  // script runs.
  SetSprite(0);
  SetScale(1, 1, 1);
  SetRenderMode(0);
}

TSFX_Script::~TSFX_Script() {
  // Only a clump this effect loaded or cloned is destroyed; one lent by a parent effect is left
  // alone.
  if (ownsClump && clump) {
    WorldRemoveClumpAtomics(nullptr, clump);
    clump->GetFrame()->RemoveFromParent();
    gfx::Clump::Destroy(clump);
  }
  // Children the manager owns are its own to delete. The rest, such as those added by a script
  // whose load then failed, are deleted here.
  for (auto* node = children.head; node; node = node->next)
    if (node->value && !(gTSFXManager && gTSFXManager->Owns(node->value))) delete node->value;
  for (gfx::Texture* texture : textures)
    if (texture) gfx::Texture::Destroy(texture);
  if (gCurrentSFX == this) gCurrentSFX = nullptr;
}

bool TSFX_Script::Disable(const char* why) {
  DebugPrintf("TSFX_Script::Load(): %s %s", name.c_str(), why);
  enabled = 0;
  return false;
}

void TSFX_Script::Load() {
  if (!enabled) return;
  // Lasts to the end of Load, so each return below also gives an outer load its state back.
  const LoadScope scope(this);
  DebugPrintf("Loading %s...", scriptName.c_str());
  const bool ran = scriptManager && scriptManager->LoadScript(scriptName.c_str(), "SFX\\", 1);
  // The script may have deleted the entity (making it again, say): the manager has retired this
  // effect, which stays so.
  if (!enabled) return;
  if (!ran) {
    Disable("has no effect script");
    return;
  }
  if (meshName != kNoClump) {
    clump = cloneSource ? CloneSourceMesh() : LoadMesh(meshName.c_str());
    if (!clump) {
      Disable("has no mesh");
      return;
    }
  }
  if (entityName != kNoEntity) {
    TEntity* entity = GetEntityByName(entityName.c_str());
    if (!entity) {
      Disable("hangs on an unknown entity");
      return;
    }
    parentClump = entity->clump;
  }
  // Searched in parentClump, so this must follow the entity step, which may have replaced it.
  // Among atomics of the same name the last one is taken.
  if (childMesh) {
    childAtomic = nullptr;
    if (parentClump)
      for (gfx::Atomic* atomic : parentClump->Atomics())
        if (const char* own = RpAtomicGetName(atomic); own && childAtomicName == own) childAtomic = atomic;
    if (!childAtomic) {
      DebugPrintf("in script %s : atomic %s not found in the clump.", name.c_str(), childAtomicName.c_str());
      enabled = 0;
      return;
    }
  }
  // TargetClump is asked for only now, when the mesh and the parent clump are both settled.
  channels.Attach(TargetClump());
  LoadChildren();
  childCursor = children.head;
  if (meshEnvmap) ApplyEnvMap(TargetClump(), meshEnvmapTexture.c_str());
  if (singleMap || mapCount > 0) {
    // The maps replace the textures: a material effect (bump, reflection) would draw over them.
    // Its settings are remembered first.
    SaveRestoreMatFX(TargetClump(), 1);
    SaveRestoreMatFX(TargetClump(), 0);
    KeepOriginalTexture();
    mapFinished = 1;
  }
  CopyDrawingSettings();
  HangMesh();
  loaded = 1;
}

gfx::Clump* TSFX_Script::LoadMesh(const char* file) {
  // A name that is not plain is refused before a file is opened, and Load then disables the
  // effect.
  if (!IsPlainName(file)) return nullptr;
  const std::string savedPath = gfx::GetImagePath();
  gfx::Clump* mesh = LoadClumpFile(file, "SFX\\");
  gfx::SetImagePath(savedPath.c_str());
  if (!mesh) return nullptr;
  ownsClump = 1;
  for (gfx::Atomic* atomic : mesh->Atomics()) RpAtomicExtInfosSetOwner(atomic, this);
  return mesh;
}

gfx::Clump* TSFX_Script::CloneSourceMesh() {
  // Only a script effect that has a mesh can be copied; with another source Load ends without a
  // mesh.
  auto* source = dynamic_cast<TSFX_Script*>(cloneSource);
  if (!source || !source->clump) return nullptr;
  gfx::Clump* mesh = source->clump->Clone();
  if (!mesh) return nullptr;
  ownsClump = 1;
  for (gfx::Atomic* atomic : mesh->Atomics()) RpAtomicExtInfosSetOwner(atomic, this);
  return mesh;
}

// Rebuilds the child list in order of start frame, which lets StartChildren stop at the first
// child not yet due: frames 30, 0, 30 become 0, 30, 30. Each child then gets its clumps and clip
// settings and is registered with the manager, which needs distinct names.
void TSFX_Script::LoadChildren() {
  // Children of equal start frames keep the script's order.
  std::vector<TSFXObject*> ordered;
  for (auto* node = children.head; node; node = node->next) ordered.push_back(node->value);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TSFXObject* a, const TSFXObject* b) { return a->startFrame < b->startFrame; });
  children.Clear();
  for (TSFXObject* child : ordered) {
    if (gfx::Clump* parent = childMesh ? parentClump : TargetClump()) child->SetParentClumpField(parent);
    if (clump) child->SetOwnClump(clump);
    child->clipTest = clipTest;
    child->clipDistance = clipDistance;
    // A name already in use makes the child a clone of the effect that has it. The counter keeps
    // the names apart: if it stood at 0, "spark" becomes "spark1".
    if (TSFX* existing = gTSFXManager ? gTSFXManager->FindSFX(child->name.c_str()) : nullptr) {
      child->cloneSource = existing;
      child->SetName(child->name + std::to_string(++existing->cloneCounter));
    }
    auto* node = children.InsertUnique(NameHash64(child->name.c_str()), child);
    // Without a node nothing refers to the child any more, so it is deleted at once.
    if (!node) {
      delete child;
    } else if (!gTSFXManager || !gTSFXManager->AddSFX(child->name.c_str(), child)) {
      delete child;
      // The node stays in the list with a null value, which is why the later loops over the
      // children test for it.
      node->value = nullptr;
    }
  }
}

// Returns 1 once the child is in the list. On 0 it is neither kept nor deleted here, so it remains
// with the caller.
int TSFX_Script::AddChildSFX(int32_t start, TSFXObject* child, uint8_t detailLevel) {
  if (!child || !child->enabled || children.count >= kMaxChildren) return 0;
  // With the manager at level 2, a child of level 1 is refused and one of level 2 is taken.
  if (gTSFXManager && detailLevel < gTSFXManager->detailLevel) return 0;
  child->startFrame = start;
  char childName[512];
  // The first child "smoke" of an effect "blast" is named "blast_smoke0". A clone uses its
  // source's name here, so its children get the names of the source's children and LoadChildren
  // makes them clones in turn.
  std::snprintf(childName, sizeof childName, "%s_%s%d", (cloneSource ? cloneSource->name : name).c_str(),
                child->name.c_str(), children.count);
  child->SetName(childName);
  return children.InsertUnique(NameHash64(childName), child) ? 1 : 0;
}

void TSFX_Script::KeepOriginalTexture() {
  gfx::Clump* target = TargetClump();
  if (!target) return;
  for (gfx::Atomic* atomic : target->Atomics()) {
    const gfx::Geometry* geometry = atomic->GetGeometry();
    if (!geometry) continue;
    for (const gfx::Material* material : geometry->Materials()) {
      if (gfx::Texture* texture = material->GetTexture()) {
        // The material keeps its own reference; the one added here is for the map table, whose
        // textures the destructor gives back.
        texture->AddRef();
        SetMap(mapCount, texture);
      }
    }
  }
}

void TSFX_Script::CopyDrawingSettings() {
  if (gfx::Clump* target = TargetClump())
    for (gfx::Atomic* atomic : target->Atomics()) RpAtomicExtInfosApplyEffectSettings(atomic, records, ownsClump != 0);
}

// Only a mesh of the effect's own hangs on the entity: a nested effect that shares its
// parent's mesh leaves it where the parent put it.
void TSFX_Script::HangMesh() {
  if (!clump || !ownsClump) return;
  gfx::Frame* frame = clump->GetFrame();
  // A child mesh hangs on the frame of the named atomic, another one on the root frame of the
  // parent clump.
  gfx::Frame* anchor = childMesh ? (childAtomic ? childAtomic->GetFrame() : nullptr)
                                 : (parentClump ? parentClump->GetFrame() : nullptr);
  if (!frame || !anchor) return;
  frame->RemoveFromParent();
  anchor->AddChild(frame);
}

void TSFX_Script::Start() {
  if (!loaded) return;
  if (clump && gTRenderEngine)
    WorldAddClumpAtomics(gGameState == 1 ? gTRenderEngine->interfaceWorld : gTRenderEngine->objectsWorld, clump);
  // With pendingFrames at 0, the first update after a start only gathers time and steps nothing.
  frameCount = framesThisUpdate = lastStep = pendingFrames = 0;
  mapIndex = 0;
  mapAccumulator = 0;
  // A single map has nothing to step, so it counts as finished from the start and mapIndex stays
  // 0.
  mapFinished = singleMap;
  channels.Rewind();
  childCursor = children.head;
  if (mapCount > 0)
    if (gfx::Clump* target = TargetClump())
      for (gfx::Atomic* atomic : target->Atomics()) ApplyMapTexture(atomic);
}

int TSFX_Script::Update(int32_t) {
  if (!enabled) return 0;
  if (pendingFrames >= 1.0f) {
    const float whole = std::trunc(pendingFrames);
    // Clones share their source's materials, which the source's keys colour.
    if (!cloneSource) channels.Step(static_cast<uint16_t>(whole));
    StartChildren();
    if (mapCount > 0 && !mapFinished) StepMaps();
    // Only whole frames are used up: with 2.5 pending the keys step by 2, and lastStep is set half
    // a frame back, so that the half counts again next time.
    lastStep = frameCount - (pendingFrames - whole);
  }
  framesThisUpdate = static_cast<float>(frameRate) * gFrameTime;
  frameCount += framesThisUpdate;
  pendingFrames = frameCount - lastStep;
  // An endFrame of 0 or less means that the effect does not end by itself.
  return endFrame > 0 && frameCount >= static_cast<float>(endFrame) ? 0 : 1;
}

void TSFX_Script::StartChildren() {
  // The cursor only moves forward, so a child is started once for each Start of this effect.
  for (; childCursor; childCursor = childCursor->next) {
    TSFXObject* child = childCursor->value;
    if (!child) continue;
    if (static_cast<float>(child->startFrame) > frameCount) return;
    // A child registered at Load is found under its name and left as it is.
    if (!gTSFXManager || !gTSFXManager->AddSFX(child->name.c_str(), child)) {
      // The manager may own the child even though it did not take it now; only a child it does not
      // own is deleted here.
      if (!gTSFXManager || !gTSFXManager->Owns(child)) delete child;
      childCursor->value = nullptr;
      continue;
    }
    child->SetActive(1);
  }
}

void TSFX_Script::StepMaps() {
  mapAccumulator += pendingFrames;
  // With 4 maps, an accumulated 6.5 gives map 2 when looping (6 % 4); otherwise the last map, 3,
  // stays and the sequence is finished.
  const auto i = static_cast<int32_t>(mapAccumulator);
  if (mapLoop) {
    mapIndex = i % mapCount;
  } else if (i >= mapCount) {
    mapFinished = 1;
    mapIndex = mapCount - 1;
  } else {
    mapIndex = i;
  }
}

void TSFX_Script::Render(gfx::Frame*) {
  if (!enabled || mapCount <= 0) return;
  if (gfx::Clump* target = TargetClump())
    for (gfx::Atomic* atomic : target->Atomics()) ApplyMapTexture(atomic);
}

// The material's reference of the texture taken off is dropped, never the last one: the map
// table keeps a reference of every map and of the mesh's own texture.
void TSFX_Script::ApplyMapTexture(gfx::Atomic* atomic) const {
  gfx::Geometry* geometry = atomic->GetGeometry();
  if (!geometry) return;
  gfx::Texture* texture = nullptr;
  if (singleMap) {
    texture = textures[mapIndex];
  } else {
    const char* atomicName = RpAtomicGetName(atomic);
    const auto* offset = atomicName ? mapOffsets.Find(NameHash64(atomicName)) : nullptr;
    if (!offset) return;
    // An offset shifts one atomic within the sequence: map index 3 with offset 2 of 4 maps shows
    // map 1. The callers have made sure that mapCount is above 0, which the remainder needs.
    texture = textures[(mapIndex + offset->value) % mapCount];
  }
  if (!texture) return;
  for (gfx::Material* material : geometry->Materials()) material->SetTexture(texture);
}

void TSFX_Script::Stop() {
  channels.ResetFirstAtomic();
  for (auto* node = children.head; node; node = node->next)
    if (ChildAlive(node->value)) node->value->SetActive(0);
  if (clump) WorldRemoveClumpAtomics(nullptr, clump);
}

void TSFX_Script::Release() {
  if (ownsClump && clump && parentClump) clump->GetFrame()->RemoveFromParent();
}

void TSFX_Script::SetClump(gfx::Clump* parent) {
  parentClump = parent;
  for (auto* node = children.head; node; node = node->next)
    if (ChildAlive(node->value)) node->value->SetClump(parent);
}

void TSFX_Script::LetGo(const TEntity& entity) {
  // Keys that colour the entity's atomics (the effect has no mesh of its own) forget them.
  if (!clump) channels.Attach(nullptr);
  // An atomic of the parent's clump, so the pointer must not outlive the entity.
  childAtomic = nullptr;
  TSFXObject::LetGo(entity);
}

void TSFX_Script::SetVisible(int32_t on) {
  for (auto* node = children.head; node; node = node->next)
    if (ChildAlive(node->value)) node->value->SetVisible(on);
  visible = on;
}

// Settings are kept per atomic name, and a missing record is made on first use. The setters for
// render mode, sprite and scale write through here, so the last SetObjet decides which atomic they
// affect.
TAtomicEffectSettings& TSFX_Script::Record() {
  const uint64_t key = NameHash64(objetName.c_str());
  auto* node = records.Find(key);
  if (!node) node = records.InsertUnique(key, TAtomicEffectSettings{});
  return node->value;
}

void TSFX_Script::SetObjet(const char* atomicName) {
  // Must be set before the three calls below, which reset the record of the new name; naming an
  // atomic again therefore drops its earlier settings.
  objetName = atomicName ? atomicName : "";
  SetSprite(0);
  SetRenderMode(0);
  SetScale(1, 1, 1);
}

void TSFX_Script::SetChildMesh(const char* file, const char* atomicName) {
  meshName = file;
  childAtomicName = atomicName;
  // Load finds the atomic later, once the parent clump is known.
  childAtomic = nullptr;
  childMesh = 1;
}

// Only the low 8 bits are kept: 257 is stored as 1.
void TSFX_Script::SetRenderMode(int32_t mode) { Record().alpha = mode & 0xFF; }
void TSFX_Script::SetSprite(int32_t value) { Record().userValue = value; }
void TSFX_Script::SetScale(float x, float y, float z) {
  TAtomicEffectSettings& record = Record();
  record.red = x;
  record.green = y;
  record.blue = z;
}

// Like the two setters after it, this changes the key in channels.lastKey and does nothing without
// one. Components are cut to 8 bits, so 256 becomes 0, and the alpha of the current colour is left
// as it is.
void TSFX_Script::SetKeyColor(int32_t red, int32_t green, int32_t blue) {
  TSFXKey* key = channels.lastKey;
  if (!key) return;
  key->keyColor = {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue), 0};
  key->currentColor.red = key->keyColor.red;
  key->currentColor.green = key->keyColor.green;
  key->currentColor.blue = key->keyColor.blue;
}

void TSFX_Script::SetKeyTransparence(float alpha) {
  if (channels.lastKey) channels.lastKey->keyAlpha = alpha;
}

void TSFX_Script::SetKeyUVTranslation(float u, float v, float w) {
  if (channels.lastKey) channels.lastKey->scrollSpeed = {u, v, w};
}

// Counts in list order, which after Load is the order of start frames. A negative index or one
// past the end gives null, as does a slot whose child was dropped.
TSFXObject* TSFX_Script::Child(int32_t index) const {
  auto* node = children.head;
  for (; node && index > 0; --index) node = node->next;
  return node && index == 0 ? node->value : nullptr;
}
