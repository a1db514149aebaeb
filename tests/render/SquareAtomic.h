#pragma once
#include <vector>

#include "gfx/Atomic.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/Material.h"

// A square of half size h facing -z, on a frame of its own at depth z, with one material (the
// atomic's geometry takes the caller's reference); prelit black when the flags ask for colours.
inline gfx::Atomic* CreateSquareAtomic(float z, float h, uint32_t flags, gfx::Material* material) {
  gfx::Geometry* g = gfx::Geometry::Create(4, 2, gfx::kGeometryPositions | gfx::kGeometryNormals | flags);
  const float xy[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
  for (int i = 0; i < 4; ++i) {
    g->morphTargets[0].vertices[i] = {xy[i][0], xy[i][1], 0};
    g->morphTargets[0].normals[i] = {0, 0, -1};
    if (!g->prelit.empty()) g->prelit[i] = {0, 0, 0, 255};
  }
  g->triangles[0] = {{0, 1, 2}, 0};
  g->triangles[1] = {{0, 2, 3}, 0};
  g->AddMaterial(material);
  gfx::Material::Destroy(material);
  gfx::Atomic* a = gfx::Atomic::Create();
  a->SetGeometry(g);
  gfx::Geometry::Destroy(g);
  a->SetFrame(gfx::Frame::Create());
  a->GetFrame()->Translate({0, 0, z}, gfx::CombineOp::Replace);
  return a;
}

// Destroys each atomic with its frame.
inline void DestroyAtomicsWithFrames(const std::vector<gfx::Atomic*>& atomics) {
  for (gfx::Atomic* a : atomics) {
    gfx::Frame* f = a->GetFrame();
    gfx::Atomic::Destroy(a);
    gfx::Frame::Destroy(f);
  }
}
