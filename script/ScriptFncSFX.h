#pragma once

// Effect script functions that the race world also calls directly, on the effects registered
// with the effect manager; an unknown name (or none) does nothing.

// Loads the effect script as an effect on the entity, registered under the name, or under a
// numbered copy of it when the name is taken; the name registered, or null when the entity is
// unknown or the effect cannot be loaded. The effect waits for startSFX.
const char* loadSFX(const char* entity, const char* name, const char* script);
// Starts the effect unless it is already running and shown.
void startSFX(const char* name);
// Stops the running effect; one that was copied, or is a copy, is only hidden, so that its
// copies, which share its mesh, go on.
void stopSFX(const char* name);
// The key functions name every atomic again ("all_atomics"), as after a change of screen.
void initSFXScriptFnc();
