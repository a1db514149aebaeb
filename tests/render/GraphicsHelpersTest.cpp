/*
 * Tests the small helpers around the graphics kit: the cosine table, clip distance, frame aiming
 * and world matrices, clump searches and bounds, textures, clump loading and camera projection.
 * The clump tests build NamedBoxes afresh for each test, because several change its materials,
 * atomics or worlds, and they pick atomics by their index in it. Names and sort flags live in
 * plugins that a global test environment attaches before the first test runs. The loading tests
 * write real files below a temporary current directory and read them back. Image path, image
 * formats and current texture dictionary are process-wide state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "render/ClumpFind.h"
#include "render/ClumpHelpers.h"
#include "render/CosTable.h"
#include "render/FrameHelpers.h"
#include "render/GraphicsValues.h"
#include "render/RpAtomicExtInfos.h"
#include "render/RpNamePlugins.h"
#include "render/TextureHelpers.h"
#include "gfx/Frame.h"
#include "gfx/Image.h"
#include "gfx/KitPtr.h"
#include "gfx/PngImage.h"
#include "gfx/Raster.h"
#include "modelwriter/ModelWriter.h"
#include "support/TempDir.h"
#include "support/VectorExpect.h"

namespace {
using gfx::KitPtr;

void ExpectNear(gfx::V3d a, gfx::V3d b) { testsupport::ExpectNear(a, b, 1e-4f); }
using gfx::V3d;

// The table splits a full turn into 4096 entries, and the fraction of an index is dropped: 1
// degree is 4096 / 360 = 11.38, entry 11, and 359 degrees is 4084.6, entry 4084.
TEST(CosTable, WholeDegreesThroughTheTable) {
  InitCosTable();
  EXPECT_EQ(CosDeg(0), 1.0f);
  EXPECT_EQ(CosDeg(90), gCosTable[1024]);
  EXPECT_NEAR(CosDeg(90), 0, 1e-6f);
  // A negative angle wraps into the turn: -90 becomes 270, and 270 * 4096 / 360 = 3072.
  EXPECT_EQ(CosDeg(-90), gCosTable[3072]);
  EXPECT_EQ(CosDeg(270), gCosTable[3072]);
  // The angle is cut to 45 whole degrees before it is scaled, which gives entry 512; scaling 45.9
  // itself would give 522.
  EXPECT_EQ(CosDeg(45.9f), gCosTable[512]);
  EXPECT_EQ(CosDeg(1), gCosTable[11]);
  EXPECT_EQ(CosDeg(359), gCosTable[4084]);
  // The sine is the negated cosine of the angle plus 90: 30 becomes 120 degrees, index 1365.33,
  // entry 1365. The dropped fraction is why the result is 0.49956 and not 0.5.
  EXPECT_EQ(SinDeg(30), -gCosTable[1365]);
  EXPECT_NEAR(SinDeg(30), 0.49956f, 1e-5f);
  EXPECT_EQ(SinDeg(-30), -gCosTable[682]);
  EXPECT_NEAR(SinDeg(-30), -0.50089f, 1e-5f);
  EXPECT_EQ(CosDeg(720 + 45), CosDeg(45));
  // Angles no integer holds do not crash: NaN and infinities count as 0, huge ones wrap.
  EXPECT_EQ(CosDeg(std::numeric_limits<float>::quiet_NaN()), 1.0f);
  EXPECT_EQ(SinDeg(std::numeric_limits<float>::infinity()), SinDeg(0));
  EXPECT_EQ(CosDeg(3.6e12f), CosDeg(static_cast<float>(std::fmod(static_cast<double>(3.6e12f), 360.0))));
  // Both sides are the same call, so this asks only that it returns and that the result is not
  // NaN, which would differ from itself.
  EXPECT_EQ(CosDeg(-1e30f), CosDeg(-1e30f));
}

// Above a detail of 0.5 the distance follows base * 20 * (detail - 0.5): 300 * 20 * 0.25 = 1500
// and 500 * 20 * 0.5 = 5000. Exactly 0.5 still belongs to the lower piece, so for base 500 the
// expected value drops from 500 to 100 between 0.5 and 0.51.
TEST(ClipDistance, TwoPiecesAndAFloor) {
  struct Case {
    float base, detail, expected;
  } cases[] = {{300, 0.1f, 100}, {300, 0.75f, 1500}, {500, 0.5f, 500}, {500, 0.51f, 100}, {1000, 0.51f, 200}, {500, 1, 5000}};
  for (const Case& c : cases) EXPECT_NEAR(ComputeClipDistance(c.base, c.detail), c.expected, 1e-2f) << c.detail;
}

TEST(SmallHelpers, BoxContainmentColoursAndLengths) {
  // The upper corner comes first, then the lower one; the other way round no point could lie
  // inside.
  const gfx::BBox box{{1, 1, 1}, {0, 0, 0}};
  const V3d inside{0.5f, 0.5f, 0.5f}, onFace{1, 0.5f, 0.5f};
  EXPECT_EQ(BBoxContainsPoint(&box, &inside), 1);
  EXPECT_EQ(BBoxContainsPoint(&box, &onFace), 0);  // strictly inside only
  gfx::Rgba c;
  EXPECT_EQ(SetRGBA(&c, 1, 2, 3, 4), &c);
  EXPECT_EQ(c, (gfx::Rgba{1, 2, 3, 4}));
  // The return value is the pointer passed in, so a null target comes back as null.
  EXPECT_EQ(SetRGBA(nullptr, 1, 2, 3, 4), nullptr);
  const V3d v{1, 2, 2};
  EXPECT_EQ(V3dLengthSquared(&v), 9);
}

TEST(FrameHelpers, LookAtAndPointUp) {
  KitPtr<gfx::Frame> f(gfx::Frame::Create());
  f->Translate({1, 2, 3}, gfx::CombineOp::Replace);
  const gfx::Matrix before = f->GetMatrix();
  FrameLookAt(f.get(), {1, 2, 3});  // the target at its own position: unchanged
  // The direction to the target has no length here and cannot be normalised. memcmp asks for a
  // matrix that is the same bit for bit, not merely close.
  EXPECT_EQ(std::memcmp(&before, &f->GetMatrix(), sizeof before), 0);

  FrameLookAt(f.get(), {1, 2, 13});
  ExpectNear(f->GetLTM().at, {0, 0, 1});
  FrameLookAt(f.get(), {11, 2, 3});
  ExpectNear(f->GetLTM().at, {1, 0, 0});
  ExpectNear(f->GetLTM().up, {0, 1, 0});
  // Straight above: along the up axis, so the right axis leads.
  FrameLookAt(f.get(), {1, 12, 3});
  // No fixed right or up is expected here, only that right stays perpendicular to at and up keeps
  // unit length, since looking along world up leaves the turn about that axis open.
  ExpectNear(f->GetLTM().at, {0, 1, 0});
  EXPECT_NEAR(gfx::Dot(f->GetLTM().right, f->GetLTM().at), 0, 1e-5f);
  EXPECT_NEAR(gfx::Length(f->GetLTM().up), 1, 1e-5f);

  // This turns the up axis rather than at: {1, 2, -7} less the position {1, 2, 3} is {0, 0, -10},
  // so up becomes {0, 0, -1} and the position stays.
  FramePointUpAt(f.get(), {1, 2, -7});
  ExpectNear(f->GetLTM().up, {0, 0, -1});
  ExpectNear(f->GetLTM().pos, {1, 2, 3});

  // With a parent, the target is a world position.
  KitPtr<gfx::Frame> parent(gfx::Frame::Create());
  gfx::Frame* child = gfx::Frame::Create();
  parent->AddChild(child);
  // The quarter turn makes the parent's axes differ from the world's, so a direction left in
  // parent space would fail the check. The child sits at {100, 0, 0}, with the target 50 along
  // world z from it.
  parent->Rotate({0, 1, 0}, 90, gfx::CombineOp::Replace);
  parent->Translate({100, 0, 0}, gfx::CombineOp::Postcombine);
  FrameLookAt(child, {100, 0, 50});
  ExpectNear(FrameGetWorldMatrix(child)->at, {0, 0, 1});
  // release() gives up ownership first, because the hierarchy call destroys the parent together
  // with its child.
  gfx::Frame::DestroyHierarchy(parent.release());
}

TEST(FrameHelpers, TransformsAndWorldMatrices) {
  gfx::Frame* parent = gfx::Frame::Create();
  gfx::Frame* child = gfx::Frame::Create();
  parent->AddChild(child);
  parent->Translate({10, 0, 0}, gfx::CombineOp::Replace);
  child->Rotate({0, 0, 1}, 90, gfx::CombineOp::Replace);
  child->Translate({0, 5, 0}, gfx::CombineOp::Postcombine);
  V3d out;
  const V3d p{1, 0, 0};
  // Child to world: the turn about z takes {1, 0, 0} to {0, 1, 0}, the child's move gives {0, 6,
  // 0} and the parent's {10, 6, 0}.
  ExpectNear(*FrameTransformPoint(&out, &p, child, nullptr), {10, 6, 0});
  // World to child runs the steps backwards: {1, 0, 0} less {10, 5, 0} is {-9, -5, 0}, and turning
  // back by 90 degrees gives {-5, 9, 0}.
  ExpectNear(*FrameTransformPoint(&out, &p, nullptr, child), {-5, 9, 0});
  // A null point stands for the origin of the source frame, here the child's offset in its parent.
  ExpectNear(*FrameTransformPoint(&out, nullptr, child, parent), {0, 5, 0});

  gfx::Matrix world = gfx::RotationMatrix({1, 0, 0}, 90);
  world.pos = {3, 4, 5};
  const gfx::Matrix* stored = FrameSetWorldMatrix(child, &world);
  EXPECT_EQ(stored, FrameWorldMatrixPtr(child));
  ExpectNear(stored->pos, {3, 4, 5});  // seen at once, before any synchronisation
  // The parent is moved by {10, 0, 0}, so the child needs the local position {-7, 4, 5} for the
  // world position {3, 4, 5} to hold.
  const gfx::Matrix& ltm = *FrameGetWorldMatrix(child);
  ExpectNear(ltm.pos, {3, 4, 5});
  ExpectNear(ltm.at, world.at);
  ExpectNear(ltm.up, world.up);
  ExpectNear(child->GetLTM().right, world.right);

  // Same orientation: 0; a quarter turn about up: 90 either way.
  KitPtr<gfx::Frame> a(gfx::Frame::Create()), b(gfx::Frame::Create());
  b->Translate({7, 8, 9}, gfx::CombineOp::Replace);
  EXPECT_EQ(FrameGetHeadingAngle(a.get(), b.get()), 0);
  a->Rotate({0, 1, 0}, 90, gfx::CombineOp::Replace);
  // Only the size of the angle is checked, as the sign depends on which frame is measured from
  // which. A null frame stands for the world, and swapping the two arguments flips the sign.
  EXPECT_NEAR(std::fabs(FrameGetHeadingAngle(a.get(), b.get())), 90, 1e-3f);
  EXPECT_NEAR(FrameGetHeadingAngle(a.get(), nullptr), -FrameGetHeadingAngle(nullptr, a.get()), 1e-3f);
  a->Rotate({0, 1, 0}, 180, gfx::CombineOp::Replace);
  EXPECT_NEAR(std::fabs(FrameGetHeadingAngle(a.get(), nullptr)), 180, 1e-3f);
  gfx::Frame::DestroyHierarchy(parent);
}

// A clump of two named boxes: "hull" at the origin and "Hull" moved along x, plus two
// atomics named "emitter_a" and "dynalight01" and one named "myemitter".
KitPtr<gfx::Clump> NamedBoxes() {
  // Tests rely on the order of the atomics: 0 hull, 1 Hull, 2 emitter_a, 3 dynalight01, 4
  // myemitter and 5 a second hull, which lets the name search show that it stops at the first.
  KitPtr<gfx::Clump> clump(gfx::Clump::Create());
  gfx::Frame* root = gfx::Frame::Create();
  gfx::Frame* moved = gfx::Frame::Create();
  root->AddChild(moved);
  moved->Translate({10, 0, 0}, gfx::CombineOp::Replace);
  clump->SetFrame(root);
  gfx::Material* glass = modelwriter::BuildMaterial("glass", {255, 255, 255, 255}, "glass", "glassmask");
  gfx::Geometry* box = modelwriter::BuildGeometry(modelwriter::BoxMesh({-1, -1, -1}, {1, 1, 1}), {glass});
  gfx::Geometry* far = modelwriter::BuildGeometry(modelwriter::BoxMesh({0, 0, 0}, {4, 5, 6}), {glass});
  modelwriter::AddAtomic(*clump, root, box, "hull");
  modelwriter::AddAtomic(*clump, moved, far, "Hull");
  modelwriter::AddAtomic(*clump, root, box, "emitter_a");
  modelwriter::AddAtomic(*clump, root, box, "dynalight01");
  modelwriter::AddAtomic(*clump, root, box, "myemitter");
  modelwriter::AddAtomic(*clump, root, box, "hull");
  // The atomics keep their geometries alive, so these calls give up only the references held here.
  gfx::Geometry::Destroy(box);
  gfx::Geometry::Destroy(far);
  gfx::Material::Destroy(glass);
  return clump;
}

// The program's plugins are attached for the whole test program (GraphicsPluginsTest.cpp).
class Helpers : public ::testing::Test {
 protected:
  void SetUp() override { clump = NamedBoxes(); }
  KitPtr<gfx::Clump> clump;
};

TEST_F(Helpers, FindAtomicByNameIsCaseSensitiveAndTakesTheFirst) {
  EXPECT_EQ(ClumpFindAtomicByName(clump.get(), "hull"), clump->Atomics()[0]);
  EXPECT_EQ(ClumpFindAtomicByName(clump.get(), "Hull"), clump->Atomics()[1]);
  EXPECT_EQ(ClumpFindAtomicByName(clump.get(), "HULL"), nullptr);
  EXPECT_EQ(ClumpFindFrameByAtomicName(clump.get(), "Hull"), clump->Atomics()[1]->GetFrame());
  EXPECT_EQ(ClumpFindAtomicByName(nullptr, "hull"), nullptr);
}

TEST_F(Helpers, WorldsLeaveEmittersAndLightsAside) {
  KitPtr<gfx::World> world(gfx::World::Create({{100, 100, 100}, {-100, -100, -100}}));
  // myemitter goes in while emitter_a stays out: a name is left aside for how it begins, not for
  // containing the word.
  WorldAddClumpAtomics(world.get(), clump.get());
  std::vector<std::string> added;
  for (gfx::Atomic* a : world->Atomics()) added.push_back(RpAtomicGetName(a));
  EXPECT_EQ(added, (std::vector<std::string>{"hull", "Hull", "myemitter", "hull"}));
  // Emitters already in a world are not taken out either.
  KitPtr<gfx::World> other(gfx::World::Create({}));
  other->AddAtomic(clump->Atomics()[2]);
  // With a null world the atomics leave the world they are in, without the caller naming it.
  WorldRemoveClumpAtomics(nullptr, clump.get());
  EXPECT_TRUE(world->Atomics().empty());
  EXPECT_EQ(other->Atomics().size(), 1u);
}

TEST_F(Helpers, BoxSphereAndContainment) {
  gfx::BBox box;
  ASSERT_EQ(ClumpComputeBBox(clump.get(), &box), &box);
  ExpectNear(box.inf, {-1, -1, -1});
  ExpectNear(box.sup, {4, 5, 6});  // model space: the second box is not moved by its frame
  KitPtr<gfx::Clump> empty(gfx::Clump::Create());
  EXPECT_EQ(ClumpComputeBBox(empty.get(), &box), nullptr);

  gfx::Sphere sphere;
  ASSERT_EQ(ClumpComputeBoundingSphere(clump.get(), &sphere), &sphere);
  for (gfx::Atomic* a : clump->Atomics()) {
    const gfx::Sphere s = a->GetWorldBoundingSphere();
    // A sphere lies within another when the distance of the centres plus its own radius is at most
    // the other radius. These spheres are in world space, so unlike in the box above, the moved
    // frame counts.
    EXPECT_LE(gfx::Length(s.center - sphere.center) + s.radius, sphere.radius + 1e-4f);
  }
  EXPECT_EQ(ClumpCheck(clump.get()), 1);

  gfx::Atomic* hull = clump->Atomics()[0];
  gfx::Atomic* moved = clump->Atomics()[1];
  EXPECT_EQ(AtomicContainsPoint(hull, {0.2f, -0.3f, 0.5f}), 1);
  EXPECT_EQ(AtomicContainsPoint(hull, {3, 0, 0}), 0);
  EXPECT_EQ(AtomicContainsPoint(hull, {-3, -3, -3}), 0);  // the ray crosses the box: nearest face faces it
  // {12, 2, 3} less the frame's {10, 0, 0} is {2, 2, 3}, inside the box from {0, 0, 0} to {4, 5,
  // 6}. The world point {2, 2, 3} becomes {-8, 2, 3}, outside it.
  EXPECT_EQ(AtomicContainsPoint(moved, {12, 2, 3}), 1);  // the frame places the box
  EXPECT_EQ(AtomicContainsPoint(moved, {2, 2, 3}), 0);
}

TEST_F(Helpers, TexturesAndTransparency) {
  gfx::Geometry* g = clump->Atomics()[0]->GetGeometry();
  EXPECT_EQ(MaterialIsTransparent(g->Materials()[0]), 1);  // masked texture
  KitPtr<gfx::Material> plain(gfx::Material::Create());
  EXPECT_EQ(MaterialIsTransparent(plain.get()), 0);
  plain->color.alpha = 254;
  EXPECT_EQ(MaterialIsTransparent(plain.get()), 1);

  gfx::Texture* t = gfx::Texture::Create(nullptr);
  t->SetName("other");
  EXPECT_EQ(ClumpSetTexture(clump.get(), t), 1);
  EXPECT_EQ(g->Materials()[0]->GetTexture(), t);
  EXPECT_EQ(ClumpSetTexture(clump.get(), nullptr), 0);
  // The materials hold references of their own, so the texture outlives this call and the next
  // check can still read it.
  gfx::Texture::Destroy(t);
  // The new texture has no mask and the material's colour is opaque, so changing the texture alone
  // ends the transparency.
  EXPECT_EQ(MaterialIsTransparent(g->Materials()[0]), 0);

  // Scrolling: the quad has one coordinate set; boxes have none and are skipped.
  modelwriter::MeshSpec quad;
  quad.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  quad.texCoords = {{{0, 0}, {1, 0}, {0, 1}}};
  quad.triangles = {{{0, 1, 2}, 0}};
  gfx::Geometry* q = modelwriter::BuildGeometry(quad, {plain.get()});
  modelwriter::AddAtomic(*clump, clump->GetFrame(), q, "quad");
  gfx::Geometry::Destroy(q);
  const uint32_t revision = q->Revision();
  EXPECT_EQ(ClumpTranslateUV(clump.get(), 0.25f, -0.5f), 1);
  // Vertex 1 shows the u shift, 1 + 0.25, and vertex 2 the v shift, 1 - 0.5. Both sums are exact
  // in binary, so plain equality holds.
  EXPECT_EQ(q->texCoords[0][1].x, 1.25f);
  EXPECT_EQ(q->texCoords[0][2].y, 0.5f);
  EXPECT_GT(q->Revision(), revision);
  EXPECT_EQ(ClumpTranslateUV(nullptr, 1, 1), 0);
}

TEST_F(Helpers, LoadClumpFileTakesEmittersOutOfTheSortedPass) {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd(dir.Path());
  // Writing a file makes the folder. Its spelling differs from the OBJETS3D used below, so the
  // lookups must ignore case and accept backslashes.
  dir.Write("Objets3D/keep", "");
  ASSERT_TRUE(modelwriter::WriteClumpFile("OBJETS3D\\boxes.dff", *clump));
  KitPtr<gfx::Clump> loaded(LoadClumpFile("boxes.dff", "OBJETS3D\\"));
  ASSERT_TRUE(loaded);
  EXPECT_STREQ(gfx::GetImagePath(), "OBJETS3D\\textures\\");
  // One entry per atomic in NamedBoxes order; emitter_a and dynalight01 lose the flag that new
  // atomics start with.
  const int sorted[] = {1, 1, 0, 0, 1, 1};
  for (size_t i = 0; i < loaded->Atomics().size(); ++i)
    EXPECT_EQ(RpAtomicExtInfosGetFlags(loaded->Atomics()[i]) & kExtInfosSorted, sorted[i]) << i;
  // A missing file, a name of 300 characters and a file without a clump chunk all end in null.
  EXPECT_EQ(LoadClumpFile("absent.dff", "OBJETS3D\\"), nullptr);
  EXPECT_EQ(LoadClumpFile(std::string(300, 'a').c_str(), "OBJETS3D\\"), nullptr);
  dir.Write("Objets3D/notaclump.dff", std::string(40, '\0'));
  EXPECT_EQ(LoadClumpFile("notaclump.dff", "OBJETS3D\\"), nullptr);
}

TEST(TexDictionaryFindOrLoad, ReadsOnceAndRestoresTheImagePath) {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd(dir.Path());
  dir.Write("Sfx/Textures/keep", "");
  gfx::Image pixel;
  pixel.width = pixel.height = 1;
  pixel.pixels = {1, 2, 3, 4};
  ASSERT_TRUE(gfx::WritePngImage("SFX\\TEXTURES\\flare.png", pixel));
  gfx::RegisterImageFormat("png", gfx::ReadPngImage);
  gfx::SetImagePath("ELSEWHERE\\");
  gfx::TexDictionary* dictionary = gfx::TexDictionary::Create();
  gfx::TexDictionary* current = gfx::TexDictionary::Create();
  gfx::TexDictionary::SetCurrent(current);

  gfx::Texture* t = TexDictionaryFindOrLoad("SFX\\TEXTURES\\", "flare", dictionary);
  ASSERT_NE(t, nullptr);
  // One of the two references is the caller's, given back by Destroy below; the other belongs to
  // the dictionary.
  EXPECT_EQ(t->RefCount(), 2);
  EXPECT_EQ(t->Dictionary(), dictionary);
  // The helper puts back the image path but not the current dictionary: it was set above and is
  // null now. A caller that needs one must set it again.
  EXPECT_EQ(gfx::TexDictionary::GetCurrent(), nullptr);
  EXPECT_STREQ(gfx::GetImagePath(), "ELSEWHERE\\");
  EXPECT_EQ(TexDictionaryFindOrLoad("SFX\\TEXTURES\\", "flare", dictionary), t);
  EXPECT_EQ(TexDictionaryFindOrLoad("SFX\\TEXTURES\\", "missing", dictionary), nullptr);
  // The path is restored after a failed load as well.
  EXPECT_STREQ(gfx::GetImagePath(), "ELSEWHERE\\");
  EXPECT_EQ(TexDictionaryFindOrLoad(nullptr, "flare", dictionary), nullptr);
  gfx::Texture::Destroy(t);
  gfx::TexDictionary::Destroy(dictionary);
  gfx::TexDictionary::Destroy(current);
  gfx::ClearImageFormats();
}

TEST(CameraProjection, PixelsOfThePerspectiveCamera) {
  KitPtr<gfx::Camera> camera(gfx::Camera::Create());
  KitPtr<gfx::Frame> frame(gfx::Frame::Create());
  camera->SetFrame(frame.get());
  gfx::Raster* raster = gfx::RasterCreate(640, 480, 32, gfx::RasterType::kCamera);
  camera->raster = raster;
  // The window holds half extents at distance 1, so at z = 10 the picture reaches 5 to each side
  // and 3.75 up and down. The corner point below uses just these values.
  camera->viewWindow = {0.5f, 0.375f};
  const gfx::V2d centre = CameraProjectPoint({0, 0, 10}, camera.get());
  EXPECT_NEAR(centre.x, 320, 1e-3f);
  EXPECT_NEAR(centre.y, 240, 1e-3f);
  // The frame's right axis points to the left of the picture, up to its top.
  const gfx::V2d corner = CameraProjectPoint({-5, 3.75f, 10}, camera.get());
  EXPECT_NEAR(corner.x, 640, 1e-3f);
  EXPECT_NEAR(corner.y, 0, 1e-3f);
  camera->projection = gfx::Projection::Parallel;
  const gfx::V2d parallel = CameraProjectPoint({0, 0, 10}, camera.get());
  // The parallel camera gives a fraction of the picture, 0.5 for its middle, where the perspective
  // one gives pixel 320.
  EXPECT_NEAR(parallel.x, 0.5f, 1e-5f);
  gfx::RasterDestroy(raster);
}

}  // namespace
