#pragma once
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/AudioTypes.h"

namespace audio::detail {

class VoiceBuffer;

// Every OpenAL call and every piece of device state is used under this one lock, so buffers may
// be driven from any thread and several devices may share the process-wide current context.
std::mutex& AlMutex();

// Mixing rate of a device that renders on demand: a whole number of frames to the millisecond, and
// low, since what it mixes is dropped.
constexpr ALCint kOnDemandRate = 16000;

// One opened output: the OpenAL device and context, the room reverb, the listener, and the feeder
// thread that keeps the voices of playing buffers supplied with bytes. A device that renders on
// demand (a loopback device) has no feeder: each render feeds the voices before it mixes.
class Context {
 public:
  Context(ALCdevice* device, ALCcontext* context, bool onDemand);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // Both need AlMutex held.
  void MakeCurrent();
  void StartFeeding(VoiceBuffer* buffer);
  void StopFeeding(VoiceBuffer* buffer);

  // The rest need AlMutex held and the context current.
  void SetListener(const ListenerParams& params);
  const ListenerParams& GetListener() const { return listener_; }
  void SetListenerGain(float gain);
  bool HasReverb() const { return slot_ != 0; }
  ALuint ReverbSlot() const { return slot_; }
  void SetReverb(const ReverbProperties& reverb);
  const ReverbProperties& GetReverb() const { return reverb_; }
  ALCdevice* AlDevice() const { return device_; }

  // Every open context that renders on demand mixes the next milliseconds; how many sounds played
  // to their end meanwhile. Needs AlMutex held.
  static uint32_t RenderOnDemand(uint32_t milliseconds);

 private:
  void FeederLoop();
  // One pass over the playing voices; how many of them played to their end.
  uint32_t FeedVoices();
  uint32_t Render(uint32_t milliseconds);

  ALCdevice* device_;
  ALCcontext* context_;
  ALuint slot_ = 0, effect_ = 0;
  ListenerParams listener_;
  ReverbProperties reverb_;
  bool listenerSent_ = false, reverbSent_ = false;  // the library holds listener_ and reverb_
  std::vector<VoiceBuffer*> playing_;
  std::vector<VoiceBuffer*> pass_;  // a buffer that finishes leaves playing_ while a pass walks it
  std::vector<float> mix_;  // what a render on demand mixes, dropped
  std::condition_variable wake_;
  bool quit_ = false;
  std::thread feeder_;
};

// Gain of a level in hundredths of a decibel.
float LevelToGain(int32_t hundredthsDb);

inline bool SameVector(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Converts a left-handed vector (z forward) to OpenAL's right-handed one.
inline void ToAl(const Vector3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

}  // namespace audio::detail
