#pragma once

// Effect script functions that the race world also calls directly, on the effects registered
// with the effect manager; an unknown name (or none) does nothing.

// Starts the effect unless it is already running and shown.
void startSFX(const char* name);
// Stops the effect when it runs.
void stopSFX(const char* name);
