#pragma once
#include <cstdint>

namespace gfx {

class Atomic;
class Frame;
class Material;
class Texture;

// Material effects: an environment map reflected on a material, or a bump map lit from a
// frame. A material keeps one effect at a time; its atomic draws it once material effects are
// enabled on the atomic.
enum class MatFXKind : int32_t { kNone = 0, kBumpMap = 1, kEnvMap = 2 };

struct MatFXData {
  MatFXKind kind = MatFXKind::kNone;
  Texture* texture = nullptr;  // one reference held
  Frame* frame = nullptr;      // the light's (bump) or the reflection's (environment) frame
  float coefficient = 0;
  bool frameBufferAlpha = false;
};

constexpr uint32_t kAtomicMatFX = 0x100;  // atomic flag: its materials' effects are drawn

bool MatFXDataPluginAttach();

void AtomicEnableMatFX(Atomic* atomic);
bool AtomicMatFXEnabled(const Atomic* atomic);
// The material's effect; null when the plugin is not attached.
const MatFXData* MaterialGetMatFX(const Material* material);
// Sets the kind alone (kNone switches the effect off, keeping nothing).
void MaterialSetMatFXKind(Material* material, MatFXKind kind);
void MaterialSetEnvMap(Material* material, Texture* texture, Frame* frame, bool frameBufferAlpha, float coefficient);
void MaterialSetBumpMap(Material* material, Texture* texture, Frame* frame, float coefficient);

}  // namespace gfx
