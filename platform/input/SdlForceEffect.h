#pragma once
#include <SDL2/SDL_haptic.h>

#include <memory>

#include "input/InputSystem.h"

namespace input {

// Fills an SDL haptic effect from the game's description. False for what SDL cannot play:
// square waves, custom forces and an effect gain other than full (SDL only has a device gain).
bool ToSdlHapticEffect(const ForceEffect& effect, SDL_HapticEffect& out);

// Makes the effect on the haptic device; Unsupported or Failed when SDL refuses it.
Result CreateSdlEffect(SDL_Haptic* haptic, const ForceEffect& effect, std::unique_ptr<Effect>& out);

}  // namespace input
