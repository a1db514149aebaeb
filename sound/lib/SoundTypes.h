#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "audio/AudioTypes.h"

namespace audio {
class Buffer;
class Buffer3D;
class Notify;
class PropertySet;
class Listener;
}  // namespace audio

class SoundManager;
struct SoundInstanceRecord;
struct SoundStreamRecord;
class NotifyWatcher;

// Records that cross the sound library's interface. Each begins with a size field holding the
// record's tag value below; the library refuses a record whose field holds anything else.
constexpr int32_t kSoundDeviceInfoSize = 24;
constexpr int32_t kSoundBufferDescSize = 36;
constexpr int32_t kSound3DParamsSize = 68;
constexpr int32_t kSoundListenerRecordSize = 88;
constexpr int32_t kSoundRecordSize = 96;
constexpr int32_t kSoundInstanceRecordSize = 128;

// Room for a sound file's path, its terminating NUL included.
constexpr size_t kSoundPathMax = 260;

// Reader callbacks; `user` is the caller's pointer, handed back unchanged.
using SoundInfoCallback = int32_t (*)(const char* name, int32_t* bytes, int32_t* rate, int32_t* bits,
                                      int32_t* channels, void* user);
using SoundFillInfoCallback = int32_t (*)(const char* name, int32_t* pcmBytes, int32_t* dataBytes, int32_t* rate,
                                          int32_t* bits, int32_t* channels, void* user);
using SoundReadCallback = int32_t (*)(void* destination, int32_t bytes, void* user);
using SoundSeekCallback = int32_t (*)(int32_t offset, int32_t origin, void* user);
using SoundCloseCallback = int32_t (*)(void* user);
using SoundFillCallback = void (*)(void* locked, const void* data, int32_t bytes, void* user);

// Called on the buffer's watcher thread when the play cursor passes a point.
using NotifyCallback = void (*)(SoundManager* manager, SoundInstanceRecord* instance, int32_t given);

constexpr uint32_t kNotifyPercent = 0x1;
constexpr uint32_t kNotifyBytes = 0x2;

struct NotifyPosition {
  uint32_t unit = 0;
  int32_t position = 0;
  NotifyCallback callback = nullptr;
  void* user = nullptr;
  int32_t given = 0;  // filled by the library in its copy
};

struct SoundDeviceInfo {
  int32_t size = 0;
  audio::DeviceId* guid = nullptr;  // none for the default device
  char* description = nullptr;
  char* driver = nullptr;
  audio::DeviceCaps* caps = nullptr;
  uint32_t speakerConfig = 0;
};

struct SoundBufferDesc {
  int32_t size = 0;
  uint32_t flags = 0;
  uint32_t bufferBytes = 0;
  uint32_t reserved = 0;
  audio::WaveFormat* format = nullptr;  // owned by whoever built the description
};

// What GetBufferInfo reports of a buffer.
struct SoundBufferInfo {
  audio::WaveFormat format;
  audio::BufferCaps caps;
};

struct Sound3DParams {
  int32_t size = 0;
  audio::Buffer3DParams params;
};

// Sound flags.
constexpr uint32_t kSoundDeferred = 0x200;   // data read again for every upload
constexpr uint32_t kSoundOwnsUser = 0x400;   // the library frees `user` with the sound
constexpr uint32_t kSoundUserFill = 0x40000; // data written into buffers by `fill`

struct SoundRecord {
  int32_t size = 0;
  char* name = nullptr;
  uint8_t* data = nullptr;
  SoundBufferDesc desc;
  int32_t slotCount = 0;
  int32_t bufferCount = 0;
  int32_t* slots = nullptr;  // instance indices, -1 for an empty entry
  SoundInfoCallback info = nullptr;
  SoundReadCallback read = nullptr;
  SoundCloseCallback close = nullptr;
  SoundFillInfoCallback fillInfo = nullptr;
  SoundReadCallback fillRead = nullptr;
  SoundCloseCallback fillClose = nullptr;
  SoundFillCallback fill = nullptr;
  void* user = nullptr;
  uint32_t flags = 0;
};

// Instance flags.
constexpr uint32_t kInstanceLooping = 0x1;
constexpr uint32_t kInstanceStream = 0x10;
constexpr uint32_t kInstancePaused = 0x40;
constexpr uint32_t kInstanceReserved = 0x80;
constexpr uint32_t kInstancePrivate = 0x100;
constexpr uint32_t kInstanceInUse = 0x80000;
constexpr uint32_t kInstanceSoftware3D = 0x100000;

// One buffer of the pool. Watcher threads read it while the caller's thread drives it: the
// notification state is guarded by `lock`, the flags are atomic.
struct SoundInstanceRecord {
  int32_t size = 0;
  std::unique_ptr<audio::Buffer> buffer;
  std::atomic<uint32_t> flags{0};
  SoundRecord* owner = nullptr;
  audio::Buffer3D* buffer3D = nullptr;
  audio::PropertySet* propertySet = nullptr;
  audio::Notify* notify = nullptr;
  int32_t nextNotify = 0;
  int32_t notifyCount = 0;
  NotifyPosition* notifyPositions = nullptr;
  std::shared_ptr<NotifyWatcher> watcher;  // the watcher thread, none when there is none
  Sound3DParams params3D;
  uint32_t startTime = 0;
  uint32_t countedBytes = 0;  // what this buffer added to the pool's byte count
  SoundStreamRecord* stream = nullptr;  // the stream whose ring this is: let go when the device closes
  std::mutex lock;
};

// Buffer request kinds.
constexpr uint32_t kRequest3D = 0x1;
constexpr uint32_t kRequest2D = 0x2;
constexpr uint32_t kRequestPrivate = 0x8;
constexpr uint32_t kRequestSoftware3D = 0x20;

// Open flags.
constexpr uint32_t kOpen3D = 0x1;
constexpr uint32_t kOpen2D = 0x2;
constexpr uint32_t kOpenKeepInstances = 0x10;
constexpr uint32_t kOpenSoftware3D = 0x20;

// Play flags.
constexpr uint32_t kPlayLooping = 0x1;
constexpr uint32_t kPlayStoredParameters = 0x2;
