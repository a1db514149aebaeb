#pragma once

// The script function that the first frame calls when the game goes straight into a race:
// replaces the game mode by an Arcade mode and runs its script's Init.
void StartModeArcade();
