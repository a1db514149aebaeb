#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "render/TRenderEngine.h"
#include "gfx/Engine.h"
#include "gfx/null/NullDevice.h"

// A render engine opened and started on a back end, as gTRenderEngine.
class EngineFixture : public ::testing::Test {
 protected:
  explicit EngineFixture(gfx::DeviceFactory factory) : factory_(factory) {}

  void SetUp() override {
    gfx::SetDeviceFactory(factory_);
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

 private:
  gfx::DeviceFactory factory_;
};

// The same on the null back end, which records what it is asked to draw.
class NullEngineFixture : public EngineFixture {
 protected:
  NullEngineFixture() : EngineFixture(gfx::null::CreateNullDevice) {}
};
