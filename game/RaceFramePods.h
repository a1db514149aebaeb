#pragma once

// The race frame's pod step: dynamics and controls of the local pods, the network pods'
// dynamics, and the AI's progress tracking, while the menu interface has no popup open.
void UpdateRacePods(bool countdownOver);

// Control 12: in a network game, once the local player's pod is dead, the race camera and the
// in-game display follow the next pod of the race.
void FollowNextPod();
