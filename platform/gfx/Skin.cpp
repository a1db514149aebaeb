/*
 * Gives geometries a skin and atomics a bone hierarchy through plugin slots, streams the skin as a
 * plugin chunk, and computes posed vertices on the processor. SkinDataPluginAttach must run first,
 * since without it the slot lookups find nothing. GeometrySetSkin and the stream reader both pass
 * a skin through Fits before storing it, and SkinAtomicVertices relies on that when it indexes
 * bones. The pose itself comes from the frames of the hierarchy bound to the atomic.
 */
#include "gfx/Skin.h"

#include <memory>

#include "gfx/AnimHierarchy.h"
#include "gfx/Atomic.h"
#include "gfx/ChunkIO.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/Log.h"
#include "gfx/Plugin.h"
#include "gfx/Stream.h"

namespace gfx {
namespace {

constexpr size_t kMatrixBytes = 64;  // 4 x 4 floats

struct GeometrySkin {
  // Owned by the slot; null while the geometry has no skin.
  std::unique_ptr<Skin> skin;
};
struct AtomicSkin {
  // Not owned: destroying the slot leaves the hierarchy alone, so whoever binds it must keep it
  // alive or bind null.
  AnimHierarchy* hierarchy = nullptr;
};

// Both plugins share one id; the class tells their slots apart.
PluginOffset gGeometrySkin{PluginClass::Geometry, kChunkSkin};
PluginOffset gAtomicSkin{PluginClass::Atomic, kChunkSkin};

Extensible* CopyGeometrySkin(Extensible* destination, const Extensible* source, int32_t offset, int32_t) {
  const auto* from = static_cast<const GeometrySkin*>(source->PluginData(offset));
  auto* to = static_cast<GeometrySkin*>(destination->PluginData(offset));
  // A deep copy, so that each geometry frees its own skin.
  to->skin = from->skin ? std::make_unique<Skin>(*from->skin) : nullptr;
  return destination;
}

// A cloned atomic belongs to another clump, whose own hierarchy it must be bound to.
Extensible* CopyAtomicSkin(Extensible* destination, const Extensible*, int32_t offset, int32_t) {
  static_cast<AtomicSkin*>(destination->PluginData(offset))->hierarchy = nullptr;
  return destination;
}

bool Fits(const Skin& skin, int32_t vertexCount) {
  const auto vertices = static_cast<size_t>(vertexCount);
  if (skin.boneCount < 0 || skin.boneIndices.size() != vertices || skin.boneWeights.size() != vertices ||
      skin.inverseBoneMatrices.size() != static_cast<size_t>(skin.boneCount))
    return false;
  // An index beside a zero weight may be out of range, because SkinAtomicVertices skips such
  // pairs. With 2 bones, index 7 passes at weight 0 and fails at weight 0.5.
  for (size_t v = 0; v < vertices; ++v)
    for (int k = 0; k < 4; ++k)
      if (skin.boneWeights[v][k] != 0 && skin.boneIndices[v][k] >= skin.boneCount) return false;
  return true;
}

// Rows of four floats, whose fourth column the kit's 4x3 matrix does not keep.
bool ReadMatrix(Stream& s, Matrix& m) {
  float fourth = 0;
  for (V3d* row : {&m.right, &m.up, &m.at, &m.pos})
    if (!s.ReadV3d(*row) || !s.ReadF32(fourth)) return false;
  UpdateMatrixFlags(m);
  return true;
}

bool WriteMatrix(Stream& s, const Matrix& m) {
  bool ok = true;
  // The dropped fourth column is put back as 0, 0, 0, 1, so each matrix fills its kMatrixBytes.
  for (const V3d* row : {&m.right, &m.up, &m.at, &m.pos})
    ok = ok && s.WriteV3d(*row) && s.WriteF32(row == &m.pos ? 1.0f : 0.0f);
  return ok;
}

// The bone count, the used-bone count, the most weights a vertex has and a pad byte; the used
// bones; four bone indices and four weights per vertex; one matrix per bone. Data that later
// versions add after the matrices (how the skin is split for the hardware) is skipped.
Stream* ReadGeometrySkin(Stream* s, int32_t length, Extensible* object, int32_t offset, int32_t) {
  auto* slot = static_cast<GeometrySkin*>(object->PluginData(offset));
  const int32_t vertexCount = static_cast<Geometry*>(object)->VertexCount();
  const size_t start = s->Position();
  uint8_t head[4];
  auto skin = std::make_unique<Skin>();
  bool ok = s->Read(head, sizeof head);
  if (ok) {
    skin->boneCount = head[0];
    skin->maxWeightsPerVertex = head[2];
    skin->usedBones.resize(head[1]);
    // A vertex takes 20 bytes: 4 one-byte indices and 4 floats. The count is tested before the
    // arrays are sized by it.
    ok = s->Read(skin->usedBones.data(), skin->usedBones.size()) && CountFits(*s, vertexCount, 20);
  }
  if (ok) {
    skin->boneIndices.resize(static_cast<size_t>(vertexCount));
    skin->boneWeights.resize(static_cast<size_t>(vertexCount));
    for (auto& indices : skin->boneIndices) ok = ok && s->Read(indices.data(), 4);
    for (auto& weights : skin->boneWeights)
      for (float& w : weights) ok = ok && s->ReadF32(w);
  }
  const size_t used = s->Position() - start;
  // Stays 0 when the chunk is already used up, since the unsigned subtraction would wrap.
  const size_t left = length >= 0 && static_cast<size_t>(length) > used ? static_cast<size_t>(length) - used : 0;
  const size_t bones = static_cast<size_t>(skin->boneCount);
  // Markers are recognised by room alone. For 2 bones without a used-bone list, 136 bytes or more
  // mean markers, while 128 to 135 mean bare matrices.
  const bool markers = ok && skin->usedBones.empty() && left >= bones * (kMatrixBytes + 4);
  ok = ok && left >= bones * kMatrixBytes;
  // After a failure there are no matrices to fill, so the loop below does nothing.
  skin->inverseBoneMatrices.resize(ok ? bones : 0);
  for (Matrix& m : skin->inverseBoneMatrices) {
    // Streams of early 3.x versions put a marker word (0xDEADDEAD) before each matrix of a skin
    // without a used-bone list; its value is not checked.
    uint32_t marker = 0;
    ok = ok && (!markers || s->ReadU32(marker)) && ReadMatrix(*s, m);
  }
  if (!ok || !Fits(*skin, vertexCount)) {
    Log("gfx::Skin: bad skin data");
    return nullptr;
  }
  const size_t read = s->Position() - start;
  // Leaves the stream at the end of the chunk's data, where the next chunk starts.
  if (static_cast<size_t>(length) > read && !s->Skip(static_cast<size_t>(length) - read)) return nullptr;
  // Stored only after every check, so a failed read leaves the slot as it was.
  slot->skin = std::move(skin);
  return s;
}

// Must match what WriteGeometrySkin writes byte for byte, as a broken announced size fails the
// whole write. Ten vertices, 2 bones and no used bones give 4 + 0 + 200 + 128 = 332.
int32_t GeometrySkinSize(const Extensible* object, int32_t offset, int32_t) {
  const Skin* skin = static_cast<const GeometrySkin*>(object->PluginData(offset))->skin.get();
  if (!skin) return 0;
  return static_cast<int32_t>(4 + skin->usedBones.size() + 20 * skin->boneIndices.size() +
                              kMatrixBytes * skin->inverseBoneMatrices.size());
}

Stream* WriteGeometrySkin(Stream* s, int32_t, const Extensible* object, int32_t offset, int32_t) {
  // No null check is needed: a geometry without a skin announces size 0, for which nothing is
  // written.
  const Skin& skin = *static_cast<const GeometrySkin*>(object->PluginData(offset))->skin;
  const uint8_t head[4] = {static_cast<uint8_t>(skin.boneCount), static_cast<uint8_t>(skin.usedBones.size()),
                           static_cast<uint8_t>(skin.maxWeightsPerVertex), 0};
  bool ok = s->Write(head, sizeof head) && s->Write(skin.usedBones.data(), skin.usedBones.size());
  for (const auto& indices : skin.boneIndices) ok = ok && s->Write(indices.data(), 4);
  for (const auto& weights : skin.boneWeights)
    for (float w : weights) ok = ok && s->WriteF32(w);
  // Written without markers; the 128 bytes of 2 bones stay under the 136 at which the reader
  // expects them.
  for (const Matrix& m : skin.inverseBoneMatrices) ok = ok && WriteMatrix(*s, m);
  return ok ? s : nullptr;
}

}  // namespace

bool SkinDataPluginAttach() {
  // The geometry slot comes before its stream callbacks, because RegisterStreamPlugin returns 0
  // for an id without a slot and the test would fail. Attaching twice without a registry reset is
  // refused, as the id is taken.
  return RegisterPlugin(PluginClass::Geometry, sizeof(GeometrySkin), kChunkSkin, ConstructSlot<GeometrySkin>,
                        DestructSlot<GeometrySkin>, CopyGeometrySkin) > 0 &&
         RegisterStreamPlugin(PluginClass::Geometry, kChunkSkin, ReadGeometrySkin, WriteGeometrySkin,
                              GeometrySkinSize) > 0 &&
         RegisterPlugin(PluginClass::Atomic, sizeof(AtomicSkin), kChunkSkin, ConstructSlot<AtomicSkin>,
                        DestructSlot<AtomicSkin>, CopyAtomicSkin) > 0;
}

// The skin still belongs to the geometry, and the pointer dies when another skin is set.
const Skin* GeometryGetSkin(const Geometry* geometry) {
  const GeometrySkin* slot = PluginSlot<GeometrySkin>(geometry, gGeometrySkin);
  return slot ? slot->skin.get() : nullptr;
}

bool GeometrySetSkin(Geometry* geometry, const Skin& skin) {
  GeometrySkin* slot = PluginSlot<GeometrySkin>(geometry, gGeometrySkin);
  // A null geometry yields a null slot, so the slot test must come before the vertex count is
  // asked for.
  if (!slot || !Fits(skin, geometry->VertexCount())) return false;
  slot->skin = std::make_unique<Skin>(skin);
  return true;
}

// Binding null unbinds the atomic, after which SkinAtomicVertices returns false.
bool AtomicSetSkinHierarchy(Atomic* atomic, AnimHierarchy* hierarchy) {
  AtomicSkin* slot = PluginSlot<AtomicSkin>(atomic, gAtomicSkin);
  if (!slot) return false;
  slot->hierarchy = hierarchy;
  return true;
}

AnimHierarchy* AtomicGetSkinHierarchy(const Atomic* atomic) {
  const AtomicSkin* slot = PluginSlot<AtomicSkin>(atomic, gAtomicSkin);
  return slot ? slot->hierarchy : nullptr;
}

// Every failure is found before the output vectors are touched, so on false the caller's contents
// remain. Normals may be null, and are left alone when the first morph target lacks one per
// vertex.
bool SkinAtomicVertices(const Atomic* atomic, std::vector<V3d>* positions, std::vector<V3d>* normals) {
  const Geometry* g = atomic ? atomic->GetGeometry() : nullptr;
  const Skin* skin = GeometryGetSkin(g);
  if (!skin) return false;  // most atomics drawn: their geometry answers alone
  AnimHierarchy* hierarchy = AtomicGetSkinHierarchy(atomic);
  Frame* frame = atomic ? atomic->GetFrame() : nullptr;
  // Node b drives bone b, so the hierarchy may have more nodes than the skin has bones, but not
  // fewer.
  if (!hierarchy || !frame || g->morphTargets.empty() ||
      hierarchy->nodes.size() < static_cast<size_t>(skin->boneCount))
    return false;
  // Each bone carries a vertex from the modelled pose to its posed place in the world; the
  // atomic's own placement is then taken back out, since the drawing applies it.
  Matrix toAtomic;
  if (!Invert(toAtomic, frame->GetLTM())) return false;
  std::vector<Matrix> bones(static_cast<size_t>(skin->boneCount));
  for (size_t b = 0; b < bones.size(); ++b) {
    Frame* node = hierarchy->nodes[b].frame;
    if (!node) return false;
    // Take a bone modelled at x = 5 and now at 7, with the atomic at 2 and no rotation. A vertex
    // at 6 goes to 1 relative to the bone, to 8 in the world and to 6 in the atomic's space.
    bones[b] = Multiply(Multiply(skin->inverseBoneMatrices[b], node->GetLTM()), toAtomic);
  }
  const MorphTarget& rest = g->morphTargets.front();
  const bool withNormals = normals && rest.normals.size() == rest.vertices.size();
  positions->assign(rest.vertices.size(), V3d{});
  if (withNormals) normals->assign(rest.vertices.size(), V3d{});
  for (size_t v = 0; v < rest.vertices.size(); ++v) {
    for (int k = 0; k < 4; ++k) {
      // Weights are used as stored, not divided by their sum: 0.75 of a place at x = 4 and 0.25 of
      // one at 8 give 5, but weights adding up to less than 1 pull the vertex towards the origin.
      const float w = skin->boneWeights[v][k];
      if (w == 0) continue;
      const Matrix& m = bones[skin->boneIndices[v][k]];
      (*positions)[v] = (*positions)[v] + TransformPoint(rest.vertices[v], m) * w;
      if (withNormals) (*normals)[v] = (*normals)[v] + TransformVector(rest.normals[v], m) * w;
    }
    // A blend of unit vectors pointing different ways is shorter than 1, so the length is
    // restored.
    if (withNormals) (*normals)[v] = Normalize((*normals)[v]);
  }
  return true;
}

}  // namespace gfx
