/*
 * Keeps an entity's model, recorded positions and script in step with the race. In a frame the
 * body's pose is first copied to the model frame, then UpdatePosition reads that frame, so the
 * order matters. The rest chooses the render world, shows or hides the model there, and matches
 * entities against the group names scripts use.
 */
#include <cstring>

#include "render/ClumpHelpers.h"
#include "render/FrameHelpers.h"
#include "core/FrameTime.h"
#include "render/TRenderEngine.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "physics/TPhyObject.h"
#include "race/TEntity.h"
#include "script/TScriptManager.h"
#include "script/TScriptObject.h"

gfx::World* TEntity::GetWorld() const {
  if (!gTRenderEngine || kind == kEntityTrackObject) return nullptr;
  return kind == kEntityInterface ? gTRenderEngine->interfaceWorld : gTRenderEngine->trackWorld;
}

// Pods and interface elements get a key of their own, "RACER.dff" named "P1" giving
// "RACER.dff_P1"; other kinds with the same model file share one key.
std::string TEntity::ModelKey() const {
  return kind == kEntityPod || kind == kEntityInterface ? modelFile + "_" + name : modelFile;
}

void TEntity::SetVisible(int32_t on) {
  const int32_t wanted = on ? 1 : 0;
  // Acting only on a change keeps the atomics from being added to or removed from the world twice.
  if (wanted == visible) return;
  visible = wanted;
  if (!clump) return;
  if (wanted) {
    WorldAddClumpAtomics(GetWorld(), clump);
  } else {
    WorldRemoveClumpAtomics(GetWorld(), clump);
  }
}

void TEntity::SyncFrameFromPhysics() {
  if (!phyObject || !clump || !clump->GetFrame()) return;
  gfx::Frame* frame = clump->GetFrame();
  gfx::V3d c;
  phyObject->GetCenter(&c);
  // Most of a race's missiles and rocks wait still: the frame would get what it holds.
  PhysicsFrameSync& last = physicsFrameSync;
  // Every condition must hold to skip the copy. The frame's own matrix is compared too, so a model
  // moved by other code, or replaced, is put back on its body.
  if (last.done && last.stoodStill && phyObject->StoodStill() &&
      std::memcmp(last.pose, &phyObject->StepPose(), sizeof last.pose) == 0 &&
      std::memcmp(&last.centre, &c, sizeof c) == 0 && last.frame == frame->GetMatrix())
    return;
  gfx::Matrix m;
  if (!phyObject->GetMatrix(&m)) return;
  // The model's origin sits where the collision box puts it, not at the body's centre.
  m.pos -= m.right * c.x + m.up * c.y + m.at * c.z;
  gfx::UpdateMatrixFlags(m);
  frame->Transform(m, gfx::CombineOp::Replace);
  static_assert(sizeof last.pose == sizeof(phys::Transform));
  std::memcpy(last.pose, &phyObject->StepPose(), sizeof last.pose);
  last.centre = c;
  // Read back from the frame, so the next comparison is with what the frame really holds.
  last.frame = frame->GetMatrix();
  last.stoodStill = phyObject->StoodStill();
  last.done = true;
}

// position[0] is the newest of three. Each call shifts them, so a second call with an unmoved
// frame makes position[1] equal to position[0].
void TEntity::UpdatePosition() {
  gfx::Frame* frame = kind == kEntityTrigger ? triggerFrame : clump ? clump->GetFrame() : nullptr;
  if (!frame) return;
  position[2] = position[1];
  position[1] = position[0];
  position[0] = FrameGetWorldMatrix(frame)->pos;
  UpdateInvLtm();
  if (boundingSphere) boundingSphere->center = position[0];
}

void TEntity::CallScriptInit() {
  if (gTScriptManager && gTScriptManager->Owns(scriptObject)) scriptObject->Init();
}

void TEntity::CallScriptUpdate() {
  if (gTScriptManager && gTScriptManager->Owns(scriptObject)) scriptObject->Update();
}

void TEntity::UpdateAnim() {
  if (animFinished) return;
  if (anim.Update(gFrameTime)) {
    // Set before the message, whose script may delete this entity; nothing here touches it
    // afterwards, and the manager's pass checks that it still exists.
    animFinished = 1;
    notify(kMsgAnimEnded, 0, 0);
  }
}

namespace {
// What GroupKind gives for a word that names no group (nothing matches) and for none (any kind).
constexpr int32_t kNoGroup = -2;
constexpr int32_t kAnyKind = -1;
}  // namespace

// A null group means any kind, while an unknown word such as "ALL_TREES" matches nothing. The
// comparison is case-sensitive.
int32_t TEntity::GroupKind(const char* group) {
  if (!group || std::strcmp(group, "ALL_ENTITIES") == 0) return kAnyKind;
  if (std::strcmp(group, "ALL_PODS") == 0) return kEntityPod;
  if (std::strcmp(group, "ALL_BONUS") == 0) return kEntityBonus;
  if (std::strcmp(group, "ALL_TRIGGERS") == 0) return kEntityTrigger;
  if (std::strcmp(group, "ALL_OBJETS") == 0) return kEntityObject;
  return kNoGroup;
}

int32_t TEntity::MatchGroupKind(int32_t groupKind, const char* namePart) const {
  if (groupKind == kNoGroup || (groupKind != kAnyKind && kind != groupKind)) return 0;
  // namePart may stand anywhere in the name: "rock" matches "bigrock01". Null accepts every name.
  return !namePart || std::strstr(name.c_str(), namePart) ? 1 : 0;
}

int32_t TEntity::MatchGroup(const char* group, const char* namePart) const {
  return MatchGroupKind(GroupKind(group), namePart);
}
