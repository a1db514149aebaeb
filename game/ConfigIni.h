#pragma once
#include <string>

// The player's own config.ini (a path on disk); empty when the player has no folder of settings.
// Once that file exists it is read in place of the one shipped with the data.
extern std::string gPlayerConfigIni;

// Reads the display device and video mode and the render scale ("RenderScale", a percentage
// held to 50..100) saved in the player's config.ini, else in the data root's ".\config.ini"
// (neither through the archives). 1 when the file was read to its end; 0 when it is missing or
// holds an unknown token, so that the default mode is chosen.
int ReadConfigIni();
