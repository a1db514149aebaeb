/*
 * Lets a caller choose the layout of a device's state block and fills that block on request.
 * SetDataFormat pairs each entry of the format with one of the device's objects, Acquire is
 * refused until that has succeeded, and GetState then samples the paired objects and writes their
 * values at the chosen offsets. The range and dead zone are only stored here, in mapping_, for the
 * reading of absolute axes.
 */
#include "input/StateDevice.h"

#include <cstring>

namespace input {

namespace {
bool IsByteObject(ObjectKind kind) { return kind == ObjectKind::Button || kind == ObjectKind::Key; }

// Writes the low byte first whatever the host's byte order, and byte by byte, so the offset needs
// no alignment.
void PutU32(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
  at[2] = static_cast<uint8_t>(v >> 16);
  at[3] = static_cast<uint8_t>(v >> 24);
}
}  // namespace

Result StateDevice::GetCapabilities(Capabilities& caps) {
  caps = caps_;
  return Result::Ok;
}

Result StateDevice::EnumObjects(std::vector<DeviceObject>& objects) {
  objects = objects_;
  return Result::Ok;
}

// The new placement is built in locals and stored only at the end, so a refused format leaves the
// former one in force.
Result StateDevice::SetDataFormat(const DataFormat& format) {
  std::vector<std::pair<size_t, DataFormatEntry>> placement;
  std::vector<bool> taken(objects_.size(), false);
  for (const auto& entry : format.objects) {
    const uint32_t width = IsByteObject(entry.kind) ? 1 : 4;
    // The offset is checked first so that the unsigned subtraction can't wrap. With dataSize 16, a
    // 4-byte entry fits at offset 12 but not at 13.
    if (entry.offset > format.dataSize || format.dataSize - entry.offset < width) return Result::Failed;
    // Takes the first free object of the same kind: two Button entries get the device's first and
    // second button. An entry left without an object refuses the whole format.
    size_t i = 0;
    while (i < objects_.size() && (taken[i] || objects_[i].kind != entry.kind)) ++i;
    if (i == objects_.size()) return Result::Failed;
    taken[i] = true;
    placement.emplace_back(i, entry);
  }
  placement_ = std::move(placement);
  dataSize_ = format.dataSize;
  absoluteAxes_ = format.absoluteAxes;
  formatSet_ = true;
  return Result::Ok;
}

Result StateDevice::SetCooperativeLevel(bool, bool) { return Result::Ok; }

Result StateDevice::SetRange(int32_t minimum, int32_t maximum) {
  if (minimum >= maximum) return Result::Failed;
  mapping_.minimum = minimum;
  mapping_.maximum = maximum;
  return Result::Ok;
}

Result StateDevice::GetRange(int32_t& minimum, int32_t& maximum) {
  minimum = mapping_.minimum;
  maximum = mapping_.maximum;
  return Result::Ok;
}

Result StateDevice::SetDeadZone(uint32_t deadZone) {
  if (deadZone > 10000) return Result::Failed;
  mapping_.deadZone = deadZone;
  return Result::Ok;
}

Result StateDevice::SetAutoCenter(bool) { return Result::Unsupported; }

Result StateDevice::Acquire() {
  if (!formatSet_) return Result::Failed;
  acquired_ = true;
  return Result::Ok;
}

Result StateDevice::Unacquire() {
  if (!acquired_) return Result::NoEffect;
  acquired_ = false;
  return Result::Ok;
}

// There is nothing to fetch ahead of time, since GetState samples the objects itself.
Result StateDevice::Poll() { return acquired_ ? Result::NoEffect : Result::NotAcquired; }

Result StateDevice::GetState(uint8_t* data, uint32_t size) {
  if (!acquired_) return Result::NotAcquired;
  if (!data || size != dataSize_) return Result::Failed;
  // Bytes that no entry covers read as zero.
  std::memset(data, 0, size);
  BeginSample();
  for (const auto& [object, entry] : placement_) {
    const uint32_t value = Sample(object);
    if (IsByteObject(entry.kind)) {
      data[entry.offset] = value ? 0x80 : 0;
    } else {
      PutU32(data + entry.offset, value);
    }
  }
  return Result::Ok;
}

Result StateDevice::CreateEffect(const ForceEffect&, std::unique_ptr<Effect>&) { return Result::Unsupported; }

}  // namespace input
