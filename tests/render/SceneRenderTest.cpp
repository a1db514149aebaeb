/*
 * Draws small scenes through the GL fixture and reads single pixels back to check lighting,
 * texturing, visibility, the camera's frame and static world geometry. SetUp points a camera at
 * the fixture's colour and depth rasters, each test adds squares, lights or sector triangles, and
 * Render clears and draws the world. The centre pixel shows what is nearest on the view axis,
 * while pixel (2, 2) shows what fills the background. TearDown releases what the tests put in the
 * atomics and lights lists.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GlFixture.h"
#include "SquareAtomic.h"
#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Geometry.h"
#include "gfx/Light.h"
#include "gfx/Material.h"
#include "gfx/Texture.h"
#include "gfx/World.h"

namespace {

// A world seen by a camera at the origin looking along +z, with one square atomic facing it.
class SceneRender : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    world = gfx::World::Create({{1000, 1000, 1000}, {-1000, -1000, -1000}});
    camera = gfx::Camera::Create();
    camera->SetFrame(gfx::Frame::Create());
    camera->raster = frame;
    camera->zRaster = depth;
    // Half the view's extent at depth 1: at depth 10 the camera sees x from -5 to 5 and y from
    // -3.75 to 3.75. The squares' sizes below are chosen against this.
    camera->viewWindow = {0.5f, 0.375f};
    camera->farPlane = 100;
    camera->fogPlane = 50;
    world->AddCamera(camera);
  }
  void TearDown() override {
    DestroyAtomicsWithFrames(atomics);
    for (gfx::Light* l : lights) gfx::Light::Destroy(l);
    // Read before the camera goes, since the frame is destroyed separately and could not be
    // reached afterwards.
    gfx::Frame* f = camera->GetFrame();
    gfx::Camera::Destroy(camera);
    gfx::Frame::Destroy(f);
    gfx::World::Destroy(world);
    GlFixture::TearDown();
  }

  // A square of half size h at depth z with one material; the caller sets colours and texture.
  gfx::Atomic* AddSquare(float z, float h, uint32_t flags, gfx::Material* material) {
    // The caller's material reference passes to the geometry, so a test must not destroy the
    // material itself.
    gfx::Atomic* a = CreateSquareAtomic(z, h, flags, material);
    world->AddAtomic(a);
    atomics.push_back(a);
    return a;
  }

  void Render() {
    // Depth is cleared along with colour, so that a test's second Render is not hidden by what the
    // first one drew.
    ASSERT_TRUE(gfx::CameraClear(camera, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ));
    ASSERT_TRUE(gfx::CameraBeginUpdate(camera));
    EXPECT_EQ(gfx::CurrentCameraObject(), camera);
    world->Render();
    gfx::CameraEndUpdate(camera);
    EXPECT_EQ(gfx::CurrentCameraObject(), nullptr);
  }

  gfx::World* world = nullptr;
  gfx::Camera* camera = nullptr;
  std::vector<gfx::Atomic*> atomics;
  std::vector<gfx::Light*> lights;
};

TEST_F(SceneRender, LitTexturedAtomicTimesMaterialColour) {
  gfx::Raster* raster = gfx::RasterCreate(1, 1, 32, gfx::RasterType::kTexture);
  uint8_t* p = gfx::RasterLock(raster);
  p[0] = p[1] = p[2] = 200;
  p[3] = 255;
  gfx::RasterUnlock(raster);
  gfx::Material* material = gfx::Material::Create();
  gfx::Texture* texture = gfx::Texture::Create(raster);
  material->SetTexture(texture);
  // The material holds a reference of its own, so the test gives up the one from Create.
  gfx::Texture::Destroy(texture);
  material->color = {255, 128, 255, 255};
  // The prelit colours are black, so the ambient light alone decides how bright the square is.
  AddSquare(10, 4, gfx::kGeometryTextured | gfx::kGeometryPrelit | gfx::kGeometryLight |
                       gfx::kGeometryModulateMaterialColor, material);
  gfx::Light* ambient = gfx::Light::Create(gfx::Light::Type::Ambient);
  ambient->color = {0.5f, 0.5f, 0.5f, 1};
  world->AddLight(ambient);
  lights.push_back(ambient);
  Render();
  // Texel 200 times light 0.5 gives 100; green is scaled by the material's 128 / 255 as well,
  // which gives 50.
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(100, 50, 100, 255));
  EXPECT_TRUE(gfx::CameraShowRaster(camera, false));
}

TEST_F(SceneRender, TextureWithoutImageDrawsUntexturedAndHiddenAtomicsNotAtAll) {
  gfx::Material* material = gfx::Material::Create();
  gfx::Texture* missing = gfx::Texture::Create(nullptr);
  material->SetTexture(missing);
  gfx::Texture::Destroy(missing);
  gfx::Atomic* near = AddSquare(10, 1, 0, material);
  gfx::Material* red = gfx::Material::Create();
  red->color = {255, 0, 0, 255};
  // At depth 20 the view reaches 10 across and 7.5 up, so a half size of 20 fills it to the
  // corners, while the near square covers just the middle.
  AddSquare(20, 20, gfx::kGeometryModulateMaterialColor, red);
  Render();
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(255, 255, 255, 255));
  EXPECT_THAT(Pixel(2, 2), NearRgba(255, 0, 0, 255));
  // The atomic stays in the world; with the flag gone, the red square behind it shows at the
  // centre.
  near->flags &= ~gfx::kAtomicRender;
  Render();
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(255, 0, 0, 255));
}

TEST_F(SceneRender, CameraFrameMovesTheView) {
  gfx::Material* material = gfx::Material::Create();
  AddSquare(10, 1, 0, material);
  // Turned half round, the camera looks away from the square.
  camera->GetFrame()->Rotate({0, 1, 0}, 180, gfx::CombineOp::Replace);
  Render();
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(0, 0, 0, 255));
  // Moved behind it and turned back, it sees the square again.
  camera->GetFrame()->Rotate({0, 1, 0}, 0, gfx::CombineOp::Replace);
  // From z = 5 the square at z = 10 lies five units ahead, and the view is 2.5 wide to each side
  // there.
  camera->GetFrame()->Translate({0, 0, 5}, gfx::CombineOp::Postcombine);
  Render();
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(255, 255, 255, 255));
}

}  // namespace

namespace {

TEST_F(SceneRender, WorldSectorsDrawTheirStaticGeometryBeforeTheAtomics) {
  gfx::WorldSector* sector = world->Sectors().front();
  const float xy[4][2] = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
  for (const auto& p : xy) {
    sector->vertices.push_back({p[0], p[1], 30});
    sector->prelit.push_back({0, 0, 255, 255});
  }
  sector->triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
  gfx::Material* material = gfx::Material::Create();
  // The sector's triangles name material 0, so the world's list needs an entry before it is drawn.
  world->AddMaterial(material);
  gfx::Material::Destroy(material);
  world->flags = gfx::kGeometryPrelit;
  gfx::Material* white = gfx::Material::Create();
  AddSquare(10, 1, 0, white);
  Render();
  // At depth 30 the view reaches 15 by 11.25, so the sector's blue square of half size 20 covers
  // the corner.
  EXPECT_THAT(Pixel(2, 2), NearRgba(0, 0, 255, 255));
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(255, 255, 255, 255));
}

}  // namespace
