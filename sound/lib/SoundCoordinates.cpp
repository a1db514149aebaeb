/*
 * Stores the caller's axis convention and applies it to vectors on a copy, leaving the caller's
 * array unchanged.
 */
#include "sound/lib/SoundManager.h"

namespace {
void NegateY(float* vector) { vector[1] = -vector[1]; }
}  // namespace

int32_t SoundManager::SetCoordinateSystem(int32_t kind, CoordinateConverter converter) {
  coordinateSystem_ = kind;
  // Kind 2 turns (1, 2, 3) into (1, -2, 3); the converter counts only for kind 4.
  coordinateConverter_ = kind == 2 ? NegateY : kind == 4 ? converter : nullptr;
  return 1;
}

audio::Vector3 SoundManager::ConvertVector(const float* vector) const {
  float copy[3] = {vector[0], vector[1], vector[2]};
  if (coordinateConverter_) coordinateConverter_(copy);
  return {copy[0], copy[1], copy[2]};
}
