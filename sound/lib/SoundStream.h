#pragma once
#include <atomic>
#include <cstdint>

#include "sound/lib/SoundTypes.h"

struct SoundStreamRecord;
using StreamEventCallback = void (*)(SoundManager* manager, SoundStreamRecord* stream, void* user);

constexpr int32_t kSoundStreamRecordSize = 84;

// Stream flags (also play flags).
constexpr uint32_t kStreamLoop = 0x1;
constexpr uint32_t kStreamLooping = 0x8;
constexpr uint32_t kStreamManagerSegments = 0x20;

// The stream's event callbacks, each none or called on the stream's watcher thread.
struct StreamCallbacks {
  StreamEventCallback onEnd = nullptr;
  StreamEventCallback onLoop = nullptr;
  StreamEventCallback onRefill = nullptr;
};

// A reader put in place of a stream's own.
struct StreamReaderDesc {
  int32_t dataStart = 0;
  int32_t totalBytes = 0;
  int32_t deliveredBytes = 0;
  SoundInfoCallback info = nullptr;
  SoundReadCallback read = nullptr;
  SoundSeekCallback seek = nullptr;
  SoundCloseCallback close = nullptr;
  StreamEventCallback onEnd = nullptr;
  StreamEventCallback onLoop = nullptr;
  StreamEventCallback onRefill = nullptr;
  void* user = nullptr;
};

// A long sound played through one looping buffer of about a second, cut into segments that the
// watcher refills from the reader as they are played. A source that fits one buffer plays as a
// plain sound instead. The refill runs on the buffer's watcher thread; the counters it shares
// with the game's thread are atomic.
struct SoundStreamRecord {
  int32_t size = 0;
  SoundRecord* sound = nullptr;              // the plain sound of a short source
  SoundInstanceRecord* instance = nullptr;   // the ring buffer
  uint32_t flags = 0;
  int32_t segmentCount = 0;
  int32_t segmentSize = 0;
  uint32_t bufferMs = 0;
  uint32_t lastRefill = 0;
  int32_t passesLeft = 0;
  uint8_t* scratch = nullptr;  // one segment
  int32_t dataStart = 0;
  int32_t totalBytes = 0;
  std::atomic<int32_t> deliveredBytes{0};
  SoundInfoCallback info = nullptr;
  SoundReadCallback read = nullptr;
  SoundSeekCallback seek = nullptr;
  SoundCloseCallback close = nullptr;
  StreamEventCallback onEnd = nullptr;
  StreamEventCallback onLoop = nullptr;
  StreamEventCallback onRefill = nullptr;
  void* user = nullptr;
};
