/*
 * Stands in for a drawing back end: overrides that leave a trace build a Call through Record, fill
 * in the fields that matter for its kind and pass it to Add, which decides when the old record is
 * dropped. Render states are kept aside in states_ and copied into each draw. Open and BeginUpdate
 * fail only on request, through the fail flags, and are recorded even then.
 */
#include "gfx/null/NullDevice.h"

#include "gfx/Engine.h"

namespace gfx::null {
namespace {

Call Record(Call::Kind kind, const Raster* raster = nullptr, int flags = 0) {
  Call call;
  call.kind = kind;
  call.raster = raster;
  call.flags = flags;
  return call;
}

}  // namespace

NullDevice::NullDevice() {
  displays.push_back({"Null display", {{640, 480, 32, 0}, {640, 480, 16, kVideoModeExclusive},
                                       {640, 480, 32, kVideoModeExclusive}, {800, 600, 32, kVideoModeExclusive}}});
}

bool NullDevice::Open(void*) {
  Add(Record(Call::Kind::kOpen));
  return !failOpen;
}

void NullDevice::Close() { Add(Record(Call::Kind::kClose)); }

bool NullDevice::Start() {
  Add(Record(Call::Kind::kStart));
  return true;
}

void NullDevice::Stop() { Add(Record(Call::Kind::kStop)); }

// Clearing waits for the call after a show, so a test can still read the finished frame: with
// clear, show, draw, the record holds clear and show after the second call and only the draw after
// the third. shown_ is tested before it is updated because it describes the previous call.
void NullDevice::Add(const Call& call) {
  if (shown_ && !keepWholeRecord) calls.clear();
  shown_ = call.kind == Call::Kind::kShowRaster;
  calls.push_back(call);
}

std::vector<SubSystem> NullDevice::QueryDisplays() { return displays; }

bool NullDevice::ApplyVideoMode(const VideoMode& mode) {
  Call call = Record(Call::Kind::kApplyVideoMode);
  call.mode = mode;
  Add(call);
  return true;
}

bool NullDevice::CameraClear(const CameraView& camera, Rgba color, int flags) {
  Call call = Record(Call::Kind::kClear, camera.frameBuffer, flags);
  call.color = color;
  call.farClip = camera.farClip;
  Add(call);
  return true;
}

bool NullDevice::BeginUpdate(const CameraView& camera) {
  Call call = Record(Call::Kind::kBeginUpdate, camera.frameBuffer);
  call.farClip = camera.farClip;
  call.fogDistance = camera.fogDistance;
  call.behindAll = camera.behindAll;
  Add(call);
  return !failBeginUpdate;
}

void NullDevice::EndUpdate() { Add(Record(Call::Kind::kEndUpdate)); }

bool NullDevice::ShowRaster(const Raster& raster, bool waitVSync) {
  Add(Record(Call::Kind::kShowRaster, &raster, waitVSync ? 1 : 0));
  return true;
}

bool NullDevice::StretchRaster(const Raster&, const Raster& to) {
  Add(Record(Call::Kind::kStretchRaster, &to));
  return true;
}

// Leaves no call of its own: a change shows up only in the states copied by later draws. State 0,
// negative numbers and those from kRenderStateCount up are ignored.
void NullDevice::SetRenderState(int state, uint32_t value) {
  if (state > 0 && state < kRenderStateCount) states_.value[state] = value;
}

void NullDevice::Draw(const DrawBatch& batch) {
  Call call = Record(Call::Kind::kDraw);
  call.states = states_;
  call.batch = batch;
  Add(call);
}

void NullDevice::ReleaseRaster(Raster&) {}

std::vector<uint8_t> NullDevice::ReadRaster(const Raster&) { return {}; }

std::vector<Call::Kind> NullDevice::Kinds() const {
  std::vector<Call::Kind> kinds;
  for (const Call& c : calls)
    if (c.kind != Call::Kind::kDraw) kinds.push_back(c.kind);
  return kinds;
}

std::unique_ptr<Device> CreateNullDevice() { return std::make_unique<NullDevice>(); }

// The cast gives null for a back end of another type, and also for a null device pointer.
NullDevice* CurrentNullDevice() { return dynamic_cast<NullDevice*>(EngineDevice()); }

}  // namespace gfx::null
