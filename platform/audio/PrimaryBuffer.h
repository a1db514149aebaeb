#pragma once
#include <memory>

#include "audio/AlContext.h"
#include "audio/Device.h"

namespace audio::detail {

// The primary buffer stands for the mixer's output: its volume is the master level, its format
// is kept for the asking (the mixer's own rate does not change), and it carries the listener.
class PrimaryBuffer final : public Buffer, public Listener {
 public:
  PrimaryBuffer(std::shared_ptr<Context> context, uint32_t flags);

  Result Play(uint32_t flags) override;
  Result Stop() override;
  Result GetStatus(uint32_t* status) override;
  Result GetCurrentPosition(uint32_t* play, uint32_t* write) override;
  Result SetCurrentPosition(uint32_t position) override;
  Result SetVolume(int32_t volume) override;
  Result GetVolume(int32_t* volume) override;
  Result SetPan(int32_t pan) override;
  Result GetPan(int32_t* pan) override;
  Result SetFrequency(uint32_t frequency) override;
  Result GetFrequency(uint32_t* frequency) override;
  Result SetFormat(const WaveFormat& format) override;
  Result GetFormat(WaveFormat* format) override;
  Result GetCaps(BufferCaps* caps) override;
  Result Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
              uint32_t* bytes2) override;
  Result Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) override;
  Result Restore() override;
  Result Get3D(Buffer3D** out) override;
  Result GetNotify(Notify** out) override;
  Result GetPropertySet(PropertySet** out) override;
  Result GetListener(Listener** out) override;

  Result SetAllParameters(const ListenerParams& params) override;
  Result GetAllParameters(ListenerParams* params) override;

 private:
  std::shared_ptr<Context> context_;
  uint32_t flags_;
  WaveFormat format_;
  int32_t volume_ = 0;
  bool playing_ = false;
};

// Checks a PCM format for a secondary buffer (8 or 16 bits, one or two channels).
bool IsUsableFormat(const WaveFormat& format);

}  // namespace audio::detail
