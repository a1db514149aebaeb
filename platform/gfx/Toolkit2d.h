#pragma once
#include "gfx/Device.h"

namespace gfx {

// The 2D toolkit's subset the game draws with: a brush (texture, a colour and texture
// coordinates per corner) filling or stroking rectangle paths. Device units are the pixels of
// the 2D camera's frame buffer, origin at the bottom left, y up. Corners go bottom left,
// bottom right, top right, top left.
struct Brush2d {
  const Raster* texture = nullptr;
  Rgba colors[4] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
  float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
};

struct Path2d {
  bool empty = true;
  float x = 0, y = 0, width = 0, height = 0;
};

// Opens the toolkit on a camera's frame buffer; Close2d forgets it.
bool Open2d(const Raster* frameBuffer);
void Close2d();
void Set2dCamera(const Raster* frameBuffer);
// The device clipping path's box: the 2D camera's size, or 0 x 0 without a camera.
void Get2dClipSize(float* width, float* height);
// Distance in front of the camera at which 2D is drawn, so it meets the depth buffer.
void Set2dLayerDepth(float depth);
float Get2dLayerDepth();

Brush2d* Brush2dCreate();
void Brush2dDestroy(Brush2d* brush);
Path2d* Path2dCreate();
void Path2dDestroy(Path2d* path);
void Path2dRect(Path2d* path, float x, float y, float width, float height);

// Draw inside an update of the camera; a brush without texture draws its corner colours.
// Strokes are one pixel wide.
bool Path2dFill(const Path2d* path, const Brush2d* brush);
bool Path2dStroke(const Path2d* path, const Brush2d* brush);

}  // namespace gfx
