/*
 * Builds an entity from its files and takes it apart again. The constructor loads the model before
 * it makes the physical object, because a pod's body starts from the clump's frame. Models are
 * shared through the render engine's cache: LoadModel takes a share in an entry and ReleaseModel
 * gives it back. Both look the entry up under ModelKey, so the kind, name and model file must stay
 * the same in between. The destructor first makes followers let go, while the model is still
 * whole.
 */
#include "race/TEntity.h"

#include <cstring>
#include <vector>

#include "render/AtomicRenderModes.h"
#include "render/ClumpHelpers.h"
#include "core/DebugLog.h"
#include "core/FileInterface.h"
#include "core/NameHash.h"
#include "core/GameState.h"
#include "core/PlainName.h"
#include "render/RpAtomicExtInfos.h"
#include "render/RpNamePlugins.h"
#include "render/TRenderEngine.h"
#include "render/TRwObject.h"
#include "frontend/TText.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Image.h"
#include "physics/TPhyColFile.h"
#include "physics/TPhyController.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyParamFiles.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyWorld.h"
#include "race/EntityFolders.h"
#include "race/TEvent.h"
#include "script/EntityNames.h"
#include "script/TScriptManager.h"
#include "sfx/TSFXManager.h"

TEntity::TEntity(uint8_t kind, const char* name, const char* modelFile, const char* scriptName, uint16_t flags)
    : kind(kind) {
  const EntityFolders folders = EntityFoldersFor(kind, modelFile);
  gfx::SetImagePath(folders.texture.c_str());
  this->name = name ? name : "";
  this->scriptName = scriptName ? scriptName : "";
  // A rejected name leaves the member modelFile empty, so neither a model nor a physical object is
  // made, but a script object may still be.
  if (modelFile && !IsPlainName(modelFile)) {
    DebugPrintf("ERROR in TEntity::TEntity(%s): the model '%s' is not a plain file name", this->name.c_str(),
                modelFile);
  } else if (modelFile) {
    this->modelFile = modelFile;
  }
  this->flags = flags;

  const std::string modelPath = folders.model + this->modelFile;
  if (!this->modelFile.empty()) LoadModel(folders.model.c_str(), modelPath.c_str());
  // Track objects belong to no world; LeaveWorld makes the same exception.
  if (clump && kind != kEntityTrackObject) {
    WorldAddClumpAtomics(GetWorld(), clump);
    ClumpSetRenderMode(clump, EntityRenderMode(kind));
  }
  // The argument is tested, not the member: an empty but non-null name still searches, and can end
  // at the model's stem.
  if (scriptName) CreateScriptObject(folders.script.c_str());
  CreatePhysicalObject(modelPath.c_str());
}


// Three cases: an entry with a clump is cloned, an entry that has lost its clump is refilled from
// the file, and with no entry a new one is inserted. On failure clump and cacheEntry stay null and
// levelCount stays 0.
void TEntity::LoadModel(const char* modelFolder, const char* modelPath) {
  if (!gTRenderEngine) return;  // models live in the render engine's cache
  const std::string key = ModelKey();
  const uint64_t hash = NameHash64(key.c_str());
  auto* node = gTRenderEngine->modelCache.Find(hash);
  if (node && node->value->clump) {
    clump = node->value->clump->Clone();
    // Leaving before the use count goes up keeps the count equal to the entities that hold the
    // entry.
    if (!clump) return;
    cacheEntry = node->value;
    ++cacheEntry->useCount;
    sharedModel = 1;
  } else {
    auto* object = new TRwObject(key.c_str(), modelPath, kind == kEntityInterface);
    if (!object->clump) {
      delete object;
      return;
    }
    if (node) {
      // The entry outlived the entity that loaded it, kept by its copies: it takes this clump.
      cacheEntry = node->value;
      cacheEntry->clump = object->clump;
      ++cacheEntry->useCount;
      // The clump now belongs to the entry, so the temporary object must not hold it when it is
      // deleted.
      object->clump = nullptr;
      delete object;
    } else if (gTRenderEngine->modelCache.InsertUnique(hash, object)) {
      cacheEntry = object;
    } else {
      delete object;
      return;
    }
    // The entity that read the file uses the entry's own clump, not a copy. ReleaseModel
    // recognises this by comparing the two pointers.
    clump = cacheEntry->clump;
  }
  levels[0] = clump;
  levelCount = 1;
  for (gfx::Atomic* a : clump->Atomics())
    if (IsEmitterOrLightName(RpAtomicGetName(a))) RpAtomicExtInfosSetSorted(a, 0);
  // All three history places start equal, so the first update sees no move from the origin.
  if (gfx::Frame* frame = clump->GetFrame()) position[0] = position[1] = position[2] = frame->GetLTM().pos;
  // A clone has level 0 alone; further levels are read by the entity that read the model.
  if (!sharedModel) LoadLevels(modelFolder);
}

// With "gate.dff" the stem is "gate" and the files are gate_LOD1.dff to gate_LOD9.dff. The first
// one that fails to load ends the search, so files numbered after a gap are not used.
void TEntity::LoadLevels(const char* modelFolder) {
  const std::string stem = modelFile.substr(0, modelFile.size() > 4 ? modelFile.size() - 4 : 0);
  while (levelCount < kEntityMaxLevels) {
    const std::string file = stem + "_LOD" + std::to_string(levelCount) + ".dff";
    gfx::Clump* level = LoadClumpFile(file.c_str(), modelFolder);
    if (!level) return;
    levels[levelCount++] = level;
  }
}

// For script "door" and model "gate.dff" the order is door with the mode suffix, door, gate. The
// first file that opens decides: if its object cannot be made, the later candidates are not tried.
void TEntity::CreateScriptObject(const char* scriptFolder) {
  if (!gTScriptManager) return;
  const std::string folder = scriptFolder;
  std::string candidates[3] = {scriptName + ModeScriptSuffix(gGameState), scriptName, {}};
  if (!modelFile.empty()) candidates[2] = modelFile.substr(0, modelFile.size() > 4 ? modelFile.size() - 4 : 0);
  for (const std::string& className : candidates) {
    if (className.empty() || !FileOpens(folder + className + ".lua")) continue;
    scriptObject = gTScriptManager->CreateScriptObject(className.c_str(), scriptFolder);
    return;
  }
}

void TEntity::CreatePhysicalObject(const char* modelPath) {
  if (modelFile.empty() || kind == kEntityTrackObject) return;
  // The last three characters are replaced, so the model path must end in a three-letter
  // extension.
  const std::string own = std::string(modelPath, std::strlen(modelPath) - 3) + "COL";
  const bool computer = kind == kEntityPod && (flags & kEntityComputer);
  const std::string colPath = computer ? std::string("PODS\\Pod_IA.col") : own;
  if (kind == kEntityPod) flags |= kEntityPhysicsFrame;
  // Missiles get theirs from their own class; the others only when their collision file exists.
  if (kind == kEntityMissile || (kind != kEntityPod && !FileOpens(own))) return;
  // A physical object whose collision file cannot be read would have no body: the entity goes
  // without one.
  std::vector<TPhyColPart> parts;
  // This read is a check: the parts are dropped, and the constructors below get the path.
  if (!gTPhyWorld || !ReadColFile(colPath.c_str(), &parts)) {
    DebugPrintf("ERROR in TEntity::TEntity(%s): no physical object without a readable %s", name.c_str(),
                colPath.c_str());
    return;
  }
  flags |= kEntityPhysicsFrame;
  if (kind == kEntityPod) {
    TPhyPodParams records[kPodShapeRecords];
    LoadPodParams(modelFile.c_str(), name.c_str(), computer, records);
    // Without a clump the pod starts at the identity matrix.
    const gfx::Matrix frame = clump && clump->GetFrame() ? clump->GetFrame()->GetMatrix() : gfx::IdentityMatrix();
    auto* pod = new TPhyPod(colPath.c_str(), records, frame, gTPhyWorld, this);
    phyObject = pod;
    pod->EnableCollisions(1);
    pod->EnableSimulation(1);
    if (computer) {
      pod->grip->factorBeyond = 1.0f;  // CoeffDeDerapage
      pod->grip->factorWithin = 1.0f;  // CoeffDeGrip
      pod->grip->maxSpeed = 1500;      // VitesseDeDerapage
    }
    return;
  }
  TPhyObjectParams params;
  LoadObjectParams(colPath.c_str(), &params);
  // A name too long for the field is cut.
  std::strncpy(params.name, name.c_str(), sizeof params.name - 1);
  phyObject = new TPhyObject(params, colPath.c_str(), gTPhyWorld, this);
}

void TEntity::ForgetEntity(const TEntity& gone) {
  if (lastEntityHit == &gone) lastEntityHit = nullptr;
  if (lastAttacker == &gone) lastAttacker = nullptr;
}

void TEntity::LetGoOfFollowers() {
  // Effects that follow the entity stop while its model is still whole.
  if (gTSFXManager) gTSFXManager->ForgetEntity(*this);
  ForgetEntityInEvents(this);
  if (gTScriptManager) gTScriptManager->RemoveClocks(this);
  if (gTText) gTText->RemoveEntityTexts(this);
  RemoveSelectedEntity(this);
}

TEntity::~TEntity() {
  if (!deleted) LetGoOfFollowers();
  ReleaseModel();
  delete boundingBox;
  delete boundingSphere;
  delete phyObject;
  // The block's own destructor calls Free again and then finds an empty list.
  anim.Free();
}

bool TEntity::HasClump(const gfx::Clump* model) const {
  // An entity without a model has a null clump, which a null argument would otherwise match.
  if (!model) return false;
  if (model == clump) return true;
  for (int i = 0; i < levelCount; ++i)
    if (levels[i] == model) return true;
  return false;
}

void TEntity::LeaveWorld() {
  if (clump && kind != kEntityTrackObject) WorldRemoveClumpAtomics(GetWorld(), clump);
}

void TEntity::ReleaseModel() {
  // Level 0 is the clump itself, which is destroyed further down, so the loop starts at 1.
  for (int i = 1; i < levelCount; ++i) gfx::Clump::Destroy(levels[i]);
  LeaveWorld();
  if (!cacheEntry) return;
  // The entry forgets a clump that goes with this entity; the last user takes the entry along.
  if (cacheEntry->clump == clump) cacheEntry->clump = nullptr;
  gfx::Clump::Destroy(clump);
  clump = nullptr;
  if (--cacheEntry->useCount > 0) return;
  auto* node = gTRenderEngine ? gTRenderEngine->modelCache.Find(NameHash64(ModelKey().c_str())) : nullptr;
  // The entry is removed from the cache only when the key still leads to this very entry.
  if (node && node->value == cacheEntry) gTRenderEngine->modelCache.Remove(node->key);
  delete cacheEntry;
  cacheEntry = nullptr;
}
