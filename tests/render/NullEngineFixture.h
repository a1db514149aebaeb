#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "app/TRenderEngine.h"
#include "gfx/Engine.h"
#include "gfx/null/NullDevice.h"

// A render engine opened and started on the null back end, as gTRenderEngine.
class NullEngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
    engine = std::make_unique<TRenderEngine>();
    ASSERT_EQ(engine->Open(nullptr), 1);
    ASSERT_EQ(engine->Start(), 1);
    gTRenderEngine = engine.get();
  }
  void TearDown() override {
    gTRenderEngine = nullptr;
    engine.reset();
  }

  std::unique_ptr<TRenderEngine> engine;
};
