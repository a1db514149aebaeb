#include <climits>
#include <cmath>

#include "sound/lib/SoundManager.h"
#include "sound/lib/SoundRecords.h"

namespace {
// Truncated toward zero; a value no integer holds (NaN, a vast distance ratio) becomes one that
// the setters refuse, so the buffer keeps its previous setting.
int32_t Truncate(float value) {
  return std::isfinite(value) && std::fabs(value) < 2e9f ? static_cast<int32_t>(value) : INT32_MIN;
}
}  // namespace

// Software 3D: a 2D buffer heard from where its source stands, by distance (volume) and side
// (pan); a source behind the listener is a little softer. Velocity, cones and the listener's top
// play no part.
int32_t SoundManager::ComputeSoftware3D(SoundInstanceRecord* buffer) {
  if (!HasBuffer(buffer)) {
    SetLastError(-1360, 1);
    return 0;
  }
  const audio::Buffer3DParams& source = buffer->params3D.params;
  const audio::ListenerParams& listener = listener_.params;
  const float dx = source.position.x - listener.position.x;
  const float dy = source.position.y - listener.position.y;
  const float dz = source.position.z - listener.position.z;
  float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  // The listener's right on the ground plane; looking straight up or down it is taken as z.
  float rx = -listener.front.z, rz = listener.front.x;
  if (rx == 0 && rz == 0) rz = 1;
  const float length = std::sqrt(rx * rx + rz * rz);
  rx /= length;
  rz /= length;
  const float side = rx * dx + rz * dz;
  if (distance == 0) distance = 0.00005f;
  // From the source to the listener, against the listener's front on the ground plane.
  const float ahead = (listener.front.x * -dx + listener.front.z * -dz) / length / distance;
  float volume;
  if (distance < source.minDistance)
    volume = 100;
  else if (distance < source.maxDistance)
    volume = 100 * source.minDistance / distance;
  else
    volume = source.maxDistance == 0 ? 0 : 100 * source.minDistance / source.maxDistance;
  const float pan = -(side / distance) * 100;
  if (ahead > 0) volume *= 0.95f;
  SetBufferVolume(buffer, Truncate(volume));
  SetBufferPan(buffer, Truncate(pan));
  return 1;
}

int32_t SoundManager::ComputeAllSoftware3D() {
  for (int32_t i = 0; i < GetInstanceCount(); ++i) {
    SoundInstanceRecord* record = GetInstance(i);
    if (HasBuffer(record) && (record->flags & kInstanceSoftware3D)) ComputeSoftware3D(record);
  }
  return 1;
}
