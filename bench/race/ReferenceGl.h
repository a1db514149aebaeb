#pragma once

namespace racebench {

// A minimal OpenGL 3.3 program of our own: the given number of textured, depth-tested triangles
// in a 640 x 480 window, covering as many pixels a frame as given (layers that tile the window,
// each nearer than the last), drawn with one call per material from buffers made once. Its
// frames per second over the given frames and its processor time per frame; 0 when no GL window
// can be had.
struct ReferenceResult {
  double framesPerSecond = 0;
  double cpuSecondsPerFrame = 0;
};
ReferenceResult RunReference(long triangles, int materials, long pixels, int frames);

}  // namespace racebench
