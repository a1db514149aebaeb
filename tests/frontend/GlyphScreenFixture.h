#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ScreenFixture.h"

// The null back end keeping a copy of the vertices and indices of every screen-space draw, which
// the recorded calls do not keep alive.
class GlyphRecordingDevice : public gfx::null::NullDevice {
 public:
  void Draw(const gfx::DrawBatch& batch) override {
    NullDevice::Draw(batch);
    if (!batch.screenSpace) return;
    draws.emplace_back(batch.vertices, batch.vertices + batch.vertexCount);
    indices.emplace_back(batch.indices, batch.indices + batch.indexCount);
  }
  std::vector<std::vector<gfx::Vertex>> draws;
  std::vector<std::vector<uint32_t>> indices;
};

inline std::unique_ptr<gfx::Device> CreateGlyphRecordingDevice() { return std::make_unique<GlyphRecordingDevice>(); }

// The screen on that back end.
class GlyphScreenFixture : public ScreenFixture {
 protected:
  GlyphScreenFixture() : ScreenFixture(CreateGlyphRecordingDevice) {}
  void SetUp() override {
    ScreenFixture::SetUp();
    static_cast<GlyphRecordingDevice*>(device)->draws.clear();
    static_cast<GlyphRecordingDevice*>(device)->indices.clear();
  }

  // The vertices of each draw since the last look.
  std::vector<std::vector<gfx::Vertex>> TakeVertices() {
    std::vector<std::vector<gfx::Vertex>> draws;
    draws.swap(static_cast<GlyphRecordingDevice*>(device)->draws);
    static_cast<GlyphRecordingDevice*>(device)->indices.clear();
    device->calls.clear();
    return draws;
  }

  // The triangle indices of each draw since the last look; its vertices are dropped with them.
  std::vector<std::vector<uint32_t>> TakeIndices() {
    std::vector<std::vector<uint32_t>> indices;
    indices.swap(static_cast<GlyphRecordingDevice*>(device)->indices);
    TakeVertices();
    return indices;
  }
};
