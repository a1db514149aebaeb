/*
 * Lists the OpenAL outputs, opens one of them and makes buffers on it. CreateDevice turns an id
 * back into a name by hashing the names listed now, opens the device and its context, and hands
 * both to a Context that the AlDevice shares with the buffers it creates. The on-demand switch is
 * read once per opening, so it decides between a real output and a loopback device for that
 * opening only. OpenAL calls and shared state are guarded by AlMutex, which is not recursive:
 * helpers that take it must be called without it.
 */
#include <cstring>
#include <string>
#include <vector>

#include "audio/AlContext.h"
#include "audio/Device.h"
#include "audio/PrimaryBuffer.h"
#include "audio/VoiceBuffer.h"

namespace audio {
namespace {

using detail::AlMutex;
using detail::Context;
using detail::kOnDemandRate;

// Largest secondary buffer the device accepts.
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;

class AlDevice final : public Device {
 public:
  explicit AlDevice(std::shared_ptr<Context> context) : context_(std::move(context)) {}

  Result GetCaps(DeviceCaps* caps) override {
    if (!caps) return kErrInvalidParam;
    std::lock_guard lock(AlMutex());
    ALCint mono = 0, stereo = 0;
    // The voice count is the sum of both kinds of source: 255 mono and 1 stereo would be reported
    // as 256.
    alcGetIntegerv(context_->AlDevice(), ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(context_->AlDevice(), ALC_STEREO_SOURCES, 1, &stereo);
    *caps = DeviceCaps{kFrequencyMin, kFrequencyMax, static_cast<uint32_t>(mono + stereo), 0, 0};
    return kOk;
  }

  Result GetSpeakerConfig(uint32_t* config) override {
    if (!config) return kErrInvalidParam;
    std::lock_guard lock(AlMutex());
    *config = speakerConfig_;
    return kOk;
  }

  Result SetSpeakerConfig(uint32_t config) override {
    std::lock_guard lock(AlMutex());
    // Only kept for GetSpeakerConfig; the mixer is not told.
    speakerConfig_ = config;
    return kOk;
  }

  Result SetCooperativeLevel(void* window, uint32_t level) override {
    if (!window || level < kLevelNormal || level > kLevelWritePrimary) return kErrInvalidParam;
    return kOk;
  }

  Result CreateBuffer(const BufferDesc& desc, std::unique_ptr<Buffer>* out) override {
    if (!out) return kErrInvalidParam;
    // Cleared before the checks, so a refused request leaves null and not an earlier buffer.
    out->reset();
    if (desc.flags & kBufferPrimary) {
      // A primary buffer has no bytes of its own, so a size or format here is an error; its format
      // is set later through SetFormat.
      if (desc.bufferBytes != 0 || desc.format) return kErrInvalidParam;
      *out = std::make_unique<detail::PrimaryBuffer>(context_, desc.flags);
      return kOk;
    }
    const WaveFormat* format = desc.format;
    if (!format || !detail::IsUsableFormat(*format) || desc.bufferBytes < format->blockAlign ||
        desc.bufferBytes > kMaxBufferBytes)
      return kErrInvalidParam;
    // OpenAL places only mono sources in space; a stereo one would play without position.
    if ((desc.flags & kBufferCtrl3D) && format->channels != 1) return kErrInvalidParam;
    std::shared_ptr<std::vector<uint8_t>> bytes;
    try {
      // Starts as silence: 8-bit PCM is unsigned with its middle at 0x80, 16-bit PCM is signed
      // around 0.
      bytes = std::make_shared<std::vector<uint8_t>>(desc.bufferBytes, format->bitsPerSample == 8 ? 0x80 : 0);
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
    *out = std::make_unique<detail::VoiceBuffer>(context_, std::move(bytes), *format, desc.flags);
    return kOk;
  }

  Result DuplicateBuffer(Buffer& original, std::unique_ptr<Buffer>* out) override {
    if (!out) return kErrInvalidParam;
    // Only secondary buffers have bytes to share, so a primary one fails the cast and is refused.
    auto* voice = dynamic_cast<detail::VoiceBuffer*>(&original);
    if (!voice) return kErrInvalidParam;
    *out = voice->Duplicate();
    return kOk;
  }

 private:
  std::shared_ptr<Context> context_;
  uint32_t speakerConfig_ = kSpeakerStereo;
};

// A device's id is a hash of its name, so that it stays the same from one listing to the next.
DeviceId IdOfName(const char* name) {
  DeviceId id{};
  // Two 64-bit hashes run over the same characters from different starts and fill the 16 bytes of
  // the id; unsigned overflow simply wraps.
  uint64_t h1 = 1469598103934665603ull, h2 = 1099511628211ull * 31;
  for (const char* p = name; *p; ++p) {
    h1 = (h1 ^ static_cast<uint8_t>(*p)) * 1099511628211ull;
    h2 = (h2 ^ static_cast<uint8_t>(*p)) * 0x100000001b3ull + 7;
  }
  std::memcpy(id.bytes, &h1, 8);
  std::memcpy(id.bytes + 8, &h2, 8);
  return id;
}

// Takes AlMutex itself and returns copies, so callers can walk the names after the lock is gone.
std::vector<std::string> OutputDeviceNames() {
  std::lock_guard lock(AlMutex());
  const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT");
  const char* list = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
  std::vector<std::string> names;
  // The names lie end to end, each closed by a zero, with an empty one last: "A\0B\0\0" gives A
  // and B.
  for (const char* p = list; p && *p; p += std::strlen(p) + 1) names.emplace_back(p);
  return names;
}

constexpr const char* kDriverName = "OpenAL Soft";

bool renderOnDemand = false;  // under AlMutex

// One send for the room reverb; a device that renders on demand mixes stereo floats, without the
// head-related filters that an output's settings might ask for.
const ALCint kAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 1, 0};
// Must agree with Context::Render, which sizes its mix for two floats per frame at kOnDemandRate;
// the final 0 ends the list.
const ALCint kOnDemandAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 1, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                      ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, kOnDemandRate,
                                      ALC_HRTF_SOFT, ALC_FALSE, 0};

}  // namespace

Result EnumerateDevices(EnumerateCallback callback, void* user) {
  if (!callback) return kErrInvalidParam;
  if (!callback(nullptr, "Default output device", kDriverName, user)) return kOk;
  // No lock is held during the callback, so it may itself call CreateDevice.
  for (const std::string& name : OutputDeviceNames()) {
    const DeviceId id = IdOfName(name.c_str());
    if (!callback(&id, name.c_str(), kDriverName, user)) break;
  }
  return kOk;
}

Result CreateDevice(const DeviceId* id, std::unique_ptr<Device>* out) {
  if (!out) return kErrInvalidParam;
  out->reset();
  std::string name;
  if (id) {
    bool found = false;
    for (const std::string& candidate : OutputDeviceNames()) {
      if (std::memcmp(IdOfName(candidate.c_str()).bytes, id->bytes, sizeof id->bytes) == 0) {
        name = candidate;
        found = true;
        break;
      }
    }
    // The id matches no output listed now, for example because the device was unplugged.
    if (!found) return kErrNoDriver;
  }
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool onDemand = false;
  {
    std::lock_guard lock(AlMutex());
    // Copied under the lock so that the device, its attributes and the Context agree even if the
    // switch is flipped meanwhile.
    onDemand = renderOnDemand;
    device = onDemand ? alcLoopbackOpenDeviceSOFT(nullptr) : alcOpenDevice(id ? name.c_str() : nullptr);
    if (!device) return kErrNoDriver;
    if (onDemand && !alcIsRenderFormatSupportedSOFT(device, kOnDemandRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
      // No Context owns the device yet, so each failure from here on has to close it by hand.
      alcCloseDevice(device);
      return kErrNoDriver;
    }
    context = alcCreateContext(device, onDemand ? kOnDemandAttributes : kAttributes);
    if (!context) {
      alcCloseDevice(device);
      return kErrGeneric;
    }
  }
  *out = std::make_unique<AlDevice>(std::make_shared<Context>(device, context, onDemand));
  return kOk;
}

void RenderOnDemand(bool on) {
  std::lock_guard lock(AlMutex());
  renderOnDemand = on;
}

uint32_t RenderDevices(uint32_t milliseconds) {
  // Held for the whole render, so other calls that need AlMutex wait until it ends.
  std::lock_guard lock(AlMutex());
  return Context::RenderOnDemand(milliseconds);
}

const char* InterfaceVersion() { return "4.9.0.0"; }

}  // namespace audio
