/*
 * Checks the line batches that the wire-drawing functions emit for a box and a sphere, by reading
 * the null device's call record instead of pixels. The fixture opens an engine on that device and
 * begins a camera update before each test, then empties the record. Draws then filters what the
 * test itself caused down to draw calls.
 */
#include <gtest/gtest.h>

#include <memory>

#include "render/TRenderEngine.h"
#include "render/WireDrawing.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Engine.h"
#include "gfx/Frame.h"
#include "gfx/Raster.h"
#include "gfx/null/NullDevice.h"

namespace {

using Kind = gfx::null::Call::Kind;

// Line batches drawn inside a camera update on the recording back end.
class WireDrawing : public ::testing::Test {
 protected:
  // The device factory has to be set before the engine opens, since CurrentNullDevice is expected
  // to be the device made then. Clearing the calls last drops what the setup itself recorded, so
  // draw counts start from zero.
  void SetUp() override {
    gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
    engine = std::make_unique<TRenderEngine>();
    ASSERT_EQ(engine->Open(nullptr), 1);
    ASSERT_EQ(engine->Start(), 1);
    raster = gfx::RasterCreate(64, 48, 32, gfx::RasterType::kCamera);
    camera = gfx::Camera::Create();
    camera->SetFrame(gfx::Frame::Create());
    camera->raster = raster;
    ASSERT_TRUE(gfx::CameraBeginUpdate(camera));
    device = gfx::null::CurrentNullDevice();
    device->calls.clear();
  }
  // The frame is fetched before the camera is destroyed because it is destroyed separately and
  // could not be reached through the camera afterwards.
  void TearDown() override {
    gfx::CameraEndUpdate(camera);
    gfx::Frame* f = camera->GetFrame();
    gfx::Camera::Destroy(camera);
    gfx::Frame::Destroy(f);
    gfx::RasterDestroy(raster);
    engine.reset();
  }
  // The pointers refer into the device's own record, so call this after the drawing under test and
  // do not clear the record while using the result.
  std::vector<const gfx::null::Call*> Draws() const {
    std::vector<const gfx::null::Call*> out;
    for (const auto& c : device->calls)
      if (c.kind == Kind::kDraw) out.push_back(&c);
    return out;
  }
  std::unique_ptr<TRenderEngine> engine;
  gfx::Raster* raster = nullptr;
  gfx::Camera* camera = nullptr;
  gfx::null::NullDevice* device = nullptr;
};

// Twelve edges at two indices each make 24, while the eight corners are shared between edges. A
// null box returns 0.
TEST_F(WireDrawing, ABoxIsOneListOfTwelveYellowEdges) {
  const gfx::BBox box{{1, 2, 3}, {-1, -2, -3}};
  EXPECT_EQ(BBoxDrawWire(&box, nullptr), 1);
  const auto draws = Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->batch.primitive, gfx::Primitive::kLineList);
  EXPECT_EQ(draws[0]->batch.indexCount, 24);
  EXPECT_EQ(draws[0]->batch.vertexCount, 8);
  EXPECT_EQ(BBoxDrawWire(nullptr, nullptr), 0);
}

TEST_F(WireDrawing, ASphereIsCapsAndBandsOfOutlines) {
  const gfx::Sphere sphere{{0, 0, 0}, 2};
  EXPECT_EQ(SphereDrawWire(&sphere, 3, 8, nullptr), 0);  // too few rings
  EXPECT_EQ(SphereDrawWire(&sphere, 4, 6, nullptr), 1);
  // Two caps of 6 triangles and 2 bands of 6 quads.
  const auto draws = Draws();
  // The first six draws are one cap, so index 6 is the first draw after it. A triangle outline is
  // 3 edges, or 6 indices, and a quad outline 4 edges, or 8.
  ASSERT_EQ(draws.size(), 24u);
  EXPECT_EQ(draws.front()->batch.indexCount, 6);
  EXPECT_EQ(draws[6]->batch.indexCount, 8);
}

}  // namespace
