#pragma once

// Chooses the full-screen 640x480 mode of the greatest colour depth on the current device (the
// first of equal depths), or keeps the current mode when there is none. 0 when the kit offers
// no display device or the chosen mode cannot be set. An exclusive mode sets gFullScreen and
// the window size.
int SelectDefaultVideoMode();

// The device and mode saved in config.ini, or the default ones. 0 when they cannot be set; the
// graphics kit is then closed and terminated.
int ChooseVideoMode();
