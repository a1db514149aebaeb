// The collision displays: what the physics takes for solid, drawn over the picture for whoever
// tunes a track or a model.
#include <cstdint>
#include <vector>

#include "gfx/Im3d.h"
#include "phys/Body.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyRaceLink.h"
#include "physics/TPhyTrack.h"

namespace {

gfx::Vertex At(phys::Vec3 p, gfx::Rgba colour) {
  gfx::Vertex v;
  v.x = p.x;
  v.y = p.y;
  v.z = p.z;
  v.color = colour;
  return v;
}

// A colour of its own for each convex piece, the same from one frame to the next.
gfx::Rgba PieceColour(size_t piece, uint8_t alpha) {
  // The multiplication spreads neighbouring piece numbers over the 32 bits, and each channel takes
  // other bits of it, kept within 64 to 255 so that no piece is too dark to see. Piece 0 gives
  // (64, 64, 64), piece 1 gives (185, 247, 222).
  const auto n = static_cast<uint32_t>(piece) * 2654435761u;
  return {static_cast<uint8_t>(64 + (n >> 8) % 192), static_cast<uint8_t>(64 + (n >> 16) % 192),
          static_cast<uint8_t>(64 + (n >> 24) % 192), alpha};
}

void Draw(const std::vector<gfx::Vertex>& vertices, const std::vector<uint32_t>& indices, gfx::Primitive primitive) {
  // Callers pass vertices already in world space, hence no matrix. Im3dEnd is reached only after a
  // transform that succeeded.
  if (indices.empty() || !gfx::Im3dTransform(vertices.data(), static_cast<int>(vertices.size()), nullptr)) return;
  gfx::Im3dRenderIndexedPrimitive(primitive, indices.data(), static_cast<int>(indices.size()));
  gfx::Im3dEnd();
}

}  // namespace

// Appends to both lists without clearing them, so the surfaces of several bodies can be gathered
// and drawn in one call.
void AddSurfaceEdges(const phys::CompactSurface& surface, const phys::Transform& pose, gfx::Rgba colour,
                     std::vector<gfx::Vertex>* vertices, std::vector<uint32_t>* indices) {
  for (const phys::SurfacePiece& piece : surface.pieces) {
    const auto base = static_cast<uint32_t>(vertices->size());
    for (const phys::Vec3& p : piece.vertices) vertices->push_back(At(phys::ToWorld(pose, p), colour));
    for (size_t t = 0; t + 2 < piece.indices.size(); t += 3)
      for (size_t edge = 0; edge < 3; ++edge) {
        indices->push_back(base + piece.indices[t + edge]);
        indices->push_back(base + piece.indices[t + (edge + 1) % 3]);
      }
  }
}

// Gathers the edges anew at each call from the current poses and draws them at once; nothing is
// kept between calls.
void TPhyObject::BuildCollisionMesh(gfx::Rgba colour) {
  std::vector<gfx::Vertex> vertices;
  std::vector<uint32_t> indices;
  for (size_t i = 0; i < parts.size() && i < surfaces.size(); ++i)
    AddSurfaceEdges(surfaces[i], parts[i]->Pose(), colour, &vertices, &indices);
  Draw(vertices, indices, gfx::Primitive::kLineList);
}

// Appends the surface's triangles, in the body's own space, to displayVertices and returns the
// number of vertices added, three for each triangle. The list is not cleared here; that is up to
// the caller.
int32_t TPhyObject::GetTriangleCount(const phys::CompactSurface& surface) {
  const size_t before = displayVertices.size();
  for (size_t piece = 0; piece < surface.pieces.size(); ++piece) {
    const phys::SurfacePiece& p = surface.pieces[piece];
    for (uint32_t index : p.indices) displayVertices.push_back(At(p.vertices[index], PieceColour(piece, 255)));
  }
  return static_cast<int32_t>(displayVertices.size() - before);
}

int32_t TPhyTrack::GetTriangleCount(const phys::CompactSurface& surface) {
  const size_t before = displayVertices.size();
  const int32_t count = TPhyObject::GetTriangleCount(surface);
  // Starts at the old end of the list, so vertices that were there before the call keep their
  // alpha.
  for (size_t i = before; i < displayVertices.size(); ++i) displayVertices[i].color.alpha = 128;
  return count;
}

// Draws the triangles that have at least one corner closer than radius to the entity's position. A
// large triangle whose corners all lie farther away is left out even if its middle passes close
// by.
void TPhyTrack::DrawCollisionNear(float radius, TEntity* entity) {
  TPhyObject* object = entity && gTPhyRaceLink ? gTPhyRaceLink->GetPhysicalObject(entity) : nullptr;
  if (!object) return;
  gfx::V3d centre;
  object->GetPosition(&centre);
  const phys::Vec3 c{centre.x, centre.y, centre.z};
  std::vector<gfx::Vertex> near;
  for (size_t i = 0; i < parts.size() && i < surfaces.size(); ++i) {
    displayVertices.clear();
    GetTriangleCount(surfaces[i]);
    const phys::Transform pose = parts[i]->Pose();
    for (size_t t = 0; t + 2 < displayVertices.size(); t += 3) {
      bool close = false;
      // Runs over all three corners even once one is close, because it also moves each corner to
      // world space for the drawing.
      for (size_t k = t; k < t + 3; ++k) {
        gfx::Vertex& v = displayVertices[k];
        const phys::Vec3 w = phys::ToWorld(pose, {v.x, v.y, v.z});
        v.x = w.x, v.y = w.y, v.z = w.z;
        close = close || phys::Length(w - c) < radius;
      }
      if (close) near.insert(near.end(), displayVertices.begin() + t, displayVertices.begin() + t + 3);
    }
  }
  displayVertices.clear();
  std::vector<uint32_t> indices(near.size());
  for (uint32_t i = 0; i < indices.size(); ++i) indices[i] = i;
  Draw(near, indices, gfx::Primitive::kTriList);
}
