// The library's settings: volume in decibels, play parameters, stream segments, pan inversion and
// master volume.
#include "sound/lib/SoundManager.h"

#include <cmath>
#include <cstdint>

int32_t SoundManager::VolumeToDecibels(int32_t low, int32_t high, int32_t value) {
  if (value < low) value = low;
  if (value > high) value = high;
  if (value == low) return -10000;
  if (value == high) return 0;
  const double divisor = value == 0 ? 1.0 : static_cast<double>(value);
  return static_cast<int32_t>(std::log10(static_cast<double>(low + high) / divisor) * -2000.0);
}

int32_t SoundManager::SetPlayParameters(int32_t pan, int32_t volume, int32_t frequency, int32_t position) {
  playPan_ = pan;
  playVolume_ = volume;
  playFrequency_ = frequency;
  playPosition_ = position;
  return 1;
}

int32_t SoundManager::ResetPlayParameters() { return SetPlayParameters(0, 100, 0, 0); }

void SoundManager::GetPlayParameters(int32_t* pan, int32_t* volume, int32_t* frequency, int32_t* position) const {
  *pan = playPan_;
  *volume = playVolume_;
  *frequency = playFrequency_;
  *position = playPosition_;
}

// A ring of no segment, of empty segments, or of more bytes than 32 bits count cannot be made: it
// is refused here, where the caller can still see why, and the setting in force stays.
int32_t SoundManager::SetStreamSegments(int32_t count, int32_t size) {
  SetLastError(0, 0);
  if (count <= 0 || size <= 0 || int64_t{count} * size > INT32_MAX) {
    SetLastError(-1360, count <= 0 ? 1 : size <= 0 ? 2 : 0);
    return 0;
  }
  streamSegmentCount_ = count;
  streamSegmentSize_ = size;
  return 1;
}

int32_t SoundManager::ResetStreamSegments() { return SetStreamSegments(32, 8192); }

SoundManager* SoundManager::SetInvertPan(int32_t invert) {
  invertPan_ = invert;
  return this;
}

int32_t SoundManager::SetMasterVolume(int32_t volume) {
  if (volume < 0 || volume > 100) return 0;
  masterVolume_ = volume;
  return 1;
}
