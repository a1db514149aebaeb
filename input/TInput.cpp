#include "input/TInput.h"

#include <algorithm>

#include "core/SaturatedCast.h"

TInput::TInput() {
  InitTimer();
  updateClock.Start();
}

TInput::~TInput() = default;

void TInput::ResetControls() {
  for (TControl& c : controls) c.value = 0;
}

void TInput::ReleaseControl(int32_t control) {
  if (control >= 0 && control < kControlCount) controls[control].value = 0;
}

uint16_t TInput::GetControl(int32_t control) const {
  return control >= 0 && control < kControlCount ? controls[control].value : 0;
}

bool TInput::ControlHeld(int16_t control) const { return GetControl(control) != 0; }

bool TInput::AnyHeld() const { return anyHeld_; }

void TInput::Update() {
  PollDevices();
  anyHeld_ = false;
  const int32_t dt = updateClock.Elapsed();
  const auto step = SaturatedCast<int16_t>(dt * 0.001 * rampRate);
  updateClock.Start();
  for (int32_t i = 0; i < kControlCount; ++i) {
    TControl& c = controls[i];
    uint16_t keyboard = 0;
    if (c.primary) keyboard = c.value = ApplyBinding(i, *c.primary, false, dt, step);
    // A held key wins: the joystick is not read for a control the keyboard already drives. A
    // control bound to the joystick alone follows the stick back to 0.
    if (c.secondary && keyboard == 0) c.value = ApplyBinding(i, *c.secondary, true, dt, step);
  }
  UpdateAcquisition();
}

uint16_t TInput::ApplyBinding(int32_t control, TControlBinding& b, bool secondary, int32_t dt, int16_t step) {
  int32_t raw = 0;
  // The alternatives are read whatever the source says: a pad's d-pad steers fully while its
  // stick rests a little off centre.
  if (b.entries[0] != kSourceNone) {
    raw = GetBindingValue(control, 0, secondary);
    for (int entry : {3, 4})
      if (b.entries[entry] != kSourceNone) raw = std::max<int32_t>(raw, GetBindingValue(control, entry, secondary));
  }
  if (!b.analog && raw < kAxisPressThreshold) raw = 0;
  for (int entry : {1, 2})
    if (b.entries[entry] != -1 && !ControlHeld(b.entries[entry])) raw = 0;
  for (int entry : {5, 6})
    if (raw != 0 && b.entries[entry] != -1 && ControlHeld(b.entries[entry])) raw = 0;
  if (raw != 0) {
    anyHeld_ = true;
    joystickInUse_ = secondary;
  }

  const int32_t value = controls[control].value;
  int32_t next;
  if (b.analog) {
    next = b.scale == 0.0f ? raw : SaturatedCast<uint8_t>(static_cast<float>(raw) * b.scale);
  } else if (b.ramp) {
    next = raw != 0 ? std::min(value + step, 255) : std::max(value - step, 0);
  } else {
    next = raw != 0 ? 255 : 0;
  }
  if (b.autoRepeat) {
    if (next == 0) {
      b.repeatCounter = 0;
    } else if (b.repeatCounter == 0) {
      b.repeatCounter = 1;  // one pulse on the frame the key goes down
    } else {
      next = 0;
      const int32_t held = std::min<int32_t>(b.repeatCounter + std::max(dt, 0), 0xFFFF);
      b.repeatCounter = held > autoRepeatDelay ? 0 : static_cast<uint16_t>(held);
    }
  }
  return static_cast<uint16_t>(std::max(next, 0));
}
