#pragma once
#include <memory>
#include <vector>

#include "gfx/Device.h"

namespace gfx::null {

// One call the engine made on the back end, with what tests check of it.
struct Call {
  enum class Kind { kOpen, kClose, kStart, kStop, kApplyVideoMode, kClear, kBeginUpdate, kEndUpdate, kShowRaster, kStretchRaster, kDraw };
  Kind kind = Kind::kOpen;
  // clear, begin update: the camera's frame buffer; show: the raster; stretch: the one drawn on
  const Raster* raster = nullptr;
  int flags = 0;                   // clear flags; show: 1 when waiting for the vertical retrace
  Rgba color;                      // clear colour
  float farClip = 0;               // clear, begin update
  float fogDistance = 0;           // begin update
  bool behindAll = false;          // begin update
  VideoMode mode;                  // apply video mode
  RenderStates states;             // draw: the states in force
  DrawBatch batch;                 // draw: the batch (its pointers are not kept alive)
};

// Draws nothing and records its calls, for tests that need no image. The record holds the calls
// since the last shown picture: the first call after a show starts it afresh, keeping its storage,
// so that a race of any length costs one frame's record. A test that reads across shown pictures
// turns on keepWholeRecord; clearing the record is the test's own business then.
class NullDevice : public Device {
 public:
  std::vector<Call> calls;
  bool keepWholeRecord = false;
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
  bool StretchRaster(const Raster& from, const Raster& to) override;
  void SetRenderState(int state, uint32_t value) override;
  void Draw(const DrawBatch& batch) override;
  void ReleaseRaster(Raster& raster) override;
  std::vector<uint8_t> ReadRaster(const Raster& raster) override;

  // The kinds of the recorded calls, in order, without draws.
  std::vector<Call::Kind> Kinds() const;

 private:
  void Add(const Call& call);

  RenderStates states_;
  bool shown_ = false;  // the last recorded call showed a picture
};

std::unique_ptr<Device> CreateNullDevice();

// The engine's back end when it is the null one, else null.
NullDevice* CurrentNullDevice();

}  // namespace gfx::null
