#pragma once
#include <cstdint>
#include <memory>

#include "audio/Device.h"
#include "frontend/video/CVideoClock.h"
#include "video/Media.h"

// The cut-scene's sound on a device of its own: a looping buffer of one second that the media
// keeps filled ahead of the play cursor. What the device has played is the cut-scene's clock,
// so the pictures follow the sound.
class CVideoSound final : public video::AudioSink, public CVideoClock {
 public:
  static constexpr uint32_t kBufferFrames = video::kAudioRate;
  static constexpr uint32_t kFrameBytes = video::kAudioChannels * 2;

  // Null when no sound device can be opened: the cut-scene then plays silent.
  static std::unique_ptr<CVideoSound> Create();
  ~CVideoSound() override;

  void Write(const int16_t* samples, int frames) override;
  double Now() override;
  void Run() override;
  void Pause() override;
  // False when the device refused to play: the cut-scene then needs another clock.
  bool IsRunning() const { return running_; }

  // The bytes of the buffer at a frame of the sound (a test reads back what will be heard).
  bool Peek(int64_t frame, int16_t* left, int16_t* right);

 private:
  CVideoSound() = default;
  std::unique_ptr<audio::Device> device_;
  std::unique_ptr<audio::Buffer> buffer_;
  int64_t written_ = 0;  // frames written since the start
  int64_t played_ = 0;   // frames played, counted across the buffer's turns
  uint32_t lastCursor_ = 0;
  bool running_ = false;
};
