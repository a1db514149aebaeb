#pragma once
#include <cstdint>

// The game state: 0 set-up (first frame), 1 menus, 2 to 14 a race of that game-mode code,
// 15 race over. Every value from 2 to 127 runs as a race; negative values only the common part.
extern int8_t gGameState;

// Game.ini switches read on the first frame.
extern int32_t gDisplayInfo;
extern int32_t gHideInterfaceGame;

// What the subsystems ask of the game's top, which installs its own functions as it starts
// (InitGame). Until then pausing does nothing, a video-mode restart keeps the mode in force and
// no race picture is drawn.
// What holds the game still. Each cause is ended by its own end alone: a window given the focus
// back does not close the pause menu's pause.
enum TPauseCause : int32_t { kPauseFocus = 1, kPausePopup = 2, kPauseInterfaceChange = 4 };

struct TGameTopCalls {
  // Stop and resume the game's clocks, for one cause.
  void (*PauseGame)(int32_t cause);
  void (*ResumeGame)(int32_t cause);
  // The full-screen video-mode change; always 1.
  int (*StopAndRestart)(int32_t width, int32_t height, int32_t depth, int32_t fullRestart);
  // Keeps the device, the mode and the video settings in the player's config.ini; 1 when written.
  int (*WriteConfigIni)();
  // One race picture (the race start shows its first one); always 1.
  int (*RenderRace)();
};
extern TGameTopCalls gGameTop;
