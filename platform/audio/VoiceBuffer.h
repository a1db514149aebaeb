#pragma once
#include <deque>
#include <memory>
#include <vector>

#include "audio/AlContext.h"
#include "audio/Device.h"

namespace audio::detail {

// A secondary buffer: the PCM bytes are ours; while it plays, the context's feeder copies them in
// short chunks into an OpenAL voice, a little ahead of what the mixer has consumed.
class VoiceBuffer final : public Buffer, public Buffer3D, public Notify, public PropertySet {
 public:
  VoiceBuffer(std::shared_ptr<Context> context, std::shared_ptr<std::vector<uint8_t>> bytes,
              const WaveFormat& format, uint32_t flags);
  ~VoiceBuffer() override;

  // A buffer sharing this one's bytes, settings copied, not playing.
  std::unique_ptr<VoiceBuffer> Duplicate();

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

  Result SetAllParameters(const Buffer3DParams& params) override;
  Result GetAllParameters(Buffer3DParams* params) override;
  Result SetNotificationPositions(uint32_t count, const uint32_t* offsets) override;
  Result QuerySupport(PropertySetId set, uint32_t property, uint32_t* support) override;
  Result Set(PropertySetId set, uint32_t property, const void* data, uint32_t size) override;
  Result Get(PropertySetId set, uint32_t property, void* data, uint32_t size) override;

  // Called by the feeder with AlMutex held and the context current; true when the buffer has just
  // played to its end.
  bool Pump();
  // Re-applies listener-dependent settings: muting beyond the maximum distance, and the roll-off
  // when it changed.
  void ApplyListener(bool rolloff);

 private:
  struct Chunk {
    uint32_t start, bytes;
    ALuint buffer;
  };
  bool Is3D() const { return (flags_ & kBufferCtrl3D) != 0; }
  uint32_t CursorLocked();
  void ApplyGain();
  // Sends the 3D settings to the voice: all of them, or those that differ from what was sent.
  void Apply3D(const Buffer3DParams* sent);
  void ApplySend();
  bool QueueChunk();
  void FillQueue();
  void StartVoice(uint32_t position);
  void ReleaseVoice();

  std::shared_ptr<Context> context_;
  std::shared_ptr<std::vector<uint8_t>> bytes_;
  WaveFormat format_;
  uint32_t flags_;
  uint32_t size_;
  int32_t volume_ = 0, pan_ = 0;
  uint32_t frequency_ = kFrequencyOriginal;
  Buffer3DParams params3D_;
  float reverbMix_ = 1;
  std::vector<uint32_t> notifyOffsets_;
  std::vector<uint8_t> lockArea_;
  uint32_t lockOffset_ = 0;

  bool playing_ = false, looping_ = false;
  uint32_t position_ = 0;  // the cursor while not playing
  ALuint source_ = 0, filter_ = 0;
  // The gain last sent to the voice's source, negative until one is sent to a new source: a 3D
  // voice's gain is worked out again at every move of the voice or of the listener, mostly the same.
  float sentGain_ = -1;
  uint32_t feedPos_ = 0;
  bool feedDone_ = false;
  std::deque<Chunk> queue_;
  std::vector<ALuint> spareBuffers_;
  std::vector<float> convert_;
};

}  // namespace audio::detail
