#pragma once

#include <cstdint>

namespace gfx {

// Engine plugin ids of the kit's own toolkits, kept clear of the game's ids (0x100 and up).
enum KitPluginId : uint32_t {
  kWorldPluginId = 0x10,
  kSplinePluginId = 0x11,
  kMatFXPluginId = 0x12,
  kHAnimPluginId = 0x13,
  kSkinPluginId = 0x14,
  kRandomPluginId = 0x15,
  kCollisionPluginId = 0x16,
  kLODAtomicPluginId = 0x17,
  kParticlesAtomicPluginId = 0x18,
  kMorphPluginId = 0x19,
  kUserDataPluginId = 0x1A,
  kPVSPluginId = 0x1B,
};

// The kit's own plugins that the game attaches before opening the engine. Each registers with
// the plugin registry and so can be refused; false then. The animation hierarchy (node ids and
// hierarchies on frames) and morph (interpolators on geometries, positions on atomics) plugins
// carry data; the others' features live in the kit's core.
bool WorldPluginAttach();
bool SplinePluginAttach();
bool MatFXPluginAttach();
bool HAnimPluginAttach();
bool SkinPluginAttach();
bool RandomPluginAttach();
bool CollisionPluginAttach();
bool LODAtomicPluginAttach();
bool ParticlesAtomicPluginAttach();
bool MorphPluginAttach();
bool UserDataPluginAttach();
bool PVSPluginAttach();

}  // namespace gfx
