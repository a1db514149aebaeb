#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/AppState.h"
#include "render/TRenderEngine.h"
#include "demodata/DemoTrack.h"
#include "gfx/Device.h"
#include "gfx/Engine.h"
#include "gfx/Raster.h"
#include "gfx/gl/GlDevice.h"
#include "race/TTrack.h"
#include "sfx/SfxRenderCallbacks.h"
#include "support/TempDir.h"

namespace {

// The demo game's track drawn by the race render on GL, from the race camera's start place.
class DemoPicture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  void SetUp() override {
    cd.emplace(dir.Path());
    std::filesystem::copy(SV_DEMO_DATA, dir.Path(), std::filesystem::copy_options::recursive);
    ASSERT_TRUE(demodata::WriteDemoData(dir.Path().string()));
    gfx::SetDeviceFactory(gfx::gl::CreateGlDevice);
    gWindowWidth = kWidth;
    gWindowHeight = kHeight;
    engine = std::make_unique<TRenderEngine>();
    ASSERT_EQ(engine->Open(nullptr), 1);
    ASSERT_EQ(engine->Start(), 1);
    gTRenderEngine = engine.get();
    InstallSfxRenderCallbacks();
    ASSERT_EQ(engine->CreateInterfaceWorld(), 1);
  }
  void TearDown() override {
    gTRenderEngine = nullptr;
    engine.reset();
    cd.reset();
  }

  // RGB of a pixel, y from the top.
  std::vector<int> Pixel(const std::vector<uint8_t>& pixels, int x, int y) const {
    const size_t at = (static_cast<size_t>(y) * kWidth + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
  }

  static bool Near(const std::vector<int>& rgb, const std::vector<int>& want) {
    for (size_t i = 0; i < 3; ++i)
      if (std::abs(rgb[i] - want[i]) > 3) return false;
    return true;
  }

  testsupport::TempDir dir;
  std::optional<testsupport::ScopedCurrentDir> cd;
  std::unique_ptr<TRenderEngine> engine;
};

TEST_F(DemoPicture, ShowsSkyAboveAndTheRoadAhead) {
  TTrack track("Demo");
  ASSERT_TRUE(track.IsLoaded());
  ASSERT_EQ(engine->RenderRace(), 1);
  const std::vector<uint8_t> pixels = gfx::EngineDevice()->ReadRaster(*engine->cameraRaster);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight * 4));
  // Nothing stands above the horizon at the top: the picture is cleared to the fog colour there.
  EXPECT_TRUE(Near(Pixel(pixels, kWidth / 2, 1), {150, 185, 220}));
  // Straight down the middle: the road just ahead, one of its two greys.
  const std::vector<int> road = Pixel(pixels, kWidth / 2, kHeight - 2);
  EXPECT_TRUE(Near(road, {62, 62, 70}) || Near(road, {78, 78, 86})) << road[0] << " " << road[1] << " " << road[2];
  // The start arch spans the road ahead, above the horizon.
  bool arch = false;
  for (int y = 0; y < kHeight / 2; ++y) arch = arch || Near(Pixel(pixels, kWidth / 2, y), {230, 190, 40});
  EXPECT_TRUE(arch);
}

}  // namespace
