#pragma once
// One of SDL's virtual joysticks, plugged in and opened for a test to move its sticks and press
// its buttons. The joystick subsystem must be running. Of the game-controller type, SDL gives it
// the standard pad mapping: buttons A, B, X, Y, Back, Guide, Start, the stick buttons, the
// shoulders and the d-pad in that order, axes left X and Y, right X and Y, left and right trigger.
#include <SDL2/SDL.h>

#include <cstring>
#include <string>

namespace testsupport {

class VirtualPad {
 public:
  VirtualPad() = default;
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;
  ~VirtualPad() { Unplug(); }

  // False (with SDL's error) when it cannot be plugged in.
  bool Plug(const char* name, int axes, int buttons, int hats,
            SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
    SDL_VirtualJoystickDesc desc;
    std::memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = name;
    index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return false;
    handle = SDL_JoystickOpen(index);
    return handle != nullptr;
  }

  void Unplug() {
    if (handle) SDL_JoystickClose(handle);
    handle = nullptr;
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    index = -1;
  }

  int index = -1;
  SDL_Joystick* handle = nullptr;
};

}  // namespace testsupport
