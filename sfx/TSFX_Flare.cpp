/*
 * Draws a trail behind a named atomic by rewriting a small strip mesh at every update. The
 * constructor loads the mesh and texture and checks the strip; Load finds the atomic in the parent
 * clump, which must be set by then, and hangs the strip under its frame; Start puts the strip in
 * the objects world. World places are recorded in history and written to the vertices in the
 * atomic's own space.
 */
#include "sfx/TSFX_Flare.h"

#include "render/AtomicRenderModes.h"
#include "render/ClumpHelpers.h"
#include "core/DebugLog.h"
#include "render/FrameHelpers.h"
#include "core/PlainName.h"
#include "render/RpAtomicExtInfos.h"
#include "render/RpNamePlugins.h"
#include "render/TRenderEngine.h"
#include "render/TextureHelpers.h"
#include "sfx/TCamera.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"
#include "gfx/Material.h"
#include "gfx/Texture.h"

namespace {

constexpr int kStripVertices = 10;

// The strip's first ten indices name vertices it has: what the update rewrites.
bool IsStrip(const gfx::Geometry* g) {
  // Ten indices need four triangles: 4 * 3 = 12 covers them, 3 * 3 = 9 does not.
  if (!g || g->morphTargets.empty() || g->triangles.size() * 3 < kStripVertices) return false;
  for (int i = 0; i < kStripVertices; ++i)
    if (g->triangles[i / 3].vertex[i % 3] >= g->morphTargets[0].vertices.size()) return false;
  return true;
}

// Index 7, for example, is corner 1 of triangle 2.
uint16_t StripIndex(const gfx::Geometry* g, int i) { return g->triangles[i / 3].vertex[i % 3]; }

}  // namespace

TSFX_Flare::TSFX_Flare(const char* atomic, const char* textureName, const char*)
    : TSFXObject("flare"), atomicName(atomic ? atomic : "") {
  // The image path is global state: it is saved here and put back once mesh and texture are
  // loaded.
  const std::string savedPath = gfx::GetImagePath();
  flareClump = LoadClumpFile("flare.dff", "SFX\\");
  gfx::TexDictionary* dictionary = gTRenderEngine ? gTRenderEngine->texDictionary : nullptr;
  if (textureName && IsPlainName(textureName))
    texture = TexDictionaryAcquire("SFX\\TEXTURES\\", textureName, dictionary);
  gfx::SetImagePath(savedPath.c_str());
  if (!flareClump) {
    DebugPrintf("TSFX_Flare::TSFX_Flare(): SFX\\flare.dff not loaded");
    enabled = 0;
    return;
  }
  // The last atomic of the clump becomes the strip; texture and owner go on each of them.
  for (gfx::Atomic* a : flareClump->Atomics()) {
    flareAtomic = a;
    if (texture)
      for (gfx::Material* m : a->GetGeometry()->Materials()) m->SetTexture(texture);
    RpAtomicExtInfosSetOwner(a, this);
  }
  // The update rewrites ten strip vertices; another mesh would be written out of its bounds.
  if (!flareAtomic || !IsStrip(flareAtomic->GetGeometry())) {
    DebugPrintf("TSFX_Flare::TSFX_Flare(): SFX\\flare.dff is not a strip of ten vertices");
    enabled = 0;
  }
}

TSFX_Flare::~TSFX_Flare() {
  if (flareClump) {
    WorldRemoveClumpAtomics(nullptr, flareClump);
    gfx::Clump::Destroy(flareClump);
  }
  if (texture) gfx::Texture::Destroy(texture);
}

// Fills the whole history with the present place, so a trail begins with no length instead of
// stretching from an old position. It needs followed and its frame.
void TSFX_Flare::ResetHistory() {
  const gfx::V3d at = FrameGetWorldMatrix(followed->GetFrame())->pos;
  for (gfx::V3d& h : history) h = at;
}

void TSFX_Flare::Load() {
  if (!enabled) return;
  followed = nullptr;
  if (parentClump)
    for (gfx::Atomic* a : parentClump->Atomics())
      if (const char* own = RpAtomicGetName(a); own && atomicName == own) followed = a;
  if (!followed || !followed->GetFrame()) {
    DebugPrintf("Atomic %s not found in the clump.", atomicName.c_str());
    enabled = 0;
    return;
  }
  gfx::Frame* frame = flareClump->GetFrame();
  frame->RemoveFromParent();
  followed->GetFrame()->AddChild(frame);
  ResetHistory();
  RpAtomicExtInfosSetAlpha(flareAtomic, 1);
  AtomicSetRenderMode(flareAtomic, kRenderModeEffect);
}

void TSFX_Flare::Start() {
  if (!followed) return;
  if (gTRenderEngine) WorldAddClumpAtomics(gTRenderEngine->objectsWorld, flareClump);
  ResetHistory();
}

void TSFX_Flare::Release() {
  if (flareClump) flareClump->GetFrame()->RemoveFromParent();
}

void TSFX_Flare::Stop() {
  if (flareClump) WorldRemoveClumpAtomics(nullptr, flareClump);
}

int TSFX_Flare::Update(int32_t) {
  if (!parentClump || !followed) return 0;
  // Runs from the oldest place down, so that no place is overwritten before it has been copied.
  for (int k = kHistory - 1; k > 0; --k) history[k] = history[k - 1];
  gfx::Frame* frame = followed->GetFrame();
  history[0] = FrameGetWorldMatrix(frame)->pos;
  for (int k = 0; k < kHistory; ++k) FrameTransformPoint(&localHistory[k], &history[k], nullptr, frame);
  // A third of the way moved since the last update: a move of 3 gives a width of 1, and an atomic
  // at rest gives 0.
  width = gfx::Length(history[0] - history[1]) * 0.33333334f;
  gfx::Geometry* g = flareAtomic->GetGeometry();
  g->Lock(gfx::kLockVertices);
  std::vector<gfx::V3d>& v = g->morphTargets[0].vertices;
  for (int k = 0; k < kHistory; ++k) {
    // The odd vertex lies half a width toward +x and the even one a full width back from it: at
    // +0.5 and -0.5 for a width of 1.
    const gfx::V3d a = localHistory[k] + gfx::V3d{width / 2, 0, 0};
    v[StripIndex(g, 2 * k + 1)] = a;
    v[StripIndex(g, 2 * k)] = a - gfx::V3d{width, 0, 0};
  }
  g->Unlock();
  return 1;
}

gfx::V3d TSFX_Flare::GetPosition() const {
  if (gTRenderEngine && gTRenderEngine->raceCamera && gTRenderEngine->raceCamera->GetFrame())
    return gTRenderEngine->raceCamera->GetFrame()->GetLTM().pos;
  return TSFX::GetPosition();
}
