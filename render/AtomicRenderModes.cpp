#include "render/AtomicRenderModes.h"

#include <cstring>

#include "core/GameState.h"
#include "render/RpAtomicExtInfos.h"
#include "render/RpNamePlugins.h"
#include "render/TRenderEngine.h"
#include "render/TSortedAtomics.h"
#include "render/TextureHelpers.h"
#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Clump.h"
#include "gfx/Engine.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/Light.h"
#include "gfx/Material.h"
#include "gfx/World.h"

uint32_t gRenderCounters[2] = {0, 0};
gfx::Matrix gSFXFacingMatrix;

namespace {

gfx::Frame* CameraFrame() {
  gfx::Camera* camera = gfx::CurrentCameraObject();
  return camera ? camera->GetFrame() : nullptr;
}

// Distance from the camera in its update to the atomic, both in world space.
float CameraDistance(gfx::Atomic* atomic) {
  gfx::Frame* camera = CameraFrame();
  gfx::Frame* frame = atomic->GetFrame();
  if (!camera || !frame) return 0;
  return gfx::Length(frame->GetLTM().pos - camera->GetLTM().pos);
}

void Insert(gfx::Atomic* atomic, float key) { gSortedAtomics.Insert(key, atomic); }

// An effect atomic's owner is asked only through the effects, which take it only while it is
// one of their live effects: an atomic outliving its effect is never drawn through a dangling owner.
bool OwnerEffectReady(const void* owner) {
  return owner && gRenderCallbacks.EffectReady && gRenderCallbacks.EffectReady(owner);
}

bool HasTransparentMaterial(const gfx::Atomic* atomic) {
  const gfx::Geometry* g = atomic->GetGeometry();
  if (!g) return false;
  for (const gfx::Material* m : g->Materials())
    if (MaterialIsTransparent(m)) return true;
  return false;
}

bool IsOpaque(const gfx::Geometry& geometry) {
  for (const gfx::Material* material : geometry.Materials())
    if (MaterialIsTransparent(material)) return false;
  return geometry.PrelitIsOpaque();
}

// An opaque part that closes a solid hides its own back faces from anywhere outside it: left out,
// the picture stays the same and the rasteriser passes each of its pixels once less.
bool HidesItsBackFaces(const gfx::Atomic* atomic) {
  const gfx::Geometry* geometry = atomic->GetGeometry();
  return geometry && geometry->IsClosed() && IsOpaque(*geometry);
}

// An opaque part without textures (whose texels might still let what is behind show) comes out
// the same whatever was drawn before it.
bool ShowsNothingBehind(const gfx::Atomic* atomic) {
  const gfx::Geometry* geometry = atomic->GetGeometry();
  if (!geometry || !IsOpaque(*geometry)) return false;
  for (const gfx::Material* material : geometry->Materials())
    if (material && material->GetTexture()) return false;
  return true;
}

// Which of the pods' parts the program's render callback draws: all, only those that show nothing
// behind them (and nothing else), or all but those.
enum class PodsPass { kAll, kSolid, kAllButTheSolid };
PodsPass gPodsPass = PodsPass::kAll;

void DrawPod(gfx::Atomic* atomic, const RpAtomicExtInfos& record) {
  auto* light = static_cast<gfx::Light*>(record.owner);
  if (light) light->flags = gfx::kLightLightAtomics;
  const bool cull = HidesItsBackFaces(atomic);
  if (cull) ::SetRenderState(gfx::kRenderStateCullMode, gfx::kCullBack);
  record.savedRenderCallback(atomic);
  if (cull) ::SetRenderState(gfx::kRenderStateCullMode, gfx::kCullNone);
  if (light) light->flags = 4;
}

gfx::Atomic* DrawSolidPod(gfx::Atomic* atomic) {
  const RpAtomicExtInfos* record = RpAtomicExtInfosGetData(atomic);
  if (record && record->savedRenderCallback && record->renderMode == kRenderModePod &&
      (record->flags & kExtInfosSorted) && ShowsNothingBehind(atomic))
    DrawPod(atomic, *record);
  return atomic;
}

}  // namespace

void SetRenderState(int state, uint32_t value) { gfx::SetRenderState(state, value); }

void SetAlphaBlending() {
  ::SetRenderState(gfx::kRenderStateSrcBlend, gfx::kBlendSrcAlpha);
  ::SetRenderState(gfx::kRenderStateDestBlend, gfx::kBlendInvSrcAlpha);
}

void SetDepthStates(uint32_t write, uint32_t test) {
  ::SetRenderState(gfx::kRenderStateZWriteEnable, write);
  ::SetRenderState(gfx::kRenderStateZTestEnable, test);
}

gfx::Atomic* AtomicSetRenderMode(gfx::Atomic* atomic, int32_t mode) {
  RpAtomicExtInfos* record = RpAtomicExtInfosGetData(atomic);
  if (!record) return atomic;
  const bool first = record->renderMode == 0;
  record->renderMode = mode;
  if (mode == kRenderModeTransparent) record->flags |= kExtInfosNoDepthWrite;
  if (first) {
    record->savedRenderCallback = atomic->GetRenderCallback();
    atomic->SetRenderCallback(AtomicRenderCallBack);
  }
  return atomic;
}

void ClumpSetRenderMode(gfx::Clump* clump, int32_t mode) {
  if (!clump) return;
  for (gfx::Atomic* atomic : clump->Atomics()) {
    if (mode != kRenderModeOpaque && mode != kRenderModeBillboard && mode != kRenderModeInterface) {
      AtomicSetRenderMode(atomic, mode);
      continue;
    }
    RpAtomicExtInfos* record = RpAtomicExtInfosGetData(atomic);
    if (!record) continue;
    const bool transparent = HasTransparentMaterial(atomic);
    int32_t chosen = mode;
    if (mode == kRenderModeOpaque) chosen = transparent ? kRenderModeTransparent : kRenderModeOpaque;
    if (mode == kRenderModeInterface && !transparent && gGameState == 1) chosen = kRenderModeOpaque;
    if (mode != kRenderModeBillboard || record->renderMode == 0) AtomicSetRenderMode(atomic, chosen);
    record->flags = transparent ? (record->flags | kExtInfosNoDepthWrite) : (record->flags & ~kExtInfosNoDepthWrite);
  }
}

void AtomicSetWorldAxes(gfx::Atomic* atomic, gfx::V3d right, gfx::V3d up, gfx::V3d at) {
  gfx::Frame* frame = atomic->GetFrame();
  if (!frame) return;
  gfx::Matrix world = frame->GetLTM();
  world.right = right;
  world.up = up;
  world.at = at;
  gfx::UpdateMatrixFlags(world);
  // The frame's own matrix is that world matrix seen from its parent.
  gfx::Matrix modelling = world;
  if (gfx::Frame* parent = frame->Parent()) {
    gfx::Matrix inverse;
    if (!gfx::Invert(inverse, parent->GetLTM())) return;
    modelling = gfx::Multiply(world, inverse);
  }
  frame->Transform(modelling, gfx::CombineOp::Replace);
}

void AtomicFaceCamera(gfx::Atomic* atomic) {
  gfx::Frame* camera = CameraFrame();
  if (!camera) return;
  const gfx::Matrix& view = camera->GetLTM();
  AtomicSetWorldAxes(atomic, view.right, gSFXFacingMatrix.up, view.up);
}

gfx::Atomic* AtomicRenderCallBack(gfx::Atomic* atomic) {
  if (gPodsPass == PodsPass::kSolid) return DrawSolidPod(atomic);
  ++gRenderCounters[0];
  ++gRenderCounters[1];
  RpAtomicExtInfos* record = RpAtomicExtInfosGetData(atomic);
  if (!record || !record->savedRenderCallback) return atomic;
  if (gGameState == 1) {
    // The menus' background is drawn with the world, never sorted.
    const char* name = RpAtomicGetName(atomic);
    if (name && std::strcmp(name, "Fond") == 0) {
      record->savedRenderCallback(atomic);
      return atomic;
    }
    if (record->renderMode == kRenderModeOpaque) record->renderMode = kRenderModeInterface;
  }
  switch (record->renderMode) {
    case kRenderModeOpaque:
      record->savedRenderCallback(atomic);
      break;
    case kRenderModePod:
      if ((record->flags & kExtInfosSorted) && (gPodsPass == PodsPass::kAll || !ShowsNothingBehind(atomic)))
        DrawPod(atomic, *record);
      break;
    case kRenderModeEffect:
      if ((record->flags & kExtInfosSorted) && OwnerEffectReady(record->owner)) Insert(atomic, CameraDistance(atomic));
      break;
    case kRenderModeBillboard:
      AtomicFaceCamera(atomic);
      Insert(atomic, CameraDistance(atomic) + 0.5f);
      break;
    case kRenderModeTransparent:
    case kRenderModeInterface:
      Insert(atomic, CameraDistance(atomic));
      break;
    default:
      break;
  }
  return atomic;
}

void RenderSolidPodsFirst(gfx::World& world) {
  gPodsPass = PodsPass::kSolid;
  for (gfx::Atomic* atomic : world.Atomics())
    if ((atomic->flags & gfx::kAtomicRender) && atomic->GetRenderCallback() == AtomicRenderCallBack) atomic->Render();
  gPodsPass = PodsPass::kAllButTheSolid;
  world.Render();
  gPodsPass = PodsPass::kAll;
}
