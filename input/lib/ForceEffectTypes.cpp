/*
 * Reads and writes the raw type-specific bytes of an effect description and converts a description
 * into the form the device layer plays. ToForceEffect picks the kind from the first word of the
 * type, copies the common fields, then reads the block according to that kind.
 */
#include "input/lib/ForceEffectTypes.h"

#include <algorithm>

// Takes the smaller of the declared and the held size and drops a partial word: 24 declared with
// 22 held gives 5.
size_t ForceEffectDescription::TypeSpecificWords() const {
  return std::min<size_t>(typeSpecificSize, typeSpecific.size()) / 4;
}

// Does no range check, so i must be below TypeSpecificWords(). The low byte comes first, whatever
// the machine's byte order.
int32_t ForceEffectDescription::TypeSpecificWord(size_t i) const {
  const uint8_t* p = typeSpecific.data() + i * 4;
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void ForceEffectDescription::SetTypeSpecificWord(size_t i, int32_t value) {
  uint8_t* p = typeSpecific.data() + i * 4;
  const auto v = static_cast<uint32_t>(value);
  for (int b = 0; b < 4; ++b) p[b] = static_cast<uint8_t>(v >> (8 * b));
}

input::Guid EffectTypeGuid(uint32_t firstWord) {
  input::Guid g;
  // Sets only the first four bytes, low byte first.
  for (int b = 0; b < 4; ++b) g.bytes[b] = static_cast<uint8_t>(firstWord >> (8 * b));
  return g;
}

namespace {

// The word at i of the type-specific block, 0 past its end.
int32_t Word(const ForceEffectDescription& d, size_t i) {
  return i < d.TypeSpecificWords() ? d.TypeSpecificWord(i) : 0;
}

}  // namespace

bool ToForceEffect(const ForceEffectDescription& d, input::ForceEffect& out) {
  const uint32_t first = d.type.FirstWord();
  if (first < kEffectConstantForce || first > kEffectCustomForce) return false;
  // The order follows the type words. The check above keeps the index within 0 to 11, the last
  // being 0x13541C2B - 0x13541C20.
  static constexpr input::ForceKind kKinds[] = {
      input::ForceKind::Constant,   input::ForceKind::Ramp,         input::ForceKind::Square,
      input::ForceKind::Sine,       input::ForceKind::Triangle,     input::ForceKind::SawtoothUp,
      input::ForceKind::SawtoothDown, input::ForceKind::Spring,     input::ForceKind::Damper,
      input::ForceKind::Inertia,    input::ForceKind::Friction,     input::ForceKind::Custom};
  // Clears leftovers from an earlier use; an unknown type has already returned with out untouched.
  out = {};
  out.kind = kKinds[first - kEffectConstantForce];
  // Polar wins if both flags are set, and Cartesian is the fallback.
  out.coordinates = d.flags & kEffectPolar       ? input::ForceCoordinates::Polar
                    : d.flags & kEffectSpherical ? input::ForceCoordinates::Spherical
                                                 : input::ForceCoordinates::Cartesian;
  out.duration = d.duration;
  out.startDelay = d.startDelay;
  out.gain = d.gain;
  out.triggerButton = d.triggerButton;
  out.triggerRepeat = d.triggerRepeatInterval;
  out.directions.assign(d.directions.begin(), d.directions.begin() + std::min<size_t>(d.axisCount, d.directions.size()));
  if (d.envelope) {
    out.envelope = input::ForceEnvelope{d.envelope->attackLevel, d.envelope->attackTime, d.envelope->fadeLevel,
                                        d.envelope->fadeTime};
  }
  switch (out.kind) {
    case input::ForceKind::Constant:
      out.magnitude = Word(d, 0);
      break;
    case input::ForceKind::Ramp:
      out.rampStart = Word(d, 0);
      out.rampEnd = Word(d, 1);
      break;
    case input::ForceKind::Spring:
    case input::ForceKind::Damper:
    case input::ForceKind::Inertia:
    case input::ForceKind::Friction:
      // A partial last block still counts, its missing words read as 0: 8 words give two
      // conditions, the second holding words 6 and 7.
      for (size_t block = 0; block * 6 < d.TypeSpecificWords(); ++block) {
        const size_t w = block * 6;
        out.conditions.push_back({Word(d, w), Word(d, w + 1), Word(d, w + 2), static_cast<uint32_t>(Word(d, w + 3)),
                                  static_cast<uint32_t>(Word(d, w + 4)), Word(d, w + 5)});
      }
      break;
    case input::ForceKind::Custom:
      // Only the common fields are carried over for this kind.
      break;
    default:  // the periodic kinds
      out.periodic = {static_cast<uint32_t>(Word(d, 0)), Word(d, 1), static_cast<uint32_t>(Word(d, 2)),
                      static_cast<uint32_t>(Word(d, 3))};
      break;
  }
  return true;
}
