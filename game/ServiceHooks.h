#pragma once

// Installs what the game world answers to the layers below it (the render engine, the physics,
// the sound, the network game, the input) and the game's own top calls; start-up does it once.
void InstallServiceHooks();

// Logs one error line for each hook left unset and returns how many: a hook nobody installed
// would otherwise do nothing, silently.
int CheckServiceHooks();
