#pragma once

// Keeps the display's own mode on the current device: the game starts in a window (or full
// screen over the desktop). 0 when the kit offers no display device or that mode cannot be set.
int SelectDefaultVideoMode();

// The device, mode and video settings saved in config.ini: the exclusive full-screen mode the
// player chose when the display still has it, else the default mode. An exclusive mode sets
// gFullScreen and the window size. 0 when no mode can be set; the graphics kit is then closed and
// terminated.
int ChooseVideoMode();
