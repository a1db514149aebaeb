#include "audio/AlContext.h"

#include <AL/efx-presets.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "audio/VoiceBuffer.h"

namespace audio::detail {
namespace {

// The feeder wakes this often while something plays; a chunk lasts 20 ms.
constexpr auto kFeedPeriod = std::chrono::milliseconds(5);

// Room environments in the order the game numbers them.
const EFXEAXREVERBPROPERTIES kEnvironments[kEnvironmentCount] = {
    EFX_REVERB_PRESET_GENERIC,        EFX_REVERB_PRESET_PADDEDCELL,     EFX_REVERB_PRESET_ROOM,
    EFX_REVERB_PRESET_BATHROOM,       EFX_REVERB_PRESET_LIVINGROOM,     EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM,     EFX_REVERB_PRESET_CONCERTHALL,    EFX_REVERB_PRESET_CAVE,
    EFX_REVERB_PRESET_ARENA,          EFX_REVERB_PRESET_HANGAR,         EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,        EFX_REVERB_PRESET_STONECORRIDOR,  EFX_REVERB_PRESET_ALLEY,
    EFX_REVERB_PRESET_FOREST,         EFX_REVERB_PRESET_CITY,           EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,         EFX_REVERB_PRESET_PLAIN,          EFX_REVERB_PRESET_PARKINGLOT,
    EFX_REVERB_PRESET_SEWERPIPE,      EFX_REVERB_PRESET_UNDERWATER,     EFX_REVERB_PRESET_DRUGGED,
    EFX_REVERB_PRESET_DIZZY,          EFX_REVERB_PRESET_PSYCHOTIC};

constexpr float kSpeedOfSound = 343.3f;

// A render on demand mixes in stretches of this length, each after the voices were fed: well
// inside the time a voice is fed ahead, so that none runs dry however long the render.
constexpr uint32_t kRenderSliceMs = 20;

std::vector<Context*>& OnDemandContexts() {
  static std::vector<Context*> contexts;
  return contexts;
}

}  // namespace

std::mutex& AlMutex() {
  static std::mutex mutex;
  return mutex;
}

float LevelToGain(int32_t hundredthsDb) {
  if (hundredthsDb <= kVolumeMin) return 0.0f;
  return std::pow(10.0f, static_cast<float>(hundredthsDb) / 2000.0f);
}

Context::Context(ALCdevice* device, ALCcontext* context, bool onDemand) : device_(device), context_(context) {
  std::unique_lock lock(AlMutex());
  MakeCurrent();
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  if (alcIsExtensionPresent(device_, "ALC_EXT_EFX")) {
    alGetError();
    alGenAuxiliaryEffectSlots(1, &slot_);
    alGenEffects(1, &effect_);
    alEffecti(effect_, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    if (alGetError() != AL_NO_ERROR) {
      if (effect_) alDeleteEffects(1, &effect_);
      if (slot_) alDeleteAuxiliaryEffectSlots(1, &slot_);
      slot_ = effect_ = 0;
    } else {
      SetReverb(reverb_);  // silent until someone sets a level
    }
  }
  SetListener(listener_);
  if (onDemand) {
    OnDemandContexts().push_back(this);
    return;
  }
  lock.unlock();
  feeder_ = std::thread([this] { FeederLoop(); });
}

Context::~Context() {
  if (feeder_.joinable()) {
    {
      std::lock_guard lock(AlMutex());
      quit_ = true;
    }
    wake_.notify_all();
    feeder_.join();
  }
  std::lock_guard lock(AlMutex());
  std::erase(OnDemandContexts(), this);
  MakeCurrent();
  if (slot_) {
    alAuxiliaryEffectSloti(slot_, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
    alDeleteAuxiliaryEffectSlots(1, &slot_);
    alDeleteEffects(1, &effect_);
  }
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

void Context::MakeCurrent() {
  if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

void Context::StartFeeding(VoiceBuffer* buffer) {
  if (std::find(playing_.begin(), playing_.end(), buffer) == playing_.end()) playing_.push_back(buffer);
  wake_.notify_all();
}

void Context::StopFeeding(VoiceBuffer* buffer) { std::erase(playing_, buffer); }

uint32_t Context::FeedVoices() {
  pass_ = playing_;
  uint32_t ended = 0;
  for (VoiceBuffer* buffer : pass_)
    if (buffer->Pump()) ++ended;
  return ended;
}

void Context::FeederLoop() {
  std::unique_lock lock(AlMutex());
  while (!quit_) {
    if (playing_.empty()) {
      wake_.wait(lock, [this] { return quit_ || !playing_.empty(); });
      continue;
    }
    MakeCurrent();
    FeedVoices();
    wake_.wait_for(lock, kFeedPeriod);
  }
}

uint32_t Context::Render(uint32_t milliseconds) {
  MakeCurrent();
  uint32_t ended = 0;
  for (uint32_t done = 0; done < milliseconds; done += kRenderSliceMs) {
    const uint32_t frames = std::min(kRenderSliceMs, milliseconds - done) * (kOnDemandRate / 1000);
    ended += FeedVoices();
    mix_.resize(static_cast<size_t>(frames) * 2);
    alcRenderSamplesSOFT(device_, mix_.data(), static_cast<ALCsizei>(frames));
  }
  // The sounds that the last stretch ended are stopped before anyone asks.
  return ended + FeedVoices();
}

uint32_t Context::RenderOnDemand(uint32_t milliseconds) {
  uint32_t ended = 0;
  for (Context* context : OnDemandContexts()) ended += context->Render(milliseconds);
  return ended;
}

// The game places its listener every frame, most often where it was: only what changed goes to
// the library, and the voices hear of a move or a new roll-off only then.
void Context::SetListener(const ListenerParams& params) {
  const bool all = !listenerSent_;
  const ListenerParams sent = listener_;
  listener_ = params;
  listenerSent_ = true;
  ALfloat v[3];
  const bool moved = all || !SameVector(sent.position, params.position);
  if (moved) {
    ToAl(params.position, v);
    alListenerfv(AL_POSITION, v);
  }
  if (all || !SameVector(sent.velocity, params.velocity)) {
    ToAl(params.velocity, v);
    alListenerfv(AL_VELOCITY, v);
  }
  if (all || !SameVector(sent.front, params.front) || !SameVector(sent.top, params.top)) {
    ALfloat orientation[6];
    ToAl(params.front, orientation);
    ToAl(params.top, orientation + 3);
    alListenerfv(AL_ORIENTATION, orientation);
  }
  // The distance factor is metres per unit: it only changes how fast sound travels in units.
  if (all || sent.distanceFactor != params.distanceFactor)
    alSpeedOfSound(kSpeedOfSound / std::max(params.distanceFactor, 1e-6f));
  if (all || sent.dopplerFactor != params.dopplerFactor) alDopplerFactor(std::max(params.dopplerFactor, 0.0f));
  const bool rolloff = all || sent.rolloffFactor != params.rolloffFactor;
  if (moved || rolloff)
    for (VoiceBuffer* buffer : playing_) buffer->ApplyListener(rolloff);
}

void Context::SetListenerGain(float gain) { alListenerf(AL_GAIN, gain); }

// The game commits its room with its listener every frame: the effect is built again only when
// the room changed.
void Context::SetReverb(const ReverbProperties& reverb) {
  const bool same = reverbSent_ && reverb.environment == reverb_.environment && reverb.volume == reverb_.volume &&
                    reverb.decayTime == reverb_.decayTime && reverb.damping == reverb_.damping;
  reverb_ = reverb;
  if (!slot_ || same) return;
  reverbSent_ = true;
  const EFXEAXREVERBPROPERTIES& p = kEnvironments[std::min(reverb.environment, kEnvironmentCount - 1)];
  alEffectf(effect_, AL_EAXREVERB_DENSITY, p.flDensity);
  alEffectf(effect_, AL_EAXREVERB_DIFFUSION, p.flDiffusion);
  alEffectf(effect_, AL_EAXREVERB_GAIN, p.flGain);
  alEffectf(effect_, AL_EAXREVERB_GAINHF, p.flGainHF);
  alEffectf(effect_, AL_EAXREVERB_GAINLF, p.flGainLF);
  alEffectf(effect_, AL_EAXREVERB_DECAY_TIME,
            std::clamp(reverb.decayTime, AL_EAXREVERB_MIN_DECAY_TIME, AL_EAXREVERB_MAX_DECAY_TIME));
  // Damping scales how fast the highs die away against the lows (1 leaves the room as it is).
  alEffectf(effect_, AL_EAXREVERB_DECAY_HFRATIO,
            std::clamp(p.flDecayHFRatio * reverb.damping, AL_EAXREVERB_MIN_DECAY_HFRATIO,
                       AL_EAXREVERB_MAX_DECAY_HFRATIO));
  alEffectf(effect_, AL_EAXREVERB_DECAY_LFRATIO, p.flDecayLFRatio);
  alEffectf(effect_, AL_EAXREVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
  alEffectf(effect_, AL_EAXREVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
  alEffectf(effect_, AL_EAXREVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
  alEffectf(effect_, AL_EAXREVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
  alEffectf(effect_, AL_EAXREVERB_ECHO_TIME, p.flEchoTime);
  alEffectf(effect_, AL_EAXREVERB_ECHO_DEPTH, p.flEchoDepth);
  alEffectf(effect_, AL_EAXREVERB_MODULATION_TIME, p.flModulationTime);
  alEffectf(effect_, AL_EAXREVERB_MODULATION_DEPTH, p.flModulationDepth);
  alEffectf(effect_, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
  alEffectf(effect_, AL_EAXREVERB_HFREFERENCE, p.flHFReference);
  alEffectf(effect_, AL_EAXREVERB_LFREFERENCE, p.flLFReference);
  alEffectf(effect_, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
  alEffecti(effect_, AL_EAXREVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
  alAuxiliaryEffectSloti(slot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect_));
  alAuxiliaryEffectSlotf(slot_, AL_EFFECTSLOT_GAIN, std::clamp(reverb.volume, 0.0f, 1.0f));
}

}  // namespace audio::detail
