/*
 * Implements the force-feedback half of CInputEx. An index leads to the device's effect manager,
 * and an effect id with a slot number leads on to a description owned by the shared effectFiles_.
 * The getters and setters copy between that description and the caller's record, so an edit
 * changes the stored description, and UpdateEffect is the separate call that passes the slot to
 * the manager. A missing device, manager or slot surfaces as a null pointer, which the callers
 * turn into false, 0 or -1.
 */
#include <array>
#include <cstring>

#include "input/lib/CForceEffectManager.h"
#include "input/lib/CInputEx.h"

namespace {

// A caller's type-specific record is a run of 32-bit fields laid out as the block is. Only the
// fields that fit inside the description's block are read or written.
template <typename Record>
bool GetRecord(const ForceEffectDescription* d, Record* out) {
  if (!d || !out || d->typeSpecific.empty()) return false;
  std::array<int32_t, sizeof(Record) / 4> words;
  // The caller's record is loaded first so that fields the block does not reach keep their old
  // values. With a 24-byte block and a 48-byte EffectCondition, words 0 to 5 are replaced and
  // blocks[1] comes back unchanged.
  std::memcpy(words.data(), out, sizeof(Record));
  for (size_t i = 0; i < words.size() && i < d->TypeSpecificWords(); ++i) words[i] = d->TypeSpecificWord(i);
  std::memcpy(out, words.data(), sizeof(Record));
  return true;
}

// The count limits how many leading words of the record are stored; by default it is the whole
// record. Words that do not fit in the block are dropped, and the result is still true.
template <typename Record>
bool SetRecord(ForceEffectDescription* d, const Record* in, size_t count = sizeof(Record) / 4) {
  if (!d || !in || d->typeSpecific.empty()) return false;
  std::array<int32_t, sizeof(Record) / 4> words;
  std::memcpy(words.data(), in, sizeof(Record));
  for (size_t i = 0; i < count && i < d->TypeSpecificWords(); ++i) d->SetTypeSpecificWord(i, words[i]);
  return true;
}

// Three limits apply: the two entries of EffectAxes, the declared axis count and the length of the
// array. For an effect with one axis only values[0] is written, and values[1] stays as the caller
// left it.
bool GetPair(const ForceEffectDescription* d, const std::vector<int32_t>& values, EffectAxes* out) {
  if (!d || !out || values.empty()) return false;
  for (size_t i = 0; i < 2 && i < d->axisCount && i < values.size(); ++i) out->values[i] = values[i];
  return true;
}

// Overwrites existing entries only; the array never grows, so the number of axes cannot be changed
// here.
bool SetPair(const ForceEffectDescription* d, std::vector<int32_t>& values, const EffectAxes* in) {
  if (!d || !in || values.empty()) return false;
  for (size_t i = 0; i < 2 && i < d->axisCount && i < values.size(); ++i) values[i] = in->values[i];
  return true;
}

}  // namespace

// Null unless the index has both a device object and a manager made by InitForceFeedback.
CForceEffectManager* CInputEx::Manager(int32_t index) {
  InputDeviceRecord* r = Object(index) ? DeviceRecord(index) : nullptr;
  return r ? r->effectManager.get() : nullptr;
}

// The pointer refers to the stored description, not a copy, so writes through it last, and it must
// not be kept across UnloadEffectFile.
ForceEffectDescription* CInputEx::Description(int32_t index, int32_t id, int32_t n) {
  CForceEffectManager* manager = Manager(index);
  EffectSlot* slot = manager ? manager->Slot(id, n) : nullptr;
  return slot ? slot->description : nullptr;
}

bool CInputEx::InitForceFeedback(int32_t index, bool on) {
  InputDeviceRecord* r = Object(index) ? DeviceRecord(index) : nullptr;
  if (!r) return false;
  if (on) {
    // An existing manager is kept, since replacing it would lose the effects already created on
    // the device. The new one shares effectFiles_ with the other devices.
    if (!r->effectManager) r->effectManager = std::make_unique<CForceEffectManager>(&effectFiles_, r->device.get());
    return true;
  }
  if (!r->effectManager) return false;
  r->effectManager.reset();
  return true;
}

int32_t CInputEx::LoadEffectFile(const char* path) { return effectFiles_.LoadFile(path); }

int32_t CInputEx::CreateEffect(int32_t index, int32_t type, int32_t a, float b) {
  CForceEffectManager* manager = Manager(index);
  // Checked before the built-in is made, so that a device without a manager adds no description to
  // effectFiles_.
  if (!manager) return -1;
  const int32_t id = effectFiles_.CreateBuiltIn(type, a, b);
  if (id < 0) return -1;
  // The manager receives the address of the first description stored under the new id, so that
  // entry has to stay in place while the manager uses it.
  return manager->AddBuiltIn(id, &effectFiles_.Find(id)->front());
}

bool CInputEx::CreateEffectsFromFile(int32_t index, int32_t id) {
  CForceEffectManager* manager = Manager(index);
  return manager && manager->CreateFromFile(id);
}

bool CInputEx::StartEffect(int32_t index, int32_t id) {
  CForceEffectManager* manager = Manager(index);
  return manager && manager->Start(id);
}

bool CInputEx::StopEffect(int32_t index, int32_t id) {
  CForceEffectManager* manager = Manager(index);
  return manager && manager->Stop(id);
}

bool CInputEx::ReleaseEffect(int32_t index, int32_t id) {
  CForceEffectManager* manager = Manager(index);
  return manager && manager->Release(id);
}

// Walks the whole device table; comparing Files() skips managers that were built on another
// object's descriptions.
void CInputEx::UnloadEffectFile(int32_t id) {
  // Managers point at the descriptions: every device lets go of the id before it is freed.
  for (InputDeviceRecord& r : gInputDevices)
    if (r.effectManager && r.effectManager->Files() == &effectFiles_) r.effectManager->Detach(id);
  effectFiles_.Unload(id);
}

int32_t CInputEx::GetEffectCount(int32_t index, int32_t id) {
  CForceEffectManager* manager = Manager(index);
  return manager ? manager->Count(id) : 0;
}

bool CInputEx::GetEffectInfo(int32_t index, int32_t id, int32_t n, EffectInfo* info) {
  const ForceEffectDescription* d = Description(index, id, n);
  if (!d || !info) return false;
  const uint32_t type = d->type.FirstWord();
  if (type == kEffectCustomForce) return false;
  info->name = d->name;
  info->axisCount = static_cast<uint8_t>(d->axisCount);
  info->hasEnvelope = d->envelope ? 1 : 0;
  // Both range tests rely on the type words being consecutive. Kind 0 is constant force, 1 ramp, 2
  // periodic and 3 a condition: a square effect, 0x13541C22, is neither of the first two and so
  // becomes 2.
  if (type >= kEffectConstantForce && type <= kEffectSawtoothDown) {
    info->kind = type == kEffectConstantForce ? 0 : type == kEffectRampForce ? 1 : 2;
    info->envelopeAllowed = 1;
    info->parameterBlocks = 1;
  } else if (type >= kEffectSpring && type <= kEffectFriction) {
    info->kind = 3;
    info->envelopeAllowed = 0;
    // Matches the two blocks of EffectCondition.
    info->parameterBlocks = 2;
  }
  return true;
}

bool CInputEx::GetEffectParams(int32_t index, int32_t id, int32_t n, EffectParams* params) {
  const ForceEffectDescription* d = Description(index, id, n);
  if (!d || !params) return false;
  *params = {d->flags, d->duration, d->samplePeriod, d->gain, d->axisCount, d->startDelay};
  return true;
}

bool CInputEx::SetEffectParams(int32_t index, int32_t id, int32_t n, const EffectParams* params) {
  ForceEffectDescription* d = Description(index, id, n);
  if (!d || !params) return false;
  d->flags = params->flags;
  d->duration = params->duration;
  d->samplePeriod = params->samplePeriod;
  d->gain = params->gain;
  d->startDelay = params->startDelay;
  // The axis count is compared, not stored. With a two-axis effect and params->axisCount of 1, the
  // new gain and timings are kept and the result is false.
  return params->axisCount == d->axisCount;
}

bool CInputEx::GetEffectAxes(int32_t index, int32_t id, int32_t n, EffectAxes* axes) {
  const ForceEffectDescription* d = Description(index, id, n);
  return d && GetPair(d, d->axes, axes);
}

bool CInputEx::SetEffectAxes(int32_t index, int32_t id, int32_t n, const EffectAxes* axes) {
  ForceEffectDescription* d = Description(index, id, n);
  return d && SetPair(d, d->axes, axes);
}

bool CInputEx::GetEffectDirection(int32_t index, int32_t id, int32_t n, EffectAxes* directions) {
  const ForceEffectDescription* d = Description(index, id, n);
  return d && GetPair(d, d->directions, directions);
}

bool CInputEx::SetEffectDirection(int32_t index, int32_t id, int32_t n, const EffectAxes* directions) {
  ForceEffectDescription* d = Description(index, id, n);
  return d && SetPair(d, d->directions, directions);
}

bool CInputEx::GetEffectEnvelope(int32_t index, int32_t id, int32_t n, EffectEnvelope* envelope) {
  const ForceEffectDescription* d = Description(index, id, n);
  // An effect described without an envelope has nothing to return, and the caller's record is left
  // alone.
  if (!d || !envelope || !d->envelope) return false;
  *envelope = *d->envelope;
  return true;
}

bool CInputEx::SetEffectEnvelope(int32_t index, int32_t id, int32_t n, const EffectEnvelope* envelope) {
  ForceEffectDescription* d = Description(index, id, n);
  // Replaces an envelope but does not add one to an effect that has none.
  if (!d || !envelope || !d->envelope) return false;
  *d->envelope = *envelope;
  return true;
}

bool CInputEx::GetEffectCondition(int32_t index, int32_t id, int32_t n, EffectCondition* condition) {
  return GetRecord(Description(index, id, n), condition);
}

bool CInputEx::SetEffectCondition(int32_t index, int32_t id, int32_t n, const EffectCondition* condition) {
  // 24 / 4 = 6 words, so only blocks[0] is stored; a second block in the description keeps its
  // values.
  return SetRecord(Description(index, id, n), condition, sizeof(EffectConditionBlock) / 4);
}

bool CInputEx::GetEffectPeriodic(int32_t index, int32_t id, int32_t n, EffectPeriodic* periodic) {
  // The field order of EffectPeriodic is the word order of the block, the same order ToForceEffect
  // reads, so the fields must not be rearranged.
  return GetRecord(Description(index, id, n), periodic);
}

bool CInputEx::SetEffectPeriodic(int32_t index, int32_t id, int32_t n, const EffectPeriodic* periodic) {
  return SetRecord(Description(index, id, n), periodic);
}

bool CInputEx::GetEffectConstantForce(int32_t index, int32_t id, int32_t n, EffectConstantForce* force) {
  return GetRecord(Description(index, id, n), force);
}

bool CInputEx::SetEffectConstantForce(int32_t index, int32_t id, int32_t n, const EffectConstantForce* force) {
  return SetRecord(Description(index, id, n), force);
}

bool CInputEx::GetEffectRamp(int32_t index, int32_t id, int32_t n, EffectRamp* ramp) {
  return GetRecord(Description(index, id, n), ramp);
}

bool CInputEx::SetEffectRamp(int32_t index, int32_t id, int32_t n, const EffectRamp* ramp) {
  return SetRecord(Description(index, id, n), ramp);
}

bool CInputEx::UpdateEffect(int32_t index, int32_t id, int32_t n) {
  CForceEffectManager* manager = Manager(index);
  return manager && manager->Update(id, n);
}
