#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gfx/Engine.h"
#include "gfx/Raster.h"
#include "gfx/Render.h"
#include "gfx/gl/GlDevice.h"

// RGBA of a pixel of a raster drawn on the started back end, x from the left and y from the top;
// empty when it cannot be read.
inline std::vector<int> ReadPixel(const gfx::Raster& raster, int x, int y) {
  const std::vector<uint8_t> pixels = gfx::EngineDevice()->ReadRaster(raster);
  const size_t at = (static_cast<size_t>(y) * raster.width + x) * 4;
  if (pixels.size() < at + 4) return {};
  return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

// A started GL kit drawing into a small camera raster with depth, read back after each pass.
class GlFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  void SetUp() override {
    static const gfx::MemoryFunctions memory{std::malloc, std::free, std::realloc, std::calloc};
    gfx::SetDeviceFactory(gfx::gl::CreateGlDevice);
    ASSERT_TRUE(gfx::EngineInit(&memory));
    ASSERT_TRUE(gfx::EngineOpen(nullptr));
    ASSERT_TRUE(gfx::EngineStart());
    frame = gfx::RasterCreate(kWidth, kHeight, 32, gfx::RasterType::kCamera);
    depth = gfx::RasterCreate(kWidth, kHeight, 24, gfx::RasterType::kZBuffer);
    view.frameBuffer = frame;
    view.zBuffer = depth;
  }

  void TearDown() override {
    gfx::RasterDestroy(frame);
    gfx::RasterDestroy(depth);
    gfx::EngineStop();
    gfx::EngineClose();
    gfx::EngineTerm();
  }

  // RGBA of a pixel, x from the left and y from the top.
  std::vector<int> Pixel(int x, int y, const gfx::Raster* raster = nullptr) {
    return ReadPixel(raster ? *raster : *frame, x, y);
  }

  gfx::Raster* frame = nullptr;
  gfx::Raster* depth = nullptr;
  gfx::CameraView view;
};

// Each channel within a small tolerance of the expected value.
MATCHER_P4(NearRgba, r, g, b, a, "") {
  const int want[4] = {r, g, b, a};
  if (arg.size() != 4) return false;
  for (int i = 0; i < 4; ++i)
    if (std::abs(arg[i] - want[i]) > 3) return false;
  return true;
}
