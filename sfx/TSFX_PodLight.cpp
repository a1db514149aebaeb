/*
 * Keeps a directional light above an entity's clump and tints it from the pre-lit track below.
 * Render raises updateRequest and the next Update consumes it, so several updates between two
 * drawn frames cast only one ray. The clump's atomics name the light as their owner, and those
 * links are cut through ReleaseAtomics, both when the entity is let go and when the effect is
 * destroyed.
 */
#include "sfx/TSFX_PodLight.h"

#include "render/FrameHelpers.h"
#include "render/RpAtomicExtInfos.h"
#include "render/TRenderEngine.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Light.h"
#include "gfx/World.h"
#include "race/TEntity.h"
#include "sfx/TSFXManager.h"

namespace {

constexpr int32_t kLightOff = 4;  // the pod's drawing switches it on for the pod alone

float Area(gfx::V3d a, gfx::V3d b, gfx::V3d c) { return 0.5f * gfx::Length(gfx::Cross(b - a, c - a)); }

}  // namespace

TSFX_PodLight::TSFX_PodLight(TEntity* target) : TSFXObject(nullptr), entity(target) {
  light = gfx::Light::Create(gfx::Light::Type::Directional);
  ++gTSFX_PodLightCount;
  light->radius = 5.0f;
  light->color = {255.0f, 255.0f, 255.0f, 0.0f};
  light->SetFrame(gfx::Frame::Create());
  light->flags = kLightOff;
  if (gTRenderEngine && gTRenderEngine->objectsWorld) gTRenderEngine->objectsWorld->AddLight(light);
  if (entity) {
    SetName(entity->name + "_podlight");
    if (entity->clump)
      for (gfx::Atomic* atomic : entity->clump->Atomics()) RpAtomicExtInfosSetOwner(atomic, light);
  }
  clipDistance = 100.0f;
}

TSFX_PodLight::~TSFX_PodLight() {
  // Must come first: otherwise the atomics would keep a pointer to a destroyed light.
  ReleaseAtomics();
  gfx::Frame* frame = light->GetFrame();
  gfx::Light::Destroy(light);
  gfx::Frame::Destroy(frame);
  --gTSFX_PodLightCount;
}

// The entity's atomics no longer name the light as theirs.
void TSFX_PodLight::ReleaseAtomics() {
  // Only links to this light are cleared; an atomic that has since been given another owner keeps
  // it.
  if (entity && entity->clump)
    for (gfx::Atomic* atomic : entity->clump->Atomics())
      if (RpAtomicExtInfos* r = RpAtomicExtInfosGetData(atomic); r && r->owner == light) r->owner = nullptr;
}

void TSFX_PodLight::LetGo(const TEntity& followed) {
  // ReleaseAtomics reaches the atomics through entity, so it has to run before entity is cleared.
  ReleaseAtomics();
  entity = nullptr;
  TSFXObject::LetGo(followed);
}

void TSFX_PodLight::Load() { enabled = light && entity && entity->clump ? 1 : 0; }

gfx::V3d TSFX_PodLight::GetPosition() const {
  if (entity && entity->clump && entity->clump->GetFrame()) return entity->clump->GetFrame()->GetLTM().pos;
  return TSFX::GetPosition();
}

bool TSFX_PodLight::GroundColour(gfx::V3d from, gfx::V3d to, gfx::RgbaReal* colour) const {
  gfx::World* track = gTRenderEngine ? gTRenderEngine->trackWorld : nullptr;
  if (!track) return false;
  bool found = false;
  // Fractions run from 0 at from to 1 at to, so 2 lies beyond them and the first usable hit is
  // taken.
  float nearest = 2.0f;
  track->ForAllLineIntersections(from, to, [&](const gfx::WorldLineHit& hit) {
    const gfx::WorldSector* sector = hit.sector;
    if (!sector || sector->prelit.empty() || hit.fraction >= nearest) return true;
    size_t index[3];
    for (int k = 0; k < 3; ++k) {
      const gfx::V3d* v = hit.triangle.vertices[k];
      // The index is recovered from the vertex's address, as it also picks the pre-lit colour; a
      // pointer outside the sector's array has no index, and the hit is skipped.
      if (!v || v < sector->vertices.data() || v >= sector->vertices.data() + sector->vertices.size()) return true;
      index[k] = static_cast<size_t>(v - sector->vertices.data());
      if (index[k] >= sector->prelit.size()) return true;
    }
    const gfx::V3d a = *hit.triangle.vertices[0], b = *hit.triangle.vertices[1], c = *hit.triangle.vertices[2];
    const float whole = Area(a, b, c);
    // Written as a negation so that a NaN is turned away along with zero; the weights divide by
    // this area.
    if (!(whole > 0)) return true;
    const gfx::V3d p = from + (to - from) * hit.fraction;
    // Each weight is the area of the part opposite its corner: 1, 0, 0 at corner a, and a third
    // each at the centre.
    const float w[3] = {Area(p, b, c) / whole, Area(a, p, c) / whole, Area(a, b, p) / whole};
    gfx::RgbaReal blend{};
    for (int k = 0; k < 3; ++k) {
      const gfx::Rgba& pre = sector->prelit[index[k]];
      blend.red += w[k] * pre.red / 255.0f;
      blend.green += w[k] * pre.green / 255.0f;
      blend.blue += w[k] * pre.blue / 255.0f;
    }
    *colour = blend;
    nearest = hit.fraction;
    found = true;
    return true;
  });
  return found;
}

int TSFX_PodLight::Update(int32_t) {
  if (updateRequest != 1 || !entity || !entity->clump) return 1;
  const gfx::Matrix m = *FrameGetWorldMatrix(entity->clump->GetFrame());
  // Above the pod by 2.5 along its top, turned half round its right axis to shine down on it.
  gfx::Matrix placed = m;
  placed.pos = m.pos + m.at * 2.5f;
  // Negating two of the three axes is a half turn, so the matrix is not mirrored.
  placed.up = -m.up;
  placed.at = -m.at;
  light->GetFrame()->Transform(placed, gfx::CombineOp::Replace);
  gfx::RgbaReal ground;
  // Looks 5 units down from the pod along its own axis; without a usable hit the light keeps its
  // last colour. The factor takes components above 1: 0.4 becomes 2.
  if (GroundColour(m.pos, m.pos - m.at * 5.0f, &ground))
    light->color = {5 * ground.red, 5 * ground.green, 5 * ground.blue, 1.0f};
  updateRequest = 0;
  return 1;
}
