/*
 * Turns geometries, materials and textures into nested chunks and back. Each reader enters its
 * chunk, takes the Struct chunk first and closes it with PopLimit before the child chunks;
 * ReadGeometry calls ReadMaterialList, which calls ReadMaterial, which calls ReadTextureChunk. The
 * writers nest the same way through a shared ChunkBuilder, so field order has to change on both
 * sides together. Materials and geometries being read sit in a KitPtr or a releasing guard until
 * the last check has passed, and only then go to the caller.
 */
#include "gfx/GeometryStream.h"

#include <algorithm>

#include "gfx/ChunkIO.h"
#include "gfx/Geometry.h"
#include "gfx/KitPtr.h"
#include "gfx/Log.h"
#include "gfx/Material.h"
#include "gfx/Texture.h"

namespace gfx {
namespace {

bool ReadRGBA(Stream& s, Rgba& c) { return s.ReadU8(c.red) && s.ReadU8(c.green) && s.ReadU8(c.blue) && s.ReadU8(c.alpha); }
void WriteRGBA(Stream& s, Rgba c) {
  s.WriteU8(c.red);
  s.WriteU8(c.green);
  s.WriteU8(c.blue);
  s.WriteU8(c.alpha);
}

bool ReadSurface(Stream& s, SurfaceProperties& p) {
  return s.ReadF32(p.ambient) && s.ReadF32(p.specular) && s.ReadF32(p.diffuse);
}
void WriteSurface(Stream& s, const SurfaceProperties& p) {
  s.WriteF32(p.ambient);
  s.WriteF32(p.specular);
  s.WriteF32(p.diffuse);
}

// Reads an Extension chunk into the object's plugins.

struct MaterialListReleaser {
  // Gives back one reference per entry and empties the caller's vector on each early return of
  // ReadMaterialList; setting keep turns that off once the list is complete.
  std::vector<Material*>& list;
  bool keep = false;
  ~MaterialListReleaser() {
    if (keep) return;
    for (Material* m : list) Material::Destroy(m);
    list.clear();
  }
};

// The arrays of a geometry's structure after its counts: pre-lit colours, texture coordinates,
// triangles and morph targets; the structure's limit is left.
bool ReadGeometryArrays(Stream& s, const ChunkHeader& st, Geometry& g, int32_t morphs) {
  SurfaceProperties surface;
  // Older streams put the lighting coefficients here.
  if (st.version < 0x34000 && !ReadSurface(s, surface)) return false;
  g.surface = surface;
  for (Rgba& c : g.prelit)
    if (!ReadRGBA(s, c)) return false;
  for (auto& set : g.texCoords)
    for (V2d& uv : set)
      if (!s.ReadF32(uv.x) || !s.ReadF32(uv.y)) return false;
  for (Triangle& t : g.triangles) {
    // The stream holds corner 1 first, then corner 0, the material and corner 2; WriteGeometry
    // uses the same order.
    if (!s.ReadU16(t.vertex[1]) || !s.ReadU16(t.vertex[0]) || !s.ReadU16(t.material) || !s.ReadU16(t.vertex[2]))
      return false;
    // ForAllAtomicLineIntersections indexes the vertex array with these values unchecked, so a bad
    // corner has to stop the load here.
    for (uint16_t v : t.vertex) {
      if (v >= g.VertexCount()) {
        Log("gfx::ReadGeometry: triangle vertex %u beyond %d vertices", v, g.VertexCount());
        return false;
      }
    }
  }
  // A morph target takes at least 24 bytes: 16 for the sphere and 8 for the two flags.
  if (!CountFits(s, morphs, 24)) return false;
  // One less than the count is added, which relies on Geometry::Create having made the first
  // target.
  g.AddMorphTargets(morphs - 1);
  for (MorphTarget& m : g.morphTargets) {
    uint32_t hasVertices = 0, hasNormals = 0;
    if (!s.ReadV3d(m.boundingSphere.center) || !s.ReadF32(m.boundingSphere.radius) || !s.ReadU32(hasVertices) ||
        !s.ReadU32(hasNormals))
      return false;
    m.vertices.assign(hasVertices ? static_cast<size_t>(g.VertexCount()) : 0, V3d{});
    m.normals.assign(hasNormals ? static_cast<size_t>(g.VertexCount()) : 0, V3d{});
    for (V3d& v : m.vertices)
      if (!s.ReadV3d(v)) return false;
    for (V3d& n : m.normals)
      if (!s.ReadV3d(n)) return false;
  }
  return s.PopLimit();
}

}  // namespace

bool ReadTextureChunk(Stream& s, Texture*& texture) {
  texture = nullptr;
  LimitGuard guard(s);
  ChunkHeader h, st;
  uint32_t filtering = 0;
  std::string name, mask;
  if (!EnterChunk(s, kChunkTexture, h) || !EnterChunk(s, kChunkStruct, st) || !s.ReadU32(filtering) ||
      !s.PopLimit() || !ReadStringChunk(s, name) || !ReadStringChunk(s, mask)) {
    Log("gfx::ReadTextureChunk: bad texture chunk");
    return false;
  }
  texture = ReadTexture(name.c_str(), mask.c_str());
  if (texture) {
    // The low byte is the filter and the next two groups of four bits are the addressing modes.
    // Each is clamped before the cast, so 0xF2FF gives filter 6, U 2 and V 4.
    texture->filter = static_cast<TextureFilter>(std::min<uint32_t>(filtering & 0xFF, 6));
    texture->addressU = static_cast<TextureAddress>(std::min<uint32_t>((filtering >> 8) & 0xF, 4));
    texture->addressV = static_cast<TextureAddress>(std::min<uint32_t>((filtering >> 12) & 0xF, 4));
  } else {
    Log("gfx::ReadTextureChunk: texture %s not found", name.c_str());
  }
  // The texture's own extension data is not kept; skip whatever follows the names.
  if (!s.PopLimit()) {
    Texture::Destroy(texture);
    texture = nullptr;
    return false;
  }
  return true;
}

Material* ReadMaterial(Stream& s) {
  LimitGuard guard(s);
  ChunkHeader h, st;
  KitPtr<Material> m(Material::Create());
  // flags and unused are read only to step over their fields; WriteMaterial puts zeros there.
  int32_t flags = 0, unused = 0, textured = 0;
  if (!m || !EnterChunk(s, kChunkMaterial, h) || !EnterChunk(s, kChunkStruct, st) || !s.ReadI32(flags) ||
      !ReadRGBA(s, m->color) || !s.ReadI32(unused) || !s.ReadI32(textured)) {
    Log("gfx::ReadMaterial: bad material chunk");
    return nullptr;
  }
  // Newer streams add the lighting coefficients to the structure.
  if (s.Remaining() >= 12 && !ReadSurface(s, m->surface)) return nullptr;
  if (!s.PopLimit()) return nullptr;
  if (textured) {
    Texture* t = nullptr;
    if (!ReadTextureChunk(s, t)) return nullptr;
    // t is null when the texture was not found; the material then loads untextured instead of
    // failing.
    m->SetTexture(t);
    Texture::Destroy(t);  // the material holds its own reference
  }
  if (!ReadExtensionChunk(s, *m) || !s.PopLimit()) {
    Log("gfx::ReadMaterial: bad material extension");
    return nullptr;
  }
  return m.release();
}

bool ReadMaterialList(Stream& s, std::vector<Material*>& materials) {
  LimitGuard guard(s);
  // Earlier entries are dropped without a release, so the vector passed in must not own
  // references.
  materials.clear();
  MaterialListReleaser release{materials};
  ChunkHeader h, st;
  int32_t count = 0;
  if (!EnterChunk(s, kChunkMaterialList, h) || !EnterChunk(s, kChunkStruct, st) || !s.ReadI32(count) ||
      !CountFits(s, count, 4)) {
    Log("gfx::ReadMaterialList: bad material list");
    return false;
  }
  std::vector<int32_t> indices(static_cast<size_t>(count));
  for (int32_t& i : indices)
    if (!s.ReadI32(i)) return false;
  if (!s.PopLimit()) return false;
  for (size_t i = 0; i < indices.size(); ++i) {
    const int32_t ref = indices[i];
    // A negative entry stands for the next Material chunk in the stream; any other must name an
    // earlier entry, which is then shared. Entries -1, -1, 0 read two materials and make the third
    // a second use of the first.
    if (ref < 0) {
      Material* m = ReadMaterial(s);
      if (!m) return false;
      materials.push_back(m);
    } else if (static_cast<size_t>(ref) < i) {
      materials[static_cast<size_t>(ref)]->AddRef();
      materials.push_back(materials[static_cast<size_t>(ref)]);
    } else {
      Log("gfx::ReadMaterialList: entry %zu refers to material %d", i, ref);
      return false;
    }
  }
  if (!s.PopLimit()) return false;
  release.keep = true;
  return true;
}

Geometry* ReadGeometry(Stream& s) {
  LimitGuard guard(s);
  ChunkHeader h, st;
  uint32_t flags = 0;
  int32_t triangles = 0, vertices = 0, morphs = 0;
  if (!EnterChunk(s, kChunkGeometry, h) || !EnterChunk(s, kChunkStruct, st) || !s.ReadU32(flags) ||
      !s.ReadI32(triangles) || !s.ReadI32(vertices) || !s.ReadI32(morphs)) {
    Log("gfx::ReadGeometry: bad geometry chunk");
    return nullptr;
  }
  if (flags & kGeometryNative) {
    Log("gfx::ReadGeometry: geometry in a platform's native form cannot be read");
    return nullptr;
  }
  // The counts are checked before Geometry::Create gets them. Corners are 16-bit, so 65536
  // vertices, the last at index 65535, is the most a triangle can address; a triangle takes 8
  // bytes, four 16-bit values.
  if (morphs < 1 || vertices < 0 || vertices > 65536 || !CountFits(s, triangles, 8) || !CountFits(s, vertices, 4)) {
    Log("gfx::ReadGeometry: bad counts (%d triangles, %d vertices, %d morph targets)", triangles, vertices, morphs);
    return nullptr;
  }
  // ReadGeometryArrays fills the colour, coordinate and triangle arrays at the size it finds them,
  // so Create must have sized them from the counts and flags.
  KitPtr<Geometry> g(Geometry::Create(vertices, triangles, flags));
  if (!g || !ReadGeometryArrays(s, st, *g, morphs)) {
    Log("gfx::ReadGeometry: bad geometry data");
    return nullptr;
  }
  std::vector<Material*> materials;
  if (!ReadMaterialList(s, materials)) return nullptr;
  // The geometry takes a reference of its own, so the list's one is released at once, duplicates
  // included. Only the list's size is used after this loop.
  for (Material* m : materials) {
    g->AddMaterial(m);
    Material::Destroy(m);
  }
  // The material list follows the triangles in the stream, so their material numbers can only be
  // checked now.
  for (const Triangle& t : g->triangles) {
    if (t.material >= materials.size()) {
      Log("gfx::ReadGeometry: triangle material %u beyond %zu materials", t.material, materials.size());
      return nullptr;
    }
  }
  if (!ReadExtensionChunk(s, *g) || !s.PopLimit()) {
    Log("gfx::ReadGeometry: bad geometry extension");
    return nullptr;
  }
  return g.release();
}

// A false return leaves the chunk begun but not ended in the output, so the caller must abandon
// what was written. The other writers do the same once they have begun a chunk.
bool WriteTexture(ChunkBuilder& out, const Texture& t) {
  Stream& s = out.Out();
  const size_t chunk = out.Begin(kChunkTexture);
  const size_t st = out.Begin(kChunkStruct);
  // Packs the fields as ReadTextureChunk unpacks them: filter 2, U 1 and V 3 give 0x3102.
  s.WriteU32(static_cast<uint32_t>(t.filter) | static_cast<uint32_t>(t.addressU) << 8 |
             static_cast<uint32_t>(t.addressV) << 12);
  out.End(st);
  WriteStringChunk(s, t.Name());
  WriteStringChunk(s, t.MaskName());
  if (!WriteExtensionChunk(out, t)) return false;
  out.End(chunk);
  return true;
}

bool WriteMaterial(ChunkBuilder& out, const Material& m) {
  Stream& s = out.Out();
  const size_t chunk = out.Begin(kChunkMaterial);
  const size_t st = out.Begin(kChunkStruct);
  s.WriteI32(0);
  WriteRGBA(s, m.color);
  s.WriteI32(0);
  // Must agree with the texture chunk written below, since ReadMaterial looks for one only when
  // this is nonzero.
  s.WriteI32(m.GetTexture() ? 1 : 0);
  WriteSurface(s, m.surface);
  out.End(st);
  if (m.GetTexture() && !WriteTexture(out, *m.GetTexture())) return false;
  if (!WriteExtensionChunk(out, m)) return false;
  out.End(chunk);
  return true;
}

bool WriteMaterialList(ChunkBuilder& out, const std::vector<Material*>& materials) {
  Stream& s = out.Out();
  const size_t chunk = out.Begin(kChunkMaterialList);
  const size_t st = out.Begin(kChunkStruct);
  s.WriteI32(static_cast<int32_t>(materials.size()));
  // A material used twice is written once; later uses refer to the first.
  std::vector<int32_t> refs;
  for (size_t i = 0; i < materials.size(); ++i) {
    // The search covers only the entries before i, so reaching its end means a first use.
    // Materials A, B, A give -1, -1, 0.
    const auto first = std::find(materials.begin(), materials.begin() + static_cast<std::ptrdiff_t>(i), materials[i]);
    refs.push_back(first == materials.begin() + static_cast<std::ptrdiff_t>(i)
                       ? -1
                       : static_cast<int32_t>(first - materials.begin()));
    s.WriteI32(refs.back());
  }
  out.End(st);
  // The materials come after the closed structure and in list order, because ReadMaterialList
  // matches them to the -1 entries one by one.
  for (size_t i = 0; i < materials.size(); ++i)
    if (refs[i] < 0 && !WriteMaterial(out, *materials[i])) return false;
  out.End(chunk);
  return true;
}

bool WriteGeometry(ChunkBuilder& out, const Geometry& g) {
  // Arrays that disagree with the vertex count would make a stream nobody can read back.
  const auto n = static_cast<size_t>(g.VertexCount());
  bool consistent = g.prelit.empty() || g.prelit.size() == n;
  for (const auto& set : g.texCoords) consistent = consistent && set.size() == n;
  for (const MorphTarget& m : g.morphTargets)
    consistent = consistent && (m.vertices.empty() || m.vertices.size() == n) && (m.normals.empty() || m.normals.size() == n);
  for (const Triangle& t : g.triangles)
    consistent = consistent && t.vertex[0] < n && t.vertex[1] < n && t.vertex[2] < n && t.material < g.Materials().size();
  // Refuses the prelit flag without colours and colours without the flag; with no vertices the
  // flag is refused too, as the array is empty. ReadGeometry in turn rejects a stream with no
  // morph target.
  if (!consistent || g.morphTargets.empty() || ((g.Flags() & kGeometryPrelit) != 0) == g.prelit.empty()) {
    Log("gfx::WriteGeometry: inconsistent geometry");
    return false;
  }
  Stream& s = out.Out();
  const size_t chunk = out.Begin(kChunkGeometry);
  const size_t st = out.Begin(kChunkStruct);
  // The geometry's surface is not written, and ReadGeometryArrays expects it in versions below
  // 0x34000, so the structure must carry 0x34000 or later.
  s.WriteU32(g.Flags());
  s.WriteI32(static_cast<int32_t>(g.triangles.size()));
  s.WriteI32(g.VertexCount());
  s.WriteI32(static_cast<int32_t>(g.morphTargets.size()));
  for (Rgba c : g.prelit) WriteRGBA(s, c);
  for (const auto& set : g.texCoords)
    for (V2d uv : set) {
      s.WriteF32(uv.x);
      s.WriteF32(uv.y);
    }
  for (const Triangle& t : g.triangles) {
    s.WriteU16(t.vertex[1]);
    s.WriteU16(t.vertex[0]);
    s.WriteU16(t.material);
    s.WriteU16(t.vertex[2]);
  }
  for (const MorphTarget& m : g.morphTargets) {
    s.WriteV3d(m.boundingSphere.center);
    s.WriteF32(m.boundingSphere.radius);
    s.WriteU32(m.vertices.empty() ? 0 : 1);
    s.WriteU32(m.normals.empty() ? 0 : 1);
    for (V3d v : m.vertices) s.WriteV3d(v);
    for (V3d n : m.normals) s.WriteV3d(n);
  }
  out.End(st);
  if (!WriteMaterialList(out, g.Materials()) || !WriteExtensionChunk(out, g)) return false;
  out.End(chunk);
  return true;
}

}  // namespace gfx
