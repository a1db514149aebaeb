#pragma once
// Text as SDL gives it for keys typed with the keyboard's layout and input method: one
// SDL_TEXTINPUT event of UTF-8.
#include <SDL2/SDL.h>

#include <cstring>

namespace testsupport {

inline SDL_Event TypedTextEvent(const char* utf8) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

}  // namespace testsupport
