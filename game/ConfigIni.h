#pragma once

// Reads the display device and video mode saved in ".\config.ini" (not through the archives).
// 1 when the file was read to its end; 0 when it is missing or holds an unknown token, so that
// the default mode is chosen.
int ReadConfigIni();
