#include "gfx/gl/GlDisplays.h"

#include <algorithm>

namespace gfx::gl {

std::vector<SubSystem> QuerySdlDisplays() {
  std::vector<SubSystem> displays;
  const int count = SDL_GetNumVideoDisplays();
  for (int d = 0; d < count; ++d) {
    SubSystem sub;
    const char* name = SDL_GetDisplayName(d);
    sub.name = name ? name : "Display";
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(d, &desktop) != 0) continue;
    sub.modes.push_back({desktop.w, desktop.h, static_cast<int>(SDL_BITSPERPIXEL(desktop.format)), 0});
    const int modes = SDL_GetNumDisplayModes(d);
    for (int m = 0; m < modes; ++m) {
      SDL_DisplayMode mode{};
      // A driver with no modes of its own (SDL's offscreen one) reports a mode of no size: none to offer.
      if (SDL_GetDisplayMode(d, m, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
      VideoMode vm{mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format)), kVideoModeExclusive};
      // Refresh rates are not told apart: one entry per size and depth.
      if (std::find(sub.modes.begin(), sub.modes.end(), vm) == sub.modes.end()) sub.modes.push_back(vm);
    }
    displays.push_back(std::move(sub));
  }
  return displays;
}

bool ApplySdlVideoMode(SDL_Window* window, const VideoMode& mode) {
  if (!window) return false;
  if (!(mode.flags & kVideoModeExclusive)) {
    SDL_SetWindowFullscreen(window, 0);
    return true;
  }
  SDL_SetWindowSize(window, mode.width, mode.height);
  SDL_DisplayMode wanted{};
  wanted.w = mode.width;
  wanted.h = mode.height;
  SDL_DisplayMode closest{};
  const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
  // A mode the display does not have (an injected table) keeps the window at that size.
  if (SDL_GetClosestDisplayMode(display, &wanted, &closest) && closest.w == mode.width && closest.h == mode.height) {
    SDL_SetWindowDisplayMode(window, &closest);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
  }
  return true;
}

}  // namespace gfx::gl
