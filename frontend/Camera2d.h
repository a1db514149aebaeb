#pragma once

class TCamera;

// Binds the 2D toolkit to the camera's frame buffer and gives its size; false without one.
bool Bind2dToCamera(TCamera* camera, float* width, float* height);
