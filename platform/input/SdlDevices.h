#pragma once
#include <memory>

#include "input/InputSystem.h"

namespace input {

// Fixed identities: there is one system keyboard and one system mouse.
Guid KeyboardGuid();
Guid MouseGuid();

// Identity of the joystick at an SDL device index, stable across runs: derived from SDL's
// joystick GUID, its device path and its rank among identical joysticks.
Guid JoystickIdentity(int deviceIndex);
Guid JoystickProduct(int deviceIndex);

// True for a joystick that SDL knows a pad mapping for: it is read in the standard pad layout
// (PadLayout.h); any other joystick is read raw.
bool IsPad(int deviceIndex);

std::unique_ptr<Device> OpenKeyboard();
std::unique_ptr<Device> OpenMouse();
// Null when the joystick cannot be opened.
std::unique_ptr<Device> OpenJoystick(int deviceIndex);

}  // namespace input
