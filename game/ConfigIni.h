#pragma once
#include <string>

// The player's own config.ini (a path on disk); empty when the player has no folder of settings.
// Once that file exists it is read in place of the one shipped with the data.
extern std::string gPlayerConfigIni;

// Reads the display device, the video mode and the video settings (gVideoSettings) saved in the
// player's config.ini, else in the data root's ".\config.ini" (neither through the archives). 1
// when the file was read to its end; 0 when it is missing or holds an unknown token, so that the
// default mode and settings are used.
int ReadConfigIni();

// Writes the device, the mode and gVideoSettings to the player's config.ini, beside it first and
// then renamed over it, so that a crash leaves the old or the new file whole. 0 when the player
// has no config folder or it cannot be written.
int WriteConfigIni();

// The same on a thread of its own, for a change made while a race may run (F11, the window's
// size): nothing waits for the disk. A failure is told at the next TellConfigIniFailures.
void WriteConfigIniSoon();
// Tells the player of writes that failed on that thread; once a frame.
void TellConfigIniFailures();
// Waits for a write under way, before the program ends.
void FinishConfigIniWrites();
