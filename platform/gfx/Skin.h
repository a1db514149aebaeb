#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "gfx/Matrix.h"
#include "gfx/Vector.h"

namespace gfx {

class AnimHierarchy;
class Atomic;
class Geometry;

// Stream chunk (and geometry and atomic plugin id) of a geometry's skin.
constexpr uint32_t kChunkSkin = 0x116;

// How the vertices of a geometry follow the bones of a skeleton: up to four bones per vertex,
// each with its weight, and for every bone the inverse of its world matrix in the pose the
// geometry was modelled in. Bone i is node i of the animation hierarchy the atomic is bound to.
struct Skin {
  int32_t boneCount = 0;
  int32_t maxWeightsPerVertex = 4;
  std::vector<uint8_t> usedBones;
  std::vector<std::array<uint8_t, 4>> boneIndices;  // one per vertex
  std::vector<std::array<float, 4>> boneWeights;    // one per vertex
  std::vector<Matrix> inverseBoneMatrices;          // one per bone
};

// Registers the skins of geometries (with their stream chunk) and the atomics' bindings to a
// hierarchy with the plugin registry.
bool SkinDataPluginAttach();

// The geometry's skin, or null.
const Skin* GeometryGetSkin(const Geometry* geometry);
// The geometry takes a copy of the skin; false when the plugin is not attached or the skin does
// not fit the geometry (one index and weight entry per vertex, one matrix per bone, indices
// below the bone count).
bool GeometrySetSkin(Geometry* geometry, const Skin& skin);

// Binds a skinned atomic to the hierarchy whose node frames pose its bones (null unbinds); the
// hierarchy must outlive the binding (both live in one clump). False without the plugin.
bool AtomicSetSkinHierarchy(Atomic* atomic, AnimHierarchy* hierarchy);
AnimHierarchy* AtomicGetSkinHierarchy(const Atomic* atomic);

// The atomic's vertices (and normals, when the geometry has them) deformed by its bones' current
// pose, in the atomic's own space. False, with nothing written, when the atomic has no skin, no
// bound hierarchy with frames for its bones, or no frame.
bool SkinAtomicVertices(const Atomic* atomic, std::vector<V3d>* positions, std::vector<V3d>* normals);

}  // namespace gfx
