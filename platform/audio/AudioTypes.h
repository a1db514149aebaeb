#pragma once
#include <cstdint>

// Plain records and codes of the sound device. Sizes are bytes of the buffer's own PCM data,
// volumes and pans hundredths of a decibel, vectors in the left-handed convention the game uses
// (x right, y up, z forward).
namespace audio {

// Result of every device call: 0 for success, a negative code otherwise.
using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kErrInvalidParam = static_cast<Result>(0x8A0D0001);
constexpr Result kErrInvalidCall = static_cast<Result>(0x8A0D0002);
constexpr Result kErrUnsupported = static_cast<Result>(0x8A0D0003);
constexpr Result kErrOutOfMemory = static_cast<Result>(0x8A0D0004);
constexpr Result kErrNoDriver = static_cast<Result>(0x8A0D0005);
constexpr Result kErrBufferLost = static_cast<Result>(0x8A0D0006);
constexpr Result kErrGeneric = static_cast<Result>(0x8A0D0007);

inline bool Failed(Result r) { return r < 0; }

// A device's identity as enumeration reports it; the default device has none.
struct DeviceId {
  uint8_t bytes[16];
};

struct DeviceCaps {
  uint32_t minSampleRate = 0;
  uint32_t maxSampleRate = 0;
  uint32_t maxSources = 0;              // voices the mixer offers
  uint32_t hwMixingAllBuffers = 0;      // always 0: the mixing is done in software
  uint32_t hwMixingStreamingBuffers = 0;
};

constexpr uint32_t kSpeakerStereo = 4;

// Cooperation levels accepted by SetCooperativeLevel.
constexpr uint32_t kLevelNormal = 1, kLevelPriority = 2, kLevelExclusive = 3, kLevelWritePrimary = 4;

struct WaveFormat {
  uint16_t formatTag = 0;  // 1: PCM
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;
};
constexpr uint16_t kFormatPcm = 1;

// Buffer capability flags.
constexpr uint32_t kBufferPrimary = 0x1;
constexpr uint32_t kBufferStatic = 0x2;
constexpr uint32_t kBufferLocSoftware = 0x8;
constexpr uint32_t kBufferCtrl3D = 0x10;
constexpr uint32_t kBufferCtrlFrequency = 0x20;
constexpr uint32_t kBufferCtrlPan = 0x40;
constexpr uint32_t kBufferCtrlVolume = 0x80;
constexpr uint32_t kBufferCtrlPositionNotify = 0x100;
constexpr uint32_t kBufferPreciseCursor = 0x10000;
constexpr uint32_t kBufferMute3DAtMaxDistance = 0x20000;

struct BufferDesc {
  uint32_t flags = 0;
  uint32_t bufferBytes = 0;  // 0 for the primary buffer
  const WaveFormat* format = nullptr;
};

struct BufferCaps {
  uint32_t flags = 0;
  uint32_t bufferBytes = 0;
  uint32_t unlockTransferRate = 0;
  uint32_t playCpuOverhead = 0;
};

constexpr uint32_t kPlayLooping = 0x1;
constexpr uint32_t kStatusPlaying = 0x1;
constexpr uint32_t kStatusLooping = 0x4;

constexpr int32_t kVolumeMin = -10000, kVolumeMax = 0;
constexpr int32_t kPanLeft = -10000, kPanRight = 10000;
constexpr uint32_t kFrequencyOriginal = 0, kFrequencyMin = 100, kFrequencyMax = 100000;

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

struct ListenerParams {
  Vector3 position, velocity;
  Vector3 front{0, 0, 1}, top{0, 1, 0};
  float distanceFactor = 1, rolloffFactor = 1, dopplerFactor = 1;
};

constexpr uint32_t kMode3DNormal = 0, kMode3DHeadRelative = 1, kMode3DDisabled = 2;

struct Buffer3DParams {
  Vector3 position, velocity;
  uint32_t insideConeAngle = 360, outsideConeAngle = 360;
  Vector3 coneOrientation{0, 0, 1};
  int32_t coneOutsideVolume = 0;
  float minDistance = 1, maxDistance = 1e9f;
  uint32_t mode = kMode3DNormal;
};

// Property sets reachable from a 3D buffer: room reverb of the listener and each voice's share of it.
enum class PropertySetId { ListenerReverb, BufferReverb };
constexpr uint32_t kListenerReverbAll = 0;  // ReverbProperties
constexpr uint32_t kBufferReverbMix = 1;    // one float, 0 dry .. 1 full send
constexpr uint32_t kSupportGet = 0x1, kSupportSet = 0x2;

// Room reverb: one of 26 room environments, its level (0..1), decay time in seconds and damping
// of the high frequencies (0..2, 1 neutral).
struct ReverbProperties {
  uint32_t environment = 0;
  float volume = 0;
  float decayTime = 0;
  float damping = 0;
};
constexpr uint32_t kEnvironmentCount = 26;

}  // namespace audio
