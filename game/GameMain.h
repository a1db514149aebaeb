#pragma once
#include <cstdint>

class TBackup;

// 1 while the game's clocks are paused (the window lost the focus, a popup is open), and the
// causes (TPauseCause) that hold it.
extern int32_t gPaused;
extern int32_t gPauseCauses;

// Makes the render engine, which starts the graphics kit; 1 when it exists.
int CreateRenderEngine();
// Start-up after the window and the render engine exist: mounts the archives and creates the
// managers in their fixed order; 0 when a required one cannot be made.
int InitGame();
// Start-up's save object: it becomes gTBackup unless its storage cannot be prepared (Init -1),
// in which case it is deleted and the game goes on without saves.
void TakeSaveObject(TBackup* backup);
// Deletes the race objects and then the managers, leaving every global null. Harmless when
// called again.
void ExitGame();
// Stop and resume the game's clocks, so that frame times, countdowns, race chronos, the scripts'
// clocks and menu timers skip the pause. The game stays paused while any cause holds it; a resume
// for a cause that does not hold it changes nothing.
void PauseGame(int32_t cause);
void ResumeGame(int32_t cause);
