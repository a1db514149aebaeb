#include "gfx/AtomicDraw.h"

#include <vector>

#include "gfx/Atomic.h"
#include "gfx/Geometry.h"
#include "gfx/Light.h"
#include "gfx/Projection.h"
#include "gfx/Render.h"
#include "gfx/Texture.h"
#include "gfx/World.h"

namespace gfx {
namespace {

// The geometry's vertices in the back end's form, rebuilt when the geometry changes.
class GeometryBatches : public GeometryDeviceData {
 public:
  uint32_t revision = 0;
  std::vector<Vertex> vertices;
  std::vector<std::vector<uint32_t>> indicesByMaterial;
};

GeometryBatches* Batches(Geometry& g) {
  auto* batches = dynamic_cast<GeometryBatches*>(g.device.get());
  if (batches && batches->revision == g.Revision()) return batches;
  auto fresh = std::make_unique<GeometryBatches>();
  fresh->revision = g.Revision();
  const MorphTarget* target = g.morphTargets.empty() ? nullptr : &g.morphTargets.front();
  const int32_t count = target ? static_cast<int32_t>(target->vertices.size()) : 0;
  fresh->vertices.resize(count);
  for (int32_t i = 0; i < count; ++i) {
    Vertex& v = fresh->vertices[i];
    v.x = target->vertices[i].x;
    v.y = target->vertices[i].y;
    v.z = target->vertices[i].z;
    if (i < static_cast<int32_t>(target->normals.size())) {
      v.nx = target->normals[i].x;
      v.ny = target->normals[i].y;
      v.nz = target->normals[i].z;
    }
    if (i < static_cast<int32_t>(g.prelit.size())) v.color = g.prelit[i];
    if (!g.texCoords.empty() && i < static_cast<int32_t>(g.texCoords[0].size())) {
      v.u = g.texCoords[0][i].x;
      v.v = g.texCoords[0][i].y;
    }
  }
  fresh->indicesByMaterial.resize(g.Materials().size());
  for (const Triangle& t : g.triangles) {
    if (t.material >= fresh->indicesByMaterial.size()) continue;
    if (t.vertex[0] >= count || t.vertex[1] >= count || t.vertex[2] >= count) continue;
    for (uint16_t index : t.vertex) fresh->indicesByMaterial[t.material].push_back(index);
  }
  batches = fresh.get();
  g.device = std::move(fresh);
  return batches;
}

std::vector<LightInfo> WorldLights(const World* world) {
  std::vector<LightInfo> lights;
  if (!world) return lights;
  world->ForAllLights([&](Light* light) {
    if (!(light->flags & kLightLightAtomics)) return true;
    LightInfo info;
    info.color[0] = light->color.red;
    info.color[1] = light->color.green;
    info.color[2] = light->color.blue;
    info.radius = light->radius;
    switch (light->GetType()) {
      case Light::Type::Ambient: info.type = LightType::kAmbient; break;
      case Light::Type::Directional: info.type = LightType::kDirectional; break;
      default: info.type = LightType::kPoint; break;  // spot lights light as points
    }
    if (Frame* frame = light->GetFrame()) {
      const Matrix& m = frame->GetLTM();
      const V3d at = Normalize(m.at);
      info.direction[0] = at.x;
      info.direction[1] = at.y;
      info.direction[2] = at.z;
      info.position[0] = m.pos.x;
      info.position[1] = m.pos.y;
      info.position[2] = m.pos.z;
    }
    lights.push_back(info);
    return true;
  });
  return lights;
}

}  // namespace

void DrawAtomic(Atomic* atomic) {
  Geometry* g = atomic ? atomic->GetGeometry() : nullptr;
  if (!g || !CurrentCamera()) return;
  GeometryBatches* batches = Batches(*g);
  if (batches->vertices.empty()) return;
  const std::vector<LightInfo> lights =
      (g->Flags() & kGeometryLight) ? WorldLights(atomic->GetWorld()) : std::vector<LightInfo>{};
  DrawBatch batch;
  if (Frame* frame = atomic->GetFrame()) batch.world = ToMat4(frame->GetLTM());
  batch.vertices = batches->vertices.data();
  batch.vertexCount = static_cast<int>(batches->vertices.size());
  batch.prelit = (g->Flags() & kGeometryPrelit) != 0;
  batch.lit = !lights.empty();
  batch.lights = lights.data();
  batch.lightCount = static_cast<int>(lights.size());
  for (size_t m = 0; m < batches->indicesByMaterial.size(); ++m) {
    const std::vector<uint32_t>& indices = batches->indicesByMaterial[m];
    if (indices.empty()) continue;
    const Material* material = g->Materials()[m];
    const Texture* texture = material->GetTexture();
    batch.texture = texture ? texture->GetRaster() : nullptr;  // a missing texture draws untextured
    batch.materialColor = (g->Flags() & kGeometryModulateMaterialColor) ? material->color : Rgba{255, 255, 255, 255};
    batch.ambient = material->surface.ambient;
    batch.diffuse = material->surface.diffuse;
    batch.indices = indices.data();
    batch.indexCount = static_cast<int>(indices.size());
    Draw(batch);
  }
}

}  // namespace gfx
