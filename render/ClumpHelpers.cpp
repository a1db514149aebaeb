/*
 * Answers geometric questions about atomics and clumps, and loads clumps and puts them into
 * worlds. The box stays in model space, while the point test and the sphere go through world
 * matrices that are synced on demand. One name test ties the loading and world functions together:
 * it picks the atomics that leave the sorted pass and that the world functions pass over.
 */
#include "render/ClumpHelpers.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "render/FrameHelpers.h"
#include "render/RpAtomicExtInfos.h"
#include "render/RpNamePlugins.h"
#include "gfx/ClumpStream.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"
#include "gfx/Intersect.h"
#include "gfx/Raster.h"
#include "gfx/Stream.h"

int AtomicContainsPoint(gfx::Atomic* atomic, gfx::V3d point) {
  if (!atomic) return 0;
  const gfx::V3d reach{10000, 10000, 10000};
  const gfx::V3d end = point + reach;
  // Stands for "nothing met": hits are measured as fractions of the line, far below this value.
  float best = 1000000;
  gfx::V3d normal;
  // Both directions of the line, so that each triangle is met from its start; the reversed
  // walk's parameters count from the far end.
  gfx::ForAllAtomicLineIntersections(*atomic, point, end, [&](const gfx::CollisionTriangle& t, float f) {
    if (f < best) best = f, normal = t.normal;
    return true;
  });
  gfx::ForAllAtomicLineIntersections(*atomic, end, point, [&](const gfx::CollisionTriangle& t, float f) {
    // A hit at 0.9 from the far end lies at 0.1 from the point, so both walks compare on one
    // scale.
    if (1 - f < best) best = 1 - f, normal = t.normal;
    return true;
  });
  if (best == 1000000) return 0;
  // The ray is in world space, so the normal must be turned there too before the dot product.
  if (gfx::Frame* frame = atomic->GetFrame()) normal = gfx::TransformVector(normal, *FrameGetWorldMatrix(frame));
  // Inside, the nearest triangle is met from behind: its normal points along the ray.
  return gfx::Dot(normal, reach) > 0 ? 1 : 0;
}

gfx::V2d CameraProjectPoint(gfx::V3d point, gfx::Camera* camera) {
  if (!camera) return {};
  const gfx::V3d q = gfx::TransformPoint(point, camera->ViewMatrix());
  // A parallel camera gets plain view coordinates, not scaled to the raster.
  if (camera->projection == gfx::Projection::Parallel) return {q.x, q.y};
  const float width = camera->raster ? static_cast<float>(camera->raster->width) : 0;
  const float height = camera->raster ? static_cast<float>(camera->raster->height) : 0;
  // The view window is already in the view matrix: with a width of 640, an x of 1 at depth 2 gives
  // pixel 320.
  return {width * q.x / q.z, height * q.y / q.z};
}

gfx::BBox* ClumpComputeBBox(gfx::Clump* clump, gfx::BBox* box) {
  if (!clump || !box || clump->Atomics().empty()) return nullptr;
  bool first = true;
  gfx::BBox result;
  for (gfx::Atomic* a : clump->Atomics()) {
    const gfx::Geometry* g = a->GetGeometry();
    if (!g) continue;
    for (const gfx::MorphTarget& t : g->morphTargets) {
      // One empty morph target refuses the whole clump. The caller's box is still untouched, as it
      // is written only at the end.
      if (t.vertices.empty()) return nullptr;
      // Starting from a real vertex keeps the origin out of the box unless the mesh reaches it.
      if (first) result = {t.vertices[0], t.vertices[0]}, first = false;
      for (gfx::V3d v : t.vertices) gfx::BBoxAddPoint(result, v);
    }
  }
  if (first) return nullptr;
  *box = result;
  return box;
}

gfx::Sphere* ClumpComputeBoundingSphere(gfx::Clump* clump, gfx::Sphere* sphere) {
  if (!clump || !sphere) return nullptr;
  // Kept for the second pass, which can measure the radius only once the centre is final.
  struct Part {
    const gfx::Geometry* geometry;
    const gfx::Matrix* ltm;
  };
  std::vector<Part> parts;
  gfx::V3d centre;
  for (gfx::Atomic* a : clump->Atomics()) {
    const gfx::Geometry* g = a->GetGeometry();
    if (!g || g->morphTargets.empty()) continue;
    const gfx::Matrix* ltm = a->GetFrame() ? FrameGetWorldMatrix(a->GetFrame()) : nullptr;
    gfx::V3d mean;
    for (const gfx::MorphTarget& t : g->morphTargets) mean += t.boundingSphere.center;
    // Averaging per geometry first gives each atomic the same weight in the centre, however many
    // morph targets it has.
    mean = mean * (1.0f / static_cast<float>(g->morphTargets.size()));
    centre += ltm ? gfx::TransformPoint(mean, *ltm) : mean;
    parts.push_back({g, ltm});
  }
  if (parts.empty()) return nullptr;
  centre = centre * (1.0f / static_cast<float>(parts.size()));
  float radius = -FLT_MAX;
  for (const Part& p : parts)
    for (const gfx::MorphTarget& t : p.geometry->morphTargets) {
      const gfx::V3d c = p.ltm ? gfx::TransformPoint(t.boundingSphere.center, *p.ltm) : t.boundingSphere.center;
      // Reaches the far side of each sphere: one of radius 2 whose centre is 3 away asks for 5.
      radius = std::max(radius, gfx::Length(c - centre) + t.boundingSphere.radius);
    }
  *sphere = {centre, radius};
  return sphere;
}

int ClumpCheck(gfx::Clump* clump) {
  if (clump) clump->ForAllAtomics([](gfx::Atomic*) { return true; });
  return 1;
}

bool IsEmitterOrLightName(const char* name) {
  // Only the beginning is compared, with case, so "emitter01" matches and "Emitter" does not.
  return name && (std::strncmp(name, "emitter", 7) == 0 || std::strncmp(name, "dynalight", 9) == 0);
}

gfx::Clump* LoadClumpFile(const char* name, const char* folder) {
  if (!name || !folder) return nullptr;
  char textures[256], path[256];
  // Both must fit their 255 characters; a longer path is refused rather than cut.
  if (std::snprintf(textures, sizeof textures, "%stextures\\", folder) >= static_cast<int>(sizeof textures) ||
      std::snprintf(path, sizeof path, "%s%s", folder, name) >= static_cast<int>(sizeof path))
    return nullptr;
  // Set before the clump is read, because its textures are looked up during the reading.
  gfx::SetImagePath(textures);
  gfx::Stream* stream = gfx::Stream::OpenFile(path, gfx::Stream::Access::Read);
  if (!stream) return nullptr;
  gfx::ChunkHeader header;
  gfx::Clump* clump = stream->FindChunk(gfx::kChunkClump, &header) ? gfx::ReadClump(*stream) : nullptr;
  // Closed before the result is tested, so a refused clump does not leave the stream open.
  gfx::Stream::Close(stream);
  if (!clump) return nullptr;
  for (gfx::Atomic* a : clump->Atomics())
    if (IsEmitterOrLightName(RpAtomicGetName(a))) RpAtomicExtInfosSetSorted(a, 0);
  return clump;
}

void WorldAddClumpAtomics(gfx::World* world, gfx::Clump* clump) {
  if (!world || !clump) return;
  for (gfx::Atomic* a : clump->Atomics())
    if (!a->GetWorld() && !IsEmitterOrLightName(RpAtomicGetName(a))) world->AddAtomic(a);
}

void WorldRemoveClumpAtomics(gfx::World*, gfx::Clump* clump) {
  if (!clump) return;
  // Each atomic leaves the world it reports itself, so a clump spread over several worlds is
  // handled too.
  for (gfx::Atomic* a : clump->Atomics())
    if (gfx::World* w = a->GetWorld(); w && !IsEmitterOrLightName(RpAtomicGetName(a))) w->RemoveAtomic(a);
}
