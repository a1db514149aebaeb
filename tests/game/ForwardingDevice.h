/*
 * Wraps one device that it owns and passes arguments and results through unchanged. It keeps no
 * state besides that device, so any order of calls is the one the wrapped device asks for.
 */
#pragma once
// A back end of the graphics kit that hands every call to another one, for tests and benchmarks
// that watch what the game draws and shows: they override the calls they look at.
#include <memory>
#include <utility>
#include <vector>

#include "gfx/Device.h"

namespace gametest {

// An override in a derived class replaces the forwarding, so the call reaches the wrapped device
// only if the override passes it on.
class ForwardingDevice : public gfx::Device {
 public:
  // Takes ownership; the pointer must not be null, as the forwarding methods dereference it
  // unchecked.
  explicit ForwardingDevice(std::unique_ptr<gfx::Device> inner) : inner_(std::move(inner)) {}

  bool Open(void* window) override { return inner_->Open(window); }
  // The wrapped device is closed but not destroyed; that happens with this object.
  void Close() override { inner_->Close(); }
  bool Start() override { return inner_->Start(); }
  void Stop() override { inner_->Stop(); }
  std::vector<gfx::SubSystem> QueryDisplays() override { return inner_->QueryDisplays(); }
  bool ApplyVideoMode(const gfx::VideoMode& mode) override { return inner_->ApplyVideoMode(mode); }
  bool CameraClear(const gfx::CameraView& camera, gfx::Rgba color, int flags) override {
    return inner_->CameraClear(camera, color, flags);
  }
  bool BeginUpdate(const gfx::CameraView& camera) override { return inner_->BeginUpdate(camera); }
  void EndUpdate() override { inner_->EndUpdate(); }
  bool ShowRaster(const gfx::Raster& raster, bool waitVSync) override { return inner_->ShowRaster(raster, waitVSync); }
  bool StretchRaster(const gfx::Raster& from, const gfx::Raster& to) override { return inner_->StretchRaster(from, to); }
  void SetRenderState(int state, uint32_t value) override { inner_->SetRenderState(state, value); }
  void Draw(const gfx::DrawBatch& batch) override { inner_->Draw(batch); }
  void ReleaseRaster(gfx::Raster& raster) override { inner_->ReleaseRaster(raster); }
  std::vector<uint8_t> ReadRaster(const gfx::Raster& raster) override { return inner_->ReadRaster(raster); }
  bool GetDrawableSize(int* width, int* height) override { return inner_->GetDrawableSize(width, height); }

 protected:
  // For overrides to pass a call on: Inner().Draw(batch) skips the derived class's own Draw, where
  // a plain Draw(batch) inside it would recurse.
  gfx::Device& Inner() { return *inner_; }

 private:
  // Destroyed after a derived class's members, so its destructor can still use Inner().
  std::unique_ptr<gfx::Device> inner_;
};

}  // namespace gametest
