#include "sfx/TSFXKey.h"

#include <algorithm>

#include "render/RpNamePlugins.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Geometry.h"

namespace {

constexpr const char* kAllAtomics = "all_atomics";

bool HasName(const gfx::Atomic* atomic, const std::string& name) {
  const char* own = RpAtomicGetName(atomic);
  return own && name == own;
}

uint8_t Blend(uint8_t from, uint8_t to, float t) {
  return static_cast<uint8_t>((1.0f - t) * static_cast<float>(from) + t * static_cast<float>(to));
}

// Colour keys move each of red, green and blue toward the target's; alone they keep their own.
void StepColor(TSFXKey& key, const TSFXKey* target, float t) {
  const gfx::Rgba to = target ? target->keyColor : key.keyColor;
  key.currentColor.red = Blend(key.keyColor.red, to.red, t);
  key.currentColor.green = Blend(key.keyColor.green, to.green, t);
  key.currentColor.blue = Blend(key.keyColor.blue, to.blue, t);
}

void SetColor(gfx::Material* material, gfx::Rgba color) {
  material->color.red = color.red;
  material->color.green = color.green;
  material->color.blue = color.blue;
}

}  // namespace

TSFXKey::TSFXKey(const char* atomicName) : atomicName(atomicName ? atomicName : "") {}

void TSFXKey::Attach(gfx::Clump* target) {
  clump = target;
  namedAtomic = nullptr;
  if (!clump) return;
  for (gfx::Atomic* atomic : clump->Atomics())
    if (HasName(atomic, atomicName)) namedAtomic = atomic;
}

template <class F>
void TSFXKey::ForTargets(F&& f) const {
  if (namedAtomic) {
    f(namedAtomic);
  } else if (clump) {
    for (gfx::Atomic* atomic : clump->Atomics()) f(atomic);
  }
}

void TSFXKeyAmbiante::Step(uint32_t f, const TSFXKey* target) { StepColor(*this, target, Progress(f)); }

// The ambient key alone acts only on the atomics of its name, or on all of them by the
// reserved name; an unknown name changes nothing.
void TSFXKeyAmbiante::Apply() {
  if (!clump) return;
  const bool all = atomicName == kAllAtomics;
  for (gfx::Atomic* atomic : clump->Atomics()) {
    gfx::Geometry* geometry = atomic->GetGeometry();
    if (!geometry || !(all || HasName(atomic, atomicName))) continue;
    for (gfx::Material* material : geometry->Materials()) {
      material->surface = {1.0f, 1.0f, 1.0f};
      SetColor(material, currentColor);
    }
  }
}

void TSFXKeyDiffuse::Step(uint32_t f, const TSFXKey* target) { StepColor(*this, target, Progress(f)); }

void TSFXKeyDiffuse::Apply() {
  ForTargets([this](gfx::Atomic* atomic) {
    gfx::Geometry* geometry = atomic->GetGeometry();
    if (!geometry) return;
    geometry->Lock(gfx::kLockPrelight);
    for (gfx::Material* material : geometry->Materials()) SetColor(material, currentColor);
    geometry->Unlock();
  });
}

void TSFXKeyTransparence::Step(uint32_t f, const TSFXKey* target) {
  const float t = Progress(f);
  const float value = target ? (1.0f - t) * keyAlpha + t * target->keyAlpha : keyAlpha;
  // A script may give any number: the alpha stays within its byte, and what is not a number is clear.
  const float within = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
  currentColor.alpha = static_cast<uint8_t>(within * 255.0f);
}

void TSFXKeyTransparence::Apply() {
  ForTargets([this](gfx::Atomic* atomic) {
    gfx::Geometry* geometry = atomic->GetGeometry();
    if (!geometry) return;
    // The alpha shows only while the geometry is drawn in its material colours.
    geometry->AddFlags(gfx::kGeometryModulateMaterialColor);
    for (gfx::Material* material : geometry->Materials()) material->color.alpha = currentColor.alpha;
  });
}

void TSFXKeyUVTranslation::Step(uint32_t, const TSFXKey*) { offset = offset + scrollSpeed; }

// The frames stepped since the last apply go into the coordinates as one move.
void TSFXKeyUVTranslation::Apply() {
  ForTargets([this](gfx::Atomic* atomic) {
    gfx::Geometry* geometry = atomic->GetGeometry();
    if (!geometry || geometry->texCoords.empty()) return;
    geometry->Lock(gfx::kLockTexCoords);
    for (gfx::V2d& uv : geometry->texCoords[0]) {
      uv.x += offset.x;
      uv.y += offset.y;
    }
    geometry->Unlock();
  });
  offset = {};
}
