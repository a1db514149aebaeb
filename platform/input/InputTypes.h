#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace input {

// A 16-byte identity of a device or of an effect type. Device identities stay the same across runs,
// so saved control configurations find their device again.
struct Guid {
  std::array<uint8_t, 16> bytes{};

  // The first little-endian word; effect types are told apart by it alone.
  uint32_t FirstWord() const {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  }
  friend bool operator==(const Guid&, const Guid&) = default;
};

// Outcome of a device operation. NoEffect is a success that changed nothing.
enum class Result { Ok, NoEffect, InputLost, NotAcquired, Unsupported, Failed };
inline bool Succeeded(Result r) { return r == Result::Ok || r == Result::NoEffect; }

enum class DeviceClass { Keyboard, Mouse, Joystick };

// What an attached device says about itself when the devices are listed.
struct DeviceInstance {
  Guid instance;
  std::string instanceName;
  Guid product;
  std::string productName;
  Guid forceFeedbackDriver;
  // A pad read in the standard pad layout (PadLayout.h) rather than raw.
  bool pad = false;
};

constexpr uint32_t kCapsForceFeedback = 0x100;

struct Capabilities {
  uint32_t flags = 0;
  uint32_t axes = 0;
  uint32_t buttons = 0;
  uint32_t povs = 0;
};

enum class ObjectKind { AxisX, AxisY, AxisZ, AxisRx, AxisRy, AxisRz, Slider, Button, Key, Pov };

// One input object of a device. For a key, offset is its key code (the keyboard scan code).
struct DeviceObject {
  ObjectKind kind;
  uint32_t offset;
};

// Where each object's value goes in the caller's state block: the n-th entry of a kind takes the
// n-th object of that kind. Axes and sliders are 32-bit signed, POVs 32-bit unsigned (hundredths of
// a degree, 0xFFFFFFFF when centred), buttons and keys one byte (0x80 while down).
struct DataFormatEntry {
  ObjectKind kind;
  uint32_t offset;
};

struct DataFormat {
  bool absoluteAxes = true;
  uint32_t dataSize = 0;
  std::vector<DataFormatEntry> objects;
};

constexpr uint32_t kPovCentred = 0xFFFFFFFF;
constexpr uint32_t kInfinite = 0xFFFFFFFF;

enum class ForceKind {
  Constant, Ramp, Square, Sine, Triangle, SawtoothUp, SawtoothDown, Spring, Damper, Inertia, Friction, Custom
};
enum class ForceCoordinates { Cartesian, Polar, Spherical };

// Levels run 0 to 10000, times are microseconds.
struct ForceEnvelope {
  uint32_t attackLevel = 0, attackTime = 0, fadeLevel = 0, fadeTime = 0;
};

struct ForceCondition {
  int32_t offset = 0, positiveCoefficient = 0, negativeCoefficient = 0;
  uint32_t positiveSaturation = 0, negativeSaturation = 0;
  int32_t deadBand = 0;
};

struct ForcePeriodic {
  uint32_t magnitude = 0;
  int32_t offset = 0;
  uint32_t phase = 0;     // hundredths of a degree
  uint32_t period = 0;    // microseconds
};

// A force effect as the game describes it: magnitudes and coefficients -10000..10000,
// saturations and gain 0..10000, durations in microseconds (kInfinite for no end),
// trigger button kInfinite for none. directions has one value per axis of the effect.
struct ForceEffect {
  ForceKind kind = ForceKind::Constant;
  ForceCoordinates coordinates = ForceCoordinates::Cartesian;
  uint32_t duration = kInfinite;
  uint32_t startDelay = 0;
  uint32_t gain = 10000;
  uint32_t triggerButton = kInfinite;
  uint32_t triggerRepeat = 0;
  std::vector<int32_t> directions;
  std::optional<ForceEnvelope> envelope;
  int32_t magnitude = 0;                 // constant force
  int32_t rampStart = 0, rampEnd = 0;    // ramp
  ForcePeriodic periodic;                // square, sine, triangle, sawtooth
  std::vector<ForceCondition> conditions;  // spring, damper, inertia, friction: one per axis
};

}  // namespace input
