#pragma once
#include <memory>
#include <vector>

#include "ScreenFixture.h"

// The null back end keeping a copy of the vertices of every screen-space draw, which the
// recorded calls do not keep alive.
class GlyphRecordingDevice : public gfx::null::NullDevice {
 public:
  void Draw(const gfx::DrawBatch& batch) override {
    NullDevice::Draw(batch);
    if (batch.screenSpace) draws.emplace_back(batch.vertices, batch.vertices + batch.vertexCount);
  }
  std::vector<std::vector<gfx::Vertex>> draws;
};

inline std::unique_ptr<gfx::Device> CreateGlyphRecordingDevice() { return std::make_unique<GlyphRecordingDevice>(); }

// The screen on that back end.
class GlyphScreenFixture : public ScreenFixture {
 protected:
  GlyphScreenFixture() : ScreenFixture(CreateGlyphRecordingDevice) {}
  void SetUp() override {
    ScreenFixture::SetUp();
    static_cast<GlyphRecordingDevice*>(device)->draws.clear();
  }

  // The vertices of each draw since the last look.
  std::vector<std::vector<gfx::Vertex>> TakeVertices() {
    std::vector<std::vector<gfx::Vertex>> draws;
    draws.swap(static_cast<GlyphRecordingDevice*>(device)->draws);
    device->calls.clear();
    return draws;
  }
};
