#pragma once

// Installs the race world's answers to the sound manager (entities' names and frames, the
// script's current entity, pods' engine speed, the race's track). They read the race as it is
// at each call, so they stay installed from start-up on.
void InstallSoundRaceLink();
