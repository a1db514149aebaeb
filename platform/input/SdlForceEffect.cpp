/*
 * Translates the game's force descriptions into SDL haptic effects and manages them on the device.
 * ToSdlHapticEffect picks the SDL type and fills the matching member of the effect union, with
 * small helpers converting levels, times and directions. CreateSdlEffect uploads the result and
 * wraps its id in an SdlEffect, which converts through the same function again to change
 * parameters and removes the effect when destroyed.
 */
#include "input/SdlForceEffect.h"

#include <algorithm>
#include <cstring>

namespace input {

namespace {

// Scales -10000..10000 to -32767..32767; 5000 gives 16383, cut off rather than rounded. The 64-bit
// parameter keeps large unsigned inputs positive until the clamp and the product from overflowing.
Sint16 Level(int64_t v) { return static_cast<Sint16>(std::clamp<int64_t>(v, -10000, 10000) * 32767 / 10000); }
Uint16 Saturation(int64_t v) { return static_cast<Uint16>(std::clamp<int64_t>(v, 0, 10000) * 65535 / 10000); }
Uint16 Ms16(uint32_t us) { return static_cast<Uint16>(std::min<uint32_t>(us / 1000, 65535)); }
// The endless value is tested first, as dividing it would give a finite 4294967 ms.
Uint32 Length(uint32_t us) { return us == kInfinite ? SDL_HAPTIC_INFINITY : us / 1000; }

SDL_HapticDirection Direction(const ForceEffect& e) {
  SDL_HapticDirection d{};
  const size_t n = e.directions.size();
  switch (e.coordinates) {
    case ForceCoordinates::Cartesian:
      d.type = SDL_HAPTIC_CARTESIAN;
      for (size_t i = 0; i < std::min<size_t>(n, 3); ++i) d.dir[i] = e.directions[i];
      break;
    case ForceCoordinates::Polar:
      d.type = SDL_HAPTIC_POLAR;
      if (n > 0) d.dir[0] = e.directions[0];
      break;
    case ForceCoordinates::Spherical:
      d.type = SDL_HAPTIC_SPHERICAL;
      // Spherical directions need one angle fewer than axes, so three values use the first two.
      // Writing i + 1 avoids n - 1, which would wrap when directions is empty.
      for (size_t i = 0; i + 1 < std::min<size_t>(n, 3); ++i) d.dir[i] = e.directions[i];
      break;
  }
  return d;
}

// The fields that every timed effect kind of SDL shares, in the same order.
template <typename T>
void FillTiming(const ForceEffect& e, T& t) {
  t.direction = Direction(e);
  t.length = Length(e.duration);
  t.delay = Ms16(e.startDelay);
  // SDL counts trigger buttons from 1 and reads 0 as none.
  t.button = e.triggerButton == kInfinite ? 0 : static_cast<Uint16>(std::min<uint32_t>(e.triggerButton, 65534) + 1);
  t.interval = Ms16(e.triggerRepeat);
}

// Kept apart from FillTiming because SDL's condition effects have no envelope fields. Without an
// envelope the fields stay at the zeros set by ToSdlHapticEffect.
template <typename T>
void FillEnvelope(const ForceEffect& e, T& t) {
  if (!e.envelope) return;
  t.attack_length = Ms16(e.envelope->attackTime);
  t.attack_level = static_cast<Uint16>(Level(e.envelope->attackLevel));
  t.fade_length = Ms16(e.envelope->fadeTime);
  t.fade_level = static_cast<Uint16>(Level(e.envelope->fadeLevel));
}

Uint16 PeriodicType(ForceKind kind) {
  switch (kind) {
    case ForceKind::Sine: return SDL_HAPTIC_SINE;
    case ForceKind::Triangle: return SDL_HAPTIC_TRIANGLE;
    case ForceKind::SawtoothUp: return SDL_HAPTIC_SAWTOOTHUP;
    default: return SDL_HAPTIC_SAWTOOTHDOWN;
  }
}

Uint16 ConditionType(ForceKind kind) {
  switch (kind) {
    case ForceKind::Spring: return SDL_HAPTIC_SPRING;
    case ForceKind::Damper: return SDL_HAPTIC_DAMPER;
    case ForceKind::Inertia: return SDL_HAPTIC_INERTIA;
    default: return SDL_HAPTIC_FRICTION;
  }
}

class SdlEffect : public Effect {
 public:
  SdlEffect(SDL_Haptic* haptic, int id) : haptic_(haptic), id_(id) {}
  ~SdlEffect() override { SDL_HapticDestroyEffect(haptic_, id_); }
  Result Start(uint32_t iterations) override {
    return SDL_HapticRunEffect(haptic_, id_, iterations) == 0 ? Result::Ok : Result::Failed;
  }
  Result Stop() override { return SDL_HapticStopEffect(haptic_, id_) == 0 ? Result::Ok : Result::Failed; }
  // Stops playback only; the effect keeps its id on the device until the destructor.
  Result Unload() override { return Stop(); }
  Result SetParameters(const ForceEffect& effect) override {
    SDL_HapticEffect e;
    // A description that cannot be converted leaves the uploaded effect as it was.
    if (!ToSdlHapticEffect(effect, e)) return Result::Unsupported;
    return SDL_HapticUpdateEffect(haptic_, id_, &e) == 0 ? Result::Ok : Result::Failed;
  }

 private:
  // Borrowed from the joystick, which closes it, so an effect must be destroyed before its device.
  SDL_Haptic* haptic_;
  int id_;
};

}  // namespace

bool ToSdlHapticEffect(const ForceEffect& e, SDL_HapticEffect& out) {
  std::memset(&out, 0, sizeof out);
  if (e.gain != 10000) return false;
  switch (e.kind) {
    case ForceKind::Constant:
      out.type = SDL_HAPTIC_CONSTANT;
      FillTiming(e, out.constant);
      out.constant.level = Level(e.magnitude);
      FillEnvelope(e, out.constant);
      return true;
    case ForceKind::Ramp:
      out.type = SDL_HAPTIC_RAMP;
      FillTiming(e, out.ramp);
      out.ramp.start = Level(e.rampStart);
      out.ramp.end = Level(e.rampEnd);
      FillEnvelope(e, out.ramp);
      return true;
    case ForceKind::Sine:
    case ForceKind::Triangle:
    case ForceKind::SawtoothUp:
    case ForceKind::SawtoothDown:
      out.type = PeriodicType(e.kind);
      FillTiming(e, out.periodic);
      out.periodic.period = Ms16(e.periodic.period);
      out.periodic.magnitude = Level(e.periodic.magnitude);
      out.periodic.offset = Level(e.periodic.offset);
      // The wrap keeps the phase within 16 bits: 45000 becomes 9000.
      out.periodic.phase = static_cast<Uint16>(e.periodic.phase % 36000);
      FillEnvelope(e, out.periodic);
      return true;
    case ForceKind::Spring:
    case ForceKind::Damper:
    case ForceKind::Inertia:
    case ForceKind::Friction:
      out.type = ConditionType(e.kind);
      FillTiming(e, out.condition);
      // SDL has room for three axes; further conditions are dropped and absent ones stay zero.
      for (size_t i = 0; i < std::min<size_t>(e.conditions.size(), 3); ++i) {
        const ForceCondition& c = e.conditions[i];
        out.condition.right_sat[i] = Saturation(c.positiveSaturation);
        out.condition.left_sat[i] = Saturation(c.negativeSaturation);
        out.condition.right_coeff[i] = Level(c.positiveCoefficient);
        out.condition.left_coeff[i] = Level(c.negativeCoefficient);
        // deadBand is signed, and Saturation turns a negative one into 0.
        out.condition.deadband[i] = Saturation(c.deadBand);
        out.condition.center[i] = Level(c.offset);
      }
      return true;
    case ForceKind::Square:
    case ForceKind::Custom:
      return false;
  }
  return false;
}

Result CreateSdlEffect(SDL_Haptic* haptic, const ForceEffect& effect, std::unique_ptr<Effect>& out) {
  SDL_HapticEffect e;
  // A null haptic means a joystick without force feedback. On failure, here or below, out is left
  // untouched.
  if (!haptic || !ToSdlHapticEffect(effect, e)) return Result::Unsupported;
  const int id = SDL_HapticNewEffect(haptic, &e);
  if (id < 0) return Result::Failed;
  out = std::make_unique<SdlEffect>(haptic, id);
  return Result::Ok;
}

}  // namespace input
