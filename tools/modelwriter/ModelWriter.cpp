/*
 * Turns plain mesh descriptions into kit objects and writes clumps out. BuildGeometry and
 * BuildMaterial make the parts, AddAtomic ties a geometry to a frame inside a clump, and
 * ClumpBytes or WriteClumpFile serialises the result. Names reach the output through the name
 * plugins, so these have to be attached before the models are built.
 */
#include "modelwriter/ModelWriter.h"

#include "render/RpNamePlugins.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/ClumpStream.h"
#include "gfx/Frame.h"
#include "gfx/Texture.h"
#include "modelwriter/StreamBytes.h"

namespace modelwriter {

gfx::Geometry* BuildGeometry(const MeshSpec& mesh, const std::vector<gfx::Material*>& materials) {
  // The number of texture coordinate sets goes in from bit 16 up, so two sets add 0x20000.
  uint32_t flags = gfx::kGeometryPositions | static_cast<uint32_t>(mesh.texCoords.size()) << 16;
  if (!mesh.normals.empty()) flags |= gfx::kGeometryNormals;
  if (!mesh.prelit.empty()) flags |= gfx::kGeometryPrelit;
  if (!mesh.texCoords.empty()) flags |= gfx::kGeometryTextured;
  gfx::Geometry* g = gfx::Geometry::Create(static_cast<int32_t>(mesh.vertices.size()),
                                           static_cast<int32_t>(mesh.triangles.size()), flags);
  if (!g) return nullptr;
  g->Lock(gfx::kLockAll);
  g->morphTargets[0].vertices = mesh.vertices;
  g->morphTargets[0].normals = mesh.normals;
  g->prelit = mesh.prelit;
  g->texCoords = mesh.texCoords;
  g->triangles = mesh.triangles;
  g->Unlock();
  // Triangles refer to materials by number, so the order of this list must match the numbers used
  // in the mesh.
  for (gfx::Material* m : materials) g->AddMaterial(m);
  return g;
}

gfx::Material* BuildMaterial(const char* name, gfx::Rgba color, const char* textureName, const char* maskName) {
  gfx::Material* m = gfx::Material::Create();
  if (!m) return nullptr;
  m->color = color;
  if (name) RpMaterialSetName(m, name);
  if (textureName) {
    gfx::Texture* t = gfx::Texture::Create(nullptr);
    t->SetName(textureName);
    t->SetMaskName(maskName);
    m->SetTexture(t);
    // Gives up this function's own hold on the texture, which is why it comes after the material
    // has been given it.
    gfx::Texture::Destroy(t);
  }
  return m;
}

MeshSpec BoxMesh(gfx::V3d lo, gfx::V3d hi) {
  MeshSpec mesh;
  // Bits 0, 1 and 2 of the corner number choose the high x, y and z. Corner 5 is (hi.x, lo.y,
  // hi.z).
  for (int i = 0; i < 8; ++i)
    mesh.vertices.push_back({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
  // Two triangles per face, wound counter-clockwise seen from outside.
  static constexpr uint16_t kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                            {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : kFaces) {
    // Each quad is cut along its first and third corners: {0, 2, 3, 1} gives 0, 2, 3 and 0, 3, 1,
    // which keeps the winding.
    mesh.triangles.push_back({{f[0], f[1], f[2]}, 0});
    mesh.triangles.push_back({{f[0], f[2], f[3]}, 0});
  }
  return mesh;
}

gfx::Atomic* AddAtomic(gfx::Clump& clump, gfx::Frame* frame, gfx::Geometry* geometry, const char* name) {
  gfx::Atomic* a = gfx::Atomic::Create();
  if (!a) return nullptr;
  a->SetFrame(frame);
  a->SetGeometry(geometry);
  if (name) RpAtomicSetName(a, name);
  clump.AddAtomic(a);
  return a;
}

// An empty string means that the write failed.
std::string ClumpBytes(const gfx::Clump& clump) { return StreamBytes(gfx::WriteClump, clump); }

bool WriteClumpFile(const char* path, const gfx::Clump& clump) { return StreamFile(gfx::WriteClump, path, clump); }

}  // namespace modelwriter
