#pragma once

namespace racebench {

// The race's own Bullet world, with the bodies, joints and hover rays it holds at the moment,
// stepped bare as the race steps it: at each frame of a display of the given rate, the fixed
// steps of 1/100 s up to the frame's time, each casting every hover ray and pushing its pod as the
// ray's spring does, the bodies' damping, then Bullet's step. Nothing of the game runs: no controller but the rays, no
// contact report, no script, no drawing. The processor time of the calling thread over the
// frames, in seconds; 0 without a race world. The race's bodies are left where the bare steps
// took them, so the race must end after it.
double StepBareBulletWorld(int frames, int displayRate);

}  // namespace racebench
