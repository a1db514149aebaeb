// Whether a geometry closes a solid and whether its vertex colours are opaque: what lets its back
// faces be left out without a change of picture.
#include <gtest/gtest.h>

#include <functional>

#include "gfx/Geometry.h"
#include "gfx/KitPtr.h"
#include "modelwriter/ModelWriter.h"

namespace {

using modelwriter::MeshSpec;

// The box with each of its faces' corners a vertex of their own, as a model with a colour or a
// texture coordinate per face has them.
MeshSpec SplitCorners(const MeshSpec& box) {
  MeshSpec split;
  for (const gfx::Triangle& t : box.triangles) {
    gfx::Triangle own = t;
    for (int i = 0; i < 3; ++i) {
      own.vertex[i] = static_cast<uint16_t>(split.vertices.size());
      split.vertices.push_back(box.vertices[t.vertex[i]]);
    }
    split.triangles.push_back(own);
  }
  return split;
}

TEST(GeometryIsClosed, OnlyASolidWoundOutwardWhateverItsVerticesAreSplitInto) {
  const MeshSpec box = modelwriter::BoxMesh({-1, -2, -0.5f}, {1, 2, 0.5f});
  struct Case {
    const char* what;
    std::function<MeshSpec()> mesh;
    bool closed;
  } const cases[] = {
      {"a box", [&] { return box; }, true},
      {"a box with a vertex per face corner", [&] { return SplitCorners(box); }, true},
      {"a box without one triangle",
       [&] {
         MeshSpec open = box;
         open.triangles.pop_back();
         return open;
       },
       false},
      {"a box wound inward",
       [&] {
         MeshSpec inward = box;
         for (gfx::Triangle& t : inward.triangles) std::swap(t.vertex[1], t.vertex[2]);
         return inward;
       },
       false},
      {"a box with one face wound inward",
       [&] {
         MeshSpec twisted = box;
         for (int i : {0, 1}) std::swap(twisted.triangles[i].vertex[1], twisted.triangles[i].vertex[2]);
         return twisted;
       },
       false},
      {"a quad faced both ways",
       [] {
         MeshSpec quad;
         quad.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
         quad.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}, {{0, 2, 1}, 0}, {{0, 3, 2}, 0}};
         return quad;
       },
       false},
      {"a box with a triangle of two corners in one place",
       [&] {
         MeshSpec flat = box;
         flat.triangles.push_back({{0, 0, 1}, 0});
         return flat;
       },
       false},
  };
  for (const Case& c : cases) {
    gfx::KitPtr<gfx::Geometry> geometry(modelwriter::BuildGeometry(c.mesh(), {}));
    ASSERT_NE(geometry, nullptr) << c.what;
    EXPECT_EQ(geometry->IsClosed(), c.closed) << c.what;
  }
}

// A changed shape is looked at again: the answer goes with the geometry's revision.
TEST(GeometryIsClosed, IsWorkedOutAgainWhenTheTrianglesChange) {
  gfx::KitPtr<gfx::Geometry> geometry(modelwriter::BuildGeometry(modelwriter::BoxMesh({0, 0, 0}, {1, 1, 1}), {}));
  ASSERT_NE(geometry, nullptr);
  EXPECT_TRUE(geometry->IsClosed());
  geometry->Lock(gfx::kLockPolygons);
  geometry->triangles.pop_back();
  geometry->Unlock();
  EXPECT_FALSE(geometry->IsClosed());
}

// Whether its vertex colours let anything show through goes with the revision too, and is kept
// apart from whether it is closed.
TEST(GeometryPrelitIsOpaque, IsWorkedOutAgainWhenTheColoursChange) {
  MeshSpec box = modelwriter::BoxMesh({0, 0, 0}, {1, 1, 1});
  box.prelit.assign(box.vertices.size(), {10, 20, 30, 255});
  gfx::KitPtr<gfx::Geometry> geometry(modelwriter::BuildGeometry(box, {}));
  ASSERT_NE(geometry, nullptr);
  EXPECT_TRUE(geometry->PrelitIsOpaque());
  EXPECT_TRUE(geometry->IsClosed());
  geometry->Lock(gfx::kLockPrelight);
  geometry->prelit.back().alpha = 254;
  geometry->Unlock();
  EXPECT_FALSE(geometry->PrelitIsOpaque());
  EXPECT_TRUE(geometry->IsClosed());
  geometry->Lock(gfx::kLockPrelight);
  geometry->prelit.clear();
  geometry->Unlock();
  EXPECT_TRUE(geometry->PrelitIsOpaque()) << "no colours";
}

}  // namespace
