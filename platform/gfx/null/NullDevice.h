#pragma once
#include <memory>
#include <vector>

#include "gfx/Device.h"

namespace gfx::null {

// One call the engine made on the back end, with what tests check of it.
struct Call {
  enum class Kind { kOpen, kClose, kStart, kStop, kApplyVideoMode, kClear, kBeginUpdate, kEndUpdate, kShowRaster, kDraw };
  Kind kind = Kind::kOpen;
  const Raster* raster = nullptr;  // clear, begin update: the camera's frame buffer; show: the raster
  int flags = 0;                   // clear flags; show: 1 when waiting for the vertical retrace
  Rgba color;                      // clear colour
  float farClip = 0;               // clear, begin update
  float fogDistance = 0;           // begin update
  VideoMode mode;                  // apply video mode
  RenderStates states;             // draw: the states in force
  DrawBatch batch;                 // draw: the batch (its pointers are not kept alive)
};

// Draws nothing and records every call, for tests that need no image.
class NullDevice : public Device {
 public:
  std::vector<Call> calls;
  std::vector<SubSystem> displays;  // what QueryDisplays reports
  bool failOpen = false;
  bool failBeginUpdate = false;

  NullDevice();
  bool Open(void* window) override;
  void Close() override;
  bool Start() override;
  void Stop() override;
  std::vector<SubSystem> QueryDisplays() override;
  bool ApplyVideoMode(const VideoMode& mode) override;
  bool CameraClear(const CameraView& camera, Rgba color, int flags) override;
  bool BeginUpdate(const CameraView& camera) override;
  void EndUpdate() override;
  bool ShowRaster(const Raster& raster, bool waitVSync) override;
  void SetRenderState(int state, uint32_t value) override;
  void Draw(const DrawBatch& batch) override;
  void ReleaseRaster(Raster& raster) override;
  std::vector<uint8_t> ReadRaster(const Raster& raster) override;

  // The kinds of the recorded calls, in order, without draws.
  std::vector<Call::Kind> Kinds() const;

 private:
  RenderStates states_;
};

std::unique_ptr<Device> CreateNullDevice();

// The engine's back end when it is the null one, else null.
NullDevice* CurrentNullDevice();

}  // namespace gfx::null
