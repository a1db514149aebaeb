#pragma once
#include <cstdint>
#include <memory>

#include "core/Timer.h"

constexpr int32_t kControlCount = 54;

// Source codes of a binding entry: 0 to 255 a key or button, negative values the directions of a
// joystick's stick and a pad's triggers (each reads 0 to 256 with the axes' range of -128 to 128).
enum : int16_t {
  kSourceNone = -1,
  kSourceLeft = -2,          // X towards negative
  kSourceRight = -3,         // X towards positive
  kSourceUp = -4,            // Y towards positive
  kSourceDown = -5,          // Y towards negative
  kSourceLeftTrigger = -6,   // Z towards positive: a pad's left trigger
  kSourceRightTrigger = -7,  // Rz towards positive: a pad's right trigger
};
// Whether a code reads an axis.
constexpr bool IsAxisSource(int32_t code) { return code >= kSourceRightTrigger && code <= kSourceLeft; }
// An axis direction reads 0 to 256: a control that is only on or off (the menus' keys, a button's
// action bound to a stick) takes it as pressed from half way, so that a stick resting off centre
// or brushed in passing presses nothing.
constexpr int32_t kAxisPressThreshold = 128;

// One way of reading a control.
struct TControlBinding {
  int32_t device = -1;
  // 0 the source; 1, 2 required controls; 3, 4 alternative sources; 5, 6 excluding controls.
  int16_t entries[7] = {-1, -1, -1, -1, -1, -1, -1};
  int32_t analog = 0;
  int32_t ramp = 0;
  float scale = 1.0f;
  int32_t autoRepeat = 0;
  uint16_t repeatCounter = 0;  // milliseconds
};

struct TControl {
  uint16_t value = 0;  // 0 to 255
  std::unique_ptr<TControlBinding> primary;    // keyboard
  std::unique_ptr<TControlBinding> secondary;  // joystick
};

// The table of controls that the game reads by index, refreshed once per frame.
class TInput {
 public:
  TInput();
  virtual ~TInput();

  virtual int32_t SetControlBinding(const TControlBinding* binding, int32_t control) = 0;
  // Reading of one entry of a control's binding, as its source code says.
  virtual int16_t GetBindingValue(int32_t control, int32_t entry, int32_t secondary) = 0;
  virtual void PollDevices() = 0;
  virtual int32_t UpdateAcquisition() = 0;

  // Once per frame: polls the devices and works every control out from its bindings.
  void Update();
  void ResetControls();
  void ReleaseControl(int32_t control);
  // The value of a control; 0 for an index outside the table.
  uint16_t GetControl(int32_t control) const;
  // Whether a key, button or stick held any control in the last update, also one that repeats
  // like a key between its pulses.
  bool AnyHeld() const;
  // Whether the last key, button or stick that held a control was a joystick's (a secondary
  // binding's), so that the menus name its buttons.
  bool JoystickInUse() const { return joystickInUse_; }

  TControl controls[kControlCount];
  TStopwatch updateClock;  // paused and resumed with the game
  int16_t rampRate = 1000;        // value units per second
  uint16_t autoRepeatDelay = 200;  // milliseconds

 private:
  uint16_t ApplyBinding(int32_t control, TControlBinding& binding, bool secondary, int32_t dt, int16_t step);
  bool ControlHeld(int16_t control) const;

  bool anyHeld_ = false;
  bool joystickInUse_ = false;
};
