/*
 * Opens the keyboard, the mouse and SDL joysticks as Device objects and gives each a 16-byte
 * identity. Each device fills objects_ and caps_ in its constructor and answers Sample with the
 * present value of one entry, so Sample relies on the order and offsets set there. Keyboard and
 * mouse read the state that InputEvents gathers from window events, while a joystick asks SDL
 * through the handle it owns. An unplugged joystick uses its hashed identity to find itself again
 * on Acquire.
 */
#include "input/SdlDevices.h"

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_joystick.h>

#include <cstring>
#include <string_view>

#include "input/InputEvents.h"
#include "input/PadLayout.h"
#include "input/SdlForceEffect.h"
#include "input/SdlScancodes.h"
#include "input/StateDevice.h"

namespace input {

namespace {

Guid NamedGuid(std::string_view name) {
  Guid g;
  std::memcpy(g.bytes.data(), name.data(), std::min(name.size(), g.bytes.size()));
  return g;
}

// Takes the running hash as an argument so that several fields can be chained into one value, each
// call going on from the last result.
uint64_t Fnv1a(uint64_t hash, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 0x100000001B3ull;
  return hash;
}

// Two device indices count as alike when GUID and path both match; a null path is compared as
// empty text.
bool SameJoystick(int a, int b) {
  const SDL_JoystickGUID ga = SDL_JoystickGetDeviceGUID(a), gb = SDL_JoystickGetDeviceGUID(b);
  if (std::memcmp(ga.data, gb.data, sizeof ga.data) != 0) return false;
  const char* pa = SDL_JoystickPathForIndex(a);
  const char* pb = SDL_JoystickPathForIndex(b);
  return std::string_view(pa ? pa : "") == std::string_view(pb ? pb : "");
}

class Keyboard : public StateDevice {
 public:
  Keyboard() {
    for (uint8_t code : KeyboardKeyCodes()) objects_.push_back({ObjectKind::Key, code});
    caps_.buttons = static_cast<uint32_t>(objects_.size());
  }

 protected:
  uint32_t Sample(size_t object) override { return KeyDown(static_cast<uint8_t>(objects_[object].offset)) ? 1 : 0; }
};

class Mouse : public StateDevice {
 public:
  Mouse() {
    objects_ = {{ObjectKind::AxisX, 0}, {ObjectKind::AxisY, 4}, {ObjectKind::AxisZ, 8}};
    for (uint32_t i = 0; i < 5; ++i) objects_.push_back({ObjectKind::Button, 12 + i});
    caps_.axes = 3;
    caps_.buttons = 5;
  }

 protected:
  // Takes one snapshot for the whole read, so that the axes and buttons belong together. Taking it
  // zeroes the gathered motion and wheel, so any other caller of TakeMouseMotion would take
  // movement away from this device.
  void BeginSample() override { sample_ = TakeMouseMotion(); }
  uint32_t Sample(size_t object) override {
    switch (objects_[object].kind) {
      case ObjectKind::AxisX: return static_cast<uint32_t>(absoluteAxes_ ? sample_.x : sample_.dx);
      case ObjectKind::AxisY: return static_cast<uint32_t>(absoluteAxes_ ? sample_.y : sample_.dy);
      case ObjectKind::AxisZ: return static_cast<uint32_t>(sample_.wheel);
      // The three axes come first in objects_, so object 3 is button 0, the left one, and object 7
      // is button 4.
      default: return sample_.buttons[object - 3];
    }
  }

 private:
  MouseState sample_;
};

constexpr ObjectKind kAxisKinds[] = {ObjectKind::AxisX,  ObjectKind::AxisY,  ObjectKind::AxisZ,
                                     ObjectKind::AxisRx, ObjectKind::AxisRy, ObjectKind::AxisRz};

// Hundredths of a degree clockwise from up. Centred and impossible combinations, such as up with
// down, both read as centred.
uint32_t PovFromHat(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kPovCentred;
  }
}

// Sample casts a PadButton straight to SDL's button number. This checks the count alone, so the
// order in PadLayout.h has to be kept in step by hand.
static_assert(static_cast<int>(kPadButtonCount) == static_cast<int>(SDL_CONTROLLER_BUTTON_MAX), "the pad layout follows SDL's buttons");

// The pad's axes in the order of the standard layout's X, Y, Z, Rx, Ry, Rz.
constexpr SDL_GameControllerAxis kPadAxes[] = {SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,
                                               SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_RIGHTX,
                                               SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};

// A joystick, read raw or, for a pad with a known mapping, in the standard layout.
class Joystick : public StateDevice {
 public:
  Joystick(SDL_Joystick* joystick, SDL_GameController* pad, Guid identity)
      : joystick_(joystick), pad_(pad), identity_(identity) {
    if (pad_) {
      for (uint32_t i = 0; i < 6; ++i) objects_.push_back({kAxisKinds[i], i});
      for (int32_t i = 0; i < kPadButtonCount; ++i) objects_.push_back({ObjectKind::Button, static_cast<uint32_t>(i)});
      caps_.axes = 6;
      caps_.buttons = kPadButtonCount;
    } else {
      const int axes = SDL_JoystickNumAxes(joystick), hats = SDL_JoystickNumHats(joystick),
                buttons = SDL_JoystickNumButtons(joystick);
      for (int i = 0; i < axes; ++i) {
        // The first six axes take the named kinds and the rest become sliders, yet offset stays
        // SDL's own axis index: of eight axes, the last two are sliders with offsets 6 and 7.
        const ObjectKind kind = i < 6 ? kAxisKinds[i] : ObjectKind::Slider;
        objects_.push_back({kind, static_cast<uint32_t>(i)});
      }
      for (int i = 0; i < hats; ++i) objects_.push_back({ObjectKind::Pov, static_cast<uint32_t>(i)});
      for (int i = 0; i < buttons; ++i) objects_.push_back({ObjectKind::Button, static_cast<uint32_t>(i)});
      // SDL returns a negative count on failure; the loops above then add nothing, and the count
      // must not wrap to a huge unsigned number.
      caps_.axes = static_cast<uint32_t>(std::max(axes, 0));
      caps_.povs = static_cast<uint32_t>(std::max(hats, 0));
      caps_.buttons = static_cast<uint32_t>(std::max(buttons, 0));
    }
    if (SDL_JoystickIsHaptic(joystick) == 1) haptic_ = SDL_HapticOpenFromJoystick(joystick);
    if (haptic_) caps_.flags |= kCapsForceFeedback;
  }
  ~Joystick() override {
    // The haptic handle was opened from the joystick, so it is closed first.
    if (haptic_) SDL_HapticClose(haptic_);
    Close();
  }

  Result Acquire() override {
    if (!SDL_JoystickGetAttached(joystick_) && !Reopen()) return Result::Failed;
    return StateDevice::Acquire();
  }
  Result Poll() override {
    if (!acquired_) return Result::NotAcquired;
    if (!SDL_JoystickGetAttached(joystick_)) return LoseInput();
    SDL_JoystickUpdate();
    return Result::Ok;
  }
  Result GetState(uint8_t* data, uint32_t size) override {
    if (acquired_ && !SDL_JoystickGetAttached(joystick_)) return LoseInput();
    return StateDevice::GetState(data, size);
  }
  Result SetAutoCenter(bool on) override {
    if (!haptic_ || !(SDL_HapticQuery(haptic_) & SDL_HAPTIC_AUTOCENTER)) return Result::Unsupported;
    return SDL_HapticSetAutocenter(haptic_, on ? 100 : 0) == 0 ? Result::Ok : Result::Failed;
  }
  Result CreateEffect(const ForceEffect& effect, std::unique_ptr<Effect>& out) override {
    return CreateSdlEffect(haptic_, effect, out);
  }

 protected:
  uint32_t Sample(size_t object) override {
    const DeviceObject& o = objects_[object];
    const int index = static_cast<int>(o.offset);
    if (pad_) {
      if (o.kind == ObjectKind::Button)
        return SDL_GameControllerGetButton(pad_, static_cast<SDL_GameControllerButton>(index));
      // Triggers run from 0 to 32767 in SDL, so the mapping puts them in the upper half of the
      // range: with 0 to 65535 and no dead zone, rest gives 32768 and a full press 65535.
      return static_cast<uint32_t>(mapping_.Map(SDL_GameControllerGetAxis(pad_, kPadAxes[index])));
    }
    switch (o.kind) {
      case ObjectKind::Pov: return PovFromHat(SDL_JoystickGetHat(joystick_, index));
      case ObjectKind::Button: return SDL_JoystickGetButton(joystick_, index);
      default: return static_cast<uint32_t>(mapping_.Map(SDL_JoystickGetAxis(joystick_, index)));
    }
  }

 private:
  Result LoseInput() {
    // Clearing acquired_ means the loss is reported once: the next Poll gives NotAcquired until
    // Acquire finds the joystick again.
    acquired_ = false;
    return Result::InputLost;
  }

  void Close() {
    if (pad_) {
      SDL_GameControllerClose(pad_);  // closes its joystick too
    } else {
      SDL_JoystickClose(joystick_);
    }
  }

  // The joystick was unplugged: take it again when a joystick of the same identity is back.
  // Effects made on the old handle stay with it, so a force-feedback joystick is not reopened.
  bool Reopen() {
    if (haptic_) return false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (JoystickIdentity(i) != identity_) continue;
      SDL_GameController* pad = nullptr;
      SDL_Joystick* again = nullptr;
      // Reopens in the same mode as before, since objects_ was built for it and is not rebuilt.
      if (pad_) {
        pad = SDL_GameControllerOpen(i);
        again = pad ? SDL_GameControllerGetJoystick(pad) : nullptr;
      } else {
        again = SDL_JoystickOpen(i);
      }
      if (!again) return false;
      // The old handle is closed only after the new one is open, so a failed attempt leaves a
      // handle for a later try or the destructor.
      Close();
      joystick_ = again;
      pad_ = pad;
      return true;
    }
    return false;
  }

  SDL_Joystick* joystick_;
  SDL_GameController* pad_;  // null for a joystick read raw
  SDL_Haptic* haptic_ = nullptr;
  Guid identity_;
};

}  // namespace

Guid KeyboardGuid() { return NamedGuid("SV3 keyboard"); }
Guid MouseGuid() { return NamedGuid("SV3 mouse"); }

Guid JoystickIdentity(int deviceIndex) {
  // Counts the alike joysticks at lower indices: with identical ones at 0 and 2, index 0 gets rank
  // 0 and index 2 gets rank 1.
  int rank = 0;
  for (int i = 0; i < deviceIndex; ++i)
    if (SameJoystick(i, deviceIndex)) ++rank;
  const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(deviceIndex);
  const char* path = SDL_JoystickPathForIndex(deviceIndex);
  const std::string_view pathText(path ? path : "");
  Guid g;
  // The same input is hashed from two different starting values to fill 16 bytes. Changing the
  // fields, their order or the type of rank would change the identities, and saved configurations
  // would not find their joysticks.
  uint64_t halves[2] = {0xCBF29CE484222325ull, 0x84222325CBF29CE4ull};
  for (uint64_t& h : halves) {
    h = Fnv1a(h, guid.data, sizeof guid.data);
    h = Fnv1a(h, pathText.data(), pathText.size());
    h = Fnv1a(h, &rank, sizeof rank);
  }
  for (size_t i = 0; i < 16; ++i) g.bytes[i] = static_cast<uint8_t>(halves[i / 8] >> (8 * (i % 8)));
  return g;
}

Guid JoystickProduct(int deviceIndex) {
  const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(deviceIndex);
  Guid g;
  std::memcpy(g.bytes.data(), guid.data, g.bytes.size());
  return g;
}

std::unique_ptr<Device> OpenKeyboard() { return std::make_unique<Keyboard>(); }
std::unique_ptr<Device> OpenMouse() { return std::make_unique<Mouse>(); }

bool IsPad(int deviceIndex) { return SDL_IsGameController(deviceIndex) == SDL_TRUE; }

std::unique_ptr<Device> OpenJoystick(int deviceIndex) {
  if (IsPad(deviceIndex)) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return nullptr;
    return std::make_unique<Joystick>(SDL_GameControllerGetJoystick(pad), pad, JoystickIdentity(deviceIndex));
  }
  SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
  if (!joystick) return nullptr;
  return std::make_unique<Joystick>(joystick, nullptr, JoystickIdentity(deviceIndex));
}

}  // namespace input
