/*
 * Turns atomics and world sectors into draw batches, one for each material that has triangles. The
 * source arrays are converted once into a DrawData kept on the geometry or sector, and DrawBatches
 * then adds lights, textures and effects and hands each batch to the back end. DrawAtomic
 * refreshes the kept data when the geometry's revision moves on, and swaps in freshly mixed
 * vertices for morphing or skinned atomics. Static buffers are shared by all draws, so drawing
 * must stay on one thread and must not re-enter itself.
 */
#include "gfx/AtomicDraw.h"

#include <vector>

#include "gfx/Atomic.h"
#include "gfx/Geometry.h"
#include "gfx/Light.h"
#include "gfx/MatFX.h"
#include "gfx/Morph.h"
#include "gfx/Skin.h"
#include "gfx/Projection.h"
#include "gfx/Render.h"
#include "gfx/Texture.h"
#include "gfx/World.h"

namespace gfx {
namespace {

// Vertices in the back end's form with triangle indices by material, rebuilt when the source
// changes (geometries) or kept for the sector's life (the static world).
class DrawData : public GeometryDeviceData {
 public:
  // The geometry's two revision counts at the time of the last fill; DrawAtomic compares them with
  // the current ones to choose between reuse, a refill of the vertices and a full build.
  uint32_t revision = 0;
  uint32_t polygonRevision = 0;
  std::vector<Vertex> vertices;
  // The outer index is the material's place in the material list; each inner list holds three
  // vertex indices per triangle.
  std::vector<std::vector<uint32_t>> indicesByMaterial;
};

// Holds references only, so the source vectors must outlive it; here it lasts no longer than one
// draw. Positions set the vertex count, and the other vertex arrays may be shorter or empty.
struct VertexArrays {
  const std::vector<V3d>& positions;
  const std::vector<V3d>& normals;
  const std::vector<Rgba>& prelit;
  const std::vector<std::vector<V2d>>& texCoords;
  const std::vector<Triangle>& triangles;
  size_t materialCount;
};

// The vertices in the back end's form, into storage that may be reused.
void FillVertices(const VertexArrays& a, std::vector<Vertex>& vertices) {
  const size_t count = a.positions.size();
  // Resets every vertex while keeping the storage, so a vertex without a normal, colour or texture
  // coordinate gets the defaults and not what a previous fill left there.
  vertices.assign(count, Vertex{});
  for (size_t i = 0; i < count; ++i) {
    Vertex& v = vertices[i];
    v.x = a.positions[i].x;
    v.y = a.positions[i].y;
    v.z = a.positions[i].z;
    if (i < a.normals.size()) {
      v.nx = a.normals[i].x;
      v.ny = a.normals[i].y;
      v.nz = a.normals[i].z;
    }
    if (i < a.prelit.size()) v.color = a.prelit[i];
    if (!a.texCoords.empty() && i < a.texCoords[0].size()) {
      v.u = a.texCoords[0][i].x;
      v.v = a.texCoords[0][i].y;
    }
  }
}

// Sorts the triangles into one index list per material. A triangle naming a material or vertex out
// of range is left out whole, so the lists can index the vertices and materials without further
// checks.
std::unique_ptr<DrawData> Build(const VertexArrays& a, uint32_t revision, uint32_t polygonRevision = 0) {
  auto data = std::make_unique<DrawData>();
  data->revision = revision;
  data->polygonRevision = polygonRevision;
  FillVertices(a, data->vertices);
  const size_t count = a.positions.size();
  data->indicesByMaterial.resize(a.materialCount);
  for (const Triangle& t : a.triangles) {
    if (t.material >= a.materialCount) continue;
    if (t.vertex[0] >= count || t.vertex[1] >= count || t.vertex[2] >= count) continue;
    for (uint16_t index : t.vertex) data->indicesByMaterial[t.material].push_back(index);
  }
  return data;
}

// Refills the list with the world's lights that have kLightLightAtomics set; without a world it
// stays empty.
void WorldLights(const World* world, std::vector<LightInfo>& lights) {
  lights.clear();
  if (!world) return;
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
      // The axis carries the frame's scale, so it is brought to unit length. A light without a
      // frame keeps LightInfo's default direction and position.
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
}

void DrawBatches(const std::vector<Vertex>& vertices, const DrawData& data, uint32_t flags,
                 const std::vector<Material*>& materials, const World* world, const Mat4& placement,
                 bool matFX = false) {
  if (vertices.empty()) return;
  // Kept from draw to draw: the back end reads the lights during the draw only.
  static std::vector<LightInfo> lights;
  // The list is static: without this, a geometry lacking kGeometryLight would be drawn with the
  // previous draw's lights.
  lights.clear();
  if (flags & kGeometryLight) WorldLights(world, lights);
  DrawBatch batch;
  batch.world = placement;
  batch.vertices = vertices.data();
  batch.vertexCount = static_cast<int>(vertices.size());
  batch.prelit = (flags & kGeometryPrelit) != 0;
  // A geometry that asks for light in a world with none for atomics counts as unlit.
  batch.lit = !lights.empty();
  batch.lights = lights.data();
  batch.lightCount = static_cast<int>(lights.size());
  // One batch object serves all materials, so each turn must set or null every field that depends
  // on the material. Only bumpLight may stay from an earlier turn, and then bumpMap is null.
  for (size_t m = 0; m < data.indicesByMaterial.size() && m < materials.size(); ++m) {
    const std::vector<uint32_t>& indices = data.indicesByMaterial[m];
    if (indices.empty()) continue;
    const Material* material = materials[m];
    const Texture* texture = material->GetTexture();
    batch.texture = texture ? texture->GetRaster() : nullptr;  // a missing image draws untextured
    batch.materialColor = (flags & kGeometryModulateMaterialColor) ? material->color : Rgba{255, 255, 255, 255};
    batch.ambient = material->surface.ambient;
    batch.diffuse = material->surface.diffuse;
    const MatFXData* fx = matFX ? MaterialGetMatFX(material) : nullptr;
    const bool env = fx && fx->kind == MatFXKind::kEnvMap && fx->texture;
    batch.envMap = env ? fx->texture->GetRaster() : nullptr;
    batch.envCoefficient = env ? fx->coefficient : 0;
    // Bump mapping also needs a frame, because the light position passed on is that frame's world
    // position.
    const bool bump = fx && fx->kind == MatFXKind::kBumpMap && fx->texture && fx->frame;
    batch.bumpMap = bump ? fx->texture->GetRaster() : nullptr;
    batch.bumpCoefficient = bump ? fx->coefficient : 0;
    if (bump) {
      const V3d light = fx->frame->GetLTM().pos;
      batch.bumpLight[0] = light.x;
      batch.bumpLight[1] = light.y;
      batch.bumpLight[2] = light.z;
    }
    batch.indices = indices.data();
    batch.indexCount = static_cast<int>(indices.size());
    Draw(batch);
  }
}

}  // namespace

void DrawAtomic(Atomic* atomic) {
  Geometry* g = atomic ? atomic->GetGeometry() : nullptr;
  // Leaves before touching the kept data, so nothing is built outside a camera update.
  if (!g || g->morphTargets.empty() || !CurrentCamera()) return;
  Mat4 placement;
  if (Frame* frame = atomic->GetFrame()) placement = ToMat4(frame->GetLTM());
  // DrawData is the only kind of device data there is.
  auto* data = static_cast<DrawData*>(g->device.get());
  const MorphTarget& target = g->morphTargets.front();
  if (!data || data->revision != g->Revision()) {
    const VertexArrays arrays{target.vertices, target.normals, g->prelit,
                              g->texCoords,    g->triangles,   g->Materials().size()};
    // Moved vertices, colours or texture coordinates (an effect's, every picture) leave the
    // triangle lists as they are.
    if (data && data->polygonRevision == g->PolygonRevision() && data->vertices.size() == target.vertices.size() &&
        data->indicesByMaterial.size() == arrays.materialCount) {
      // Only the vertices are refilled; polygonRevision already matches and needs no update.
      FillVertices(arrays, data->vertices);
      data->revision = g->Revision();
    } else {
      // The assignment destroys the old DrawData, so data must be fetched again before use.
      g->device = Build(arrays, g->Revision(), g->PolygonRevision());
      data = static_cast<DrawData*>(g->device.get());
    }
  }
  // A morphing atomic shows its own mix of the targets, and a skinned one its bones' pose, made
  // afresh for every draw into storage kept from draw to draw; the triangles are the geometry's.
  // Whether the geometry morphs or has a skin at all is asked first: most atomics do neither.
  static std::vector<V3d> positions, normals;
  static std::vector<Vertex> blended;
  positions.clear();
  normals.clear();
  // Morphing is tried first; when it yields a blend, the skin is not consulted.
  if ((MorphGeometryGetInterpolatorCount(g) > 0 && MorphAtomicGetBlend(atomic, &positions, &normals)) ||
      (GeometryGetSkin(g) && SkinAtomicVertices(atomic, &positions, &normals))) {
    const VertexArrays arrays{positions, normals, g->prelit, g->texCoords, g->triangles, g->Materials().size()};
    // The kept triangle lists were checked against the target's vertex count. With 100 vertices
    // there and 80 mixed ones, index 90 would reach past the end, so a temporary build checks the
    // triangles anew for this draw.
    if (positions.size() != target.vertices.size()) {
      const auto own = Build(arrays, g->Revision());
      DrawBatches(own->vertices, *own, g->Flags(), g->Materials(), atomic->GetWorld(), placement,
                  AtomicMatFXEnabled(atomic));
      return;
    }
    // The counts agree, so the kept triangle lists serve the mixed vertices, and the geometry's
    // own vertices stay untouched for other atomics that share it.
    FillVertices(arrays, blended);
    DrawBatches(blended, *data, g->Flags(), g->Materials(), atomic->GetWorld(), placement, AtomicMatFXEnabled(atomic));
    return;
  }
  DrawBatches(data->vertices, *data, g->Flags(), g->Materials(), atomic->GetWorld(), placement,
              AtomicMatFXEnabled(atomic));
}

void DrawSector(WorldSector* sector) {
  World* world = sector ? sector->GetWorld() : nullptr;
  if (!world || !CurrentCamera()) return;
  // Sector data is built at the first draw and its revision is not compared afterwards, so later
  // changes to the sector's arrays do not show while the data exists.
  auto* data = static_cast<DrawData*>(sector->device.get());
  if (!data) {
    sector->device = Build({sector->vertices, sector->normals, sector->prelit, sector->texCoords, sector->triangles,
                            world->Materials().size()},
                           0);
    data = static_cast<DrawData*>(sector->device.get());
  }
  DrawBatches(data->vertices, *data, world->flags, world->Materials(), world, Mat4{});
}

}  // namespace gfx
