#pragma once
#include <cstdint>
#include <memory>

#include "audio/AudioTypes.h"

// The sound device: an output mixer with secondary buffers of our own PCM bytes, played through
// OpenAL Soft voices, with a 3D listener and room reverb. All calls are safe from any thread.
namespace audio {

// The 3D part of a buffer; lives as long as its buffer.
class Buffer3D {
 public:
  virtual ~Buffer3D() = default;
  virtual Result SetAllParameters(const Buffer3DParams& params) = 0;
  virtual Result GetAllParameters(Buffer3DParams* params) = 0;
};

// Notification offsets of a buffer made with kBufferCtrlPositionNotify. The device only keeps and
// checks them: watchers poll the play cursor themselves.
class Notify {
 public:
  virtual ~Notify() = default;
  // count 0 clears them; every offset must lie inside the buffer.
  virtual Result SetNotificationPositions(uint32_t count, const uint32_t* offsets) = 0;
};

class PropertySet {
 public:
  virtual ~PropertySet() = default;
  virtual Result QuerySupport(PropertySetId set, uint32_t property, uint32_t* support) = 0;
  virtual Result Set(PropertySetId set, uint32_t property, const void* data, uint32_t size) = 0;
  virtual Result Get(PropertySetId set, uint32_t property, void* data, uint32_t size) = 0;
};

class Listener {
 public:
  virtual ~Listener() = default;
  virtual Result SetAllParameters(const ListenerParams& params) = 0;
  virtual Result GetAllParameters(ListenerParams* params) = 0;
};

class Buffer {
 public:
  virtual ~Buffer() = default;
  virtual Result Play(uint32_t flags) = 0;
  virtual Result Stop() = 0;  // keeps the position
  virtual Result GetStatus(uint32_t* status) = 0;
  // The play cursor moves as the mixer consumes the bytes; bytes between it and the write cursor
  // are already on their way to the mixer. A one-shot that has played to its end reports its size.
  virtual Result GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
  virtual Result SetCurrentPosition(uint32_t position) = 0;
  virtual Result SetVolume(int32_t volume) = 0;
  virtual Result GetVolume(int32_t* volume) = 0;
  virtual Result SetPan(int32_t pan) = 0;
  virtual Result GetPan(int32_t* pan) = 0;
  virtual Result SetFrequency(uint32_t frequency) = 0;
  virtual Result GetFrequency(uint32_t* frequency) = 0;
  virtual Result SetFormat(const WaveFormat& format) = 0;  // primary buffer only
  virtual Result GetFormat(WaveFormat* format) = 0;
  virtual Result GetCaps(BufferCaps* caps) = 0;
  // Gives the range as one part, or two when it runs over the end; written bytes count at Unlock.
  virtual Result Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                      uint32_t* bytes2) = 0;
  virtual Result Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) = 0;
  virtual Result Restore() = 0;
  // Views owned by the buffer; kErrUnsupported when the buffer was made without them.
  virtual Result Get3D(Buffer3D** out) = 0;
  virtual Result GetNotify(Notify** out) = 0;
  virtual Result GetPropertySet(PropertySet** out) = 0;
  virtual Result GetListener(Listener** out) = 0;  // primary buffer made with kBufferCtrl3D
};

class Device {
 public:
  virtual ~Device() = default;
  virtual Result GetCaps(DeviceCaps* caps) = 0;
  virtual Result GetSpeakerConfig(uint32_t* config) = 0;
  virtual Result SetSpeakerConfig(uint32_t config) = 0;
  virtual Result SetCooperativeLevel(void* window, uint32_t level) = 0;
  virtual Result CreateBuffer(const BufferDesc& desc, std::unique_ptr<Buffer>* out) = 0;
  // A second buffer playing the same bytes (writes to either are heard in both).
  virtual Result DuplicateBuffer(Buffer& original, std::unique_ptr<Buffer>* out) = 0;
};

// Reports the default device (no id) and then every output device; the callback returns false
// to stop.
using EnumerateCallback = bool (*)(const DeviceId* id, const char* description, const char* driver,
                                   void* user);
Result EnumerateDevices(EnumerateCallback callback, void* user);

// Opens a device (null: the default one).
Result CreateDevice(const DeviceId* id, std::unique_ptr<Device>* out);

// Devices that play on a clock of the program's own (a test stepping the game's clock) instead of
// in real time: while on, every device opened afterwards mixes only when RenderDevices asks it to
// and drops what it mixes, so that a sound ends after as much of that clock as it lasts however
// fast the program runs. Devices opened before keep playing in real time.
void RenderOnDemand(bool on);
// Every open device that renders on demand mixes the next milliseconds of its sound. Returns how
// many of its sounds played to their end meanwhile.
uint32_t RenderDevices(uint32_t milliseconds);

// Version of the buffer interface this layer offers, as "major.minor.build.revision".
const char* InterfaceVersion();

}  // namespace audio
