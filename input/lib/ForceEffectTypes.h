#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "input/InputTypes.h"

// Records exchanged with the callers of the force-feedback operations.
struct EffectInfo {
  const char* name;
  uint8_t axisCount;
  uint8_t envelopeAllowed;
  uint8_t hasEnvelope;
  uint8_t parameterBlocks;
  int32_t kind;
};

struct EffectParams {
  uint32_t flags, duration, samplePeriod, gain, axisCount, startDelay;
};

struct EffectAxes {
  int32_t values[2];
};

struct EffectEnvelope {
  uint32_t attackLevel, attackTime, fadeLevel, fadeTime;
};

struct EffectConditionBlock {
  int32_t offset, positiveCoefficient, negativeCoefficient, positiveSaturation, negativeSaturation, deadBand;
};
struct EffectCondition {
  EffectConditionBlock blocks[2];
};

struct EffectPeriodic {
  int32_t magnitude, offset, phase, period;
};

struct EffectConstantForce {
  int32_t magnitude;
};

struct EffectRamp {
  int32_t start, end;
};

// Effect flags of a description.
constexpr uint32_t kEffectObjectOffsets = 0x02;
constexpr uint32_t kEffectCartesian = 0x10;
constexpr uint32_t kEffectPolar = 0x20;
constexpr uint32_t kEffectSpherical = 0x40;

// One effect as a file or a built-in describes it. An empty array means the effect has none.
// The type-specific block is kept as the bytes that came with it; typeSpecificSize is what the
// description declares, and no access reads past either.
struct ForceEffectDescription {
  input::Guid type;
  char name[64] = {};
  uint32_t flags = 0, duration = 0, samplePeriod = 0, gain = 0, triggerButton = 0, triggerRepeatInterval = 0;
  uint32_t axisCount = 0;
  std::vector<int32_t> axes;
  std::vector<int32_t> directions;
  std::optional<EffectEnvelope> envelope;
  uint32_t typeSpecificSize = 0;
  std::vector<uint8_t> typeSpecific;
  uint32_t startDelay = 0;

  // Number of whole 32-bit values of the type-specific block that may be touched.
  size_t TypeSpecificWords() const;
  int32_t TypeSpecificWord(size_t i) const;
  void SetTypeSpecificWord(size_t i, int32_t value);
};

// Effect kinds are told apart by the first word of their type identity.
enum : uint32_t {
  kEffectConstantForce = 0x13541C20,
  kEffectRampForce = 0x13541C21,
  kEffectSquare = 0x13541C22,
  kEffectSawtoothDown = 0x13541C26,
  kEffectSpring = 0x13541C27,
  kEffectFriction = 0x13541C2A,
  kEffectCustomForce = 0x13541C2B,
};

input::Guid EffectTypeGuid(uint32_t firstWord);

// The description as the device layer plays it; false for a type it does not know.
bool ToForceEffect(const ForceEffectDescription& description, input::ForceEffect& out);
