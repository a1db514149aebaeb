#include <gtest/gtest.h>

#include <vector>

#include "frontend/TDisplayAnchors.h"
#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Raster.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "render/NullEngineFixture.h"
#include "render/VirtualScreen.h"

namespace {

// The display's items before a camera looking down +z from 100 units away, drawn on pictures of
// several sizes.
class DisplayAnchors : public NullEngineFixture {
 protected:
  void SetUp() override {
    NullEngineFixture::SetUp();
    camera = gfx::Camera::Create();
    camera->SetFrame(gfx::Frame::Create());
    camera->GetFrame()->Translate({0, 0, -100}, gfx::CombineOp::Replace);
    camera->viewWindow = {0.4f, 0.3f};
    camera->fitsRaster = true;  // as the interface camera: a wider picture sees wider
    DrawOn(640, 480);
  }
  void TearDown() override {
    manager.reset();
    for (gfx::Clump* clump : clumps) gfx::Clump::Destroy(clump);
    gfx::Frame* frame = camera->GetFrame();
    gfx::Camera::Destroy(camera);
    gfx::Frame::Destroy(frame);
    gfx::RasterDestroy(raster);
    NullEngineFixture::TearDown();
  }

  void DrawOn(int width, int height) {
    gfx::RasterDestroy(raster);
    raster = gfx::RasterCreate(width, height, 0, gfx::RasterType::kCamera);
    camera->raster = raster;
  }
  TEntity* Item(const char* name, gfx::V3d at) {
    TEntity* entity = manager->CreateEntity(kEntityInterface, name, nullptr, nullptr, 0);
    entity->clump = clumps.emplace_back(gfx::Clump::Create());
    entity->clump->SetFrame(gfx::Frame::Create());
    entity->clump->GetFrame()->Translate(at, gfx::CombineOp::Replace);
    return entity;
  }
  // Where the entity is drawn on the picture, in pixels from its lower left corner.
  gfx::V2d Pixel(const TEntity* entity) {
    const gfx::V3d q = gfx::TransformPoint(entity->clump->GetFrame()->GetLTM().pos, camera->ViewMatrix());
    const float width = static_cast<float>(raster->width), height = static_cast<float>(raster->height);
    return {q.x / q.z * width, height - q.y / q.z * height};
  }
  static void ExpectAt(gfx::V2d pixel, gfx::V2d expected) {
    EXPECT_NEAR(pixel.x, expected.x, 0.01f);
    EXPECT_NEAR(pixel.y, expected.y, 0.01f);
  }

  std::unique_ptr<TEntityManager> manager = std::make_unique<TEntityManager>();
  std::vector<gfx::Clump*> clumps;
  gfx::Camera* camera = nullptr;
  gfx::Raster* raster = nullptr;
  TDisplayAnchors anchors;
};

TEST_F(DisplayAnchors, ItemsAreAnchoredAtEachPictureAndTheirOffsetsWorkedOutOnlyWhenWhatTheyDependOnChanges) {
  TEntity* gauge = Item("gauge", {30, -20, 0});
  // On the 640 x 480 picture the screen is the picture: its places are its pixels, and no item moves.
  const gfx::V2d gaugePlace = Pixel(gauge);
  ASSERT_LT(gaugePlace.x, 640 / 3) << "the gauge lies in the screen's left third";
  ASSERT_LT(gaugePlace.y, 480 / 3) << "and in its bottom third";
  const gfx::Matrix gaugeMatrix = gauge->clump->GetFrame()->GetMatrix();
  anchors.Apply(manager.get(), camera);
  ExpectAt(Pixel(gauge), gaugePlace);
  anchors.Restore();
  EXPECT_EQ(anchors.Fits(), 1u);
  anchors.Apply(manager.get(), camera);
  anchors.Restore();
  EXPECT_EQ(anchors.Fits(), 1u) << "nothing changed";

  // A wide picture: the gauge keeps its distance to the lower left corner, at every picture.
  DrawOn(1280, 720);
  const VirtualScreen wide(1280, 720);
  for (int picture = 0; picture < 2; ++picture) {
    anchors.Apply(manager.get(), camera);
    ExpectAt(Pixel(gauge), wide.ToAnchoredPixels(gaugePlace.x, gaugePlace.y));
    anchors.Restore();
    EXPECT_EQ(gauge->clump->GetFrame()->GetMatrix(), gaugeMatrix) << "put back where the logic left it";
    EXPECT_EQ(anchors.Fits(), 2u);
  }

  // An item that joins the display is anchored from its first picture on.
  TEntity* lap = Item("lap", {-30, 20, 0});
  const gfx::V2d lapPlace = wide.FromPixels(Pixel(lap).x, Pixel(lap).y);
  ASSERT_GT(lapPlace.x, 640 * 2 / 3) << "the lap lies in the screen's right third";
  anchors.Apply(manager.get(), camera);
  ExpectAt(Pixel(lap), wide.ToAnchoredPixels(lapPlace.x, lapPlace.y));
  ExpectAt(Pixel(gauge), wide.ToAnchoredPixels(gaugePlace.x, gaugePlace.y));
  anchors.Restore();
  EXPECT_EQ(anchors.Fits(), 3u);

  // A tall picture, then an item gone: the one left is anchored anew, the gone one not touched.
  DrawOn(480, 640);
  const VirtualScreen tall(480, 640);
  ASSERT_EQ(manager->DeleteEntity("gauge"), 1);
  manager->DestroyDeleted();
  anchors.Apply(manager.get(), camera);
  ExpectAt(Pixel(lap), tall.ToAnchoredPixels(lapPlace.x, lapPlace.y));
  anchors.Restore();
  EXPECT_EQ(anchors.Fits(), 4u);
}

}  // namespace
