#pragma once
// Keys given to the game through SDL's event queue, as a player's keyboard gives them.
#include <SDL.h>

#include <cstring>
#include <deque>
#include <string>

#include "support/TypedText.h"

inline void PushKey(Uint32 type, SDL_Scancode scancode) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.key.keysym.scancode = scancode;
  SDL_PushEvent(&e);
}

namespace gametest {

// Keys given to the game one picture after another, as a player taps them: each goes down for one
// picture, or for as many as it is held, and a few pictures pass between keys.
// The menus repeat a key that frames still read down once 200 ms have passed since the first frame
// that read it. Down for three pictures, a key acted twice whenever the first of its frames lasted
// that long, as the one that saves a new profile and loads the next screen does on a loaded machine:
// the Enter came again on the track screen and chose its first line, the race against three
// opponents. A tap down for one picture is read by one frame and acts once however long frames last.
class KeyPlayer {
 public:
  void Tap(SDL_Scancode key) { Hold(key, 1); }
  void Hold(SDL_Scancode key, int pictures) { steps.push_back({key, pictures, ""}); }
  // Text as the system gives it for keys typed with the keyboard's layout (UTF-8).
  void Type(const std::string& utf8) { steps.push_back({SDL_SCANCODE_UNKNOWN, 0, utf8}); }
  // Once the last key is up and its gap has passed: a screen that a key asked for shows from the next
  // frame on, so the keys chosen by the screen shown then are that screen's.
  bool Idle() const { return steps.empty() && !held && gapLeft <= 0; }
  void OnPicture() {
    if (held) {
      if (--holdLeft <= 0) {
        PushKey(SDL_KEYUP, heldKey);
        held = false;
        gapLeft = 4;
      }
      return;
    }
    if (gapLeft > 0 || steps.empty()) {
      --gapLeft;
      return;
    }
    if (!steps.front().text.empty()) {
      SDL_Event e = testsupport::TypedTextEvent(steps.front().text.c_str());
      SDL_PushEvent(&e);
      steps.pop_front();
      gapLeft = 4;
      return;
    }
    heldKey = steps.front().key;
    holdLeft = steps.front().hold;
    steps.pop_front();
    PushKey(SDL_KEYDOWN, heldKey);
    held = true;
  }

 private:
  struct Step {
    SDL_Scancode key;
    int hold;
    std::string text;
  };
  std::deque<Step> steps;
  bool held = false;
  SDL_Scancode heldKey = SDL_SCANCODE_UNKNOWN;
  int holdLeft = 0;
  int gapLeft = 10;
};

}  // namespace gametest
