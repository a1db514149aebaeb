#pragma once
#include <cstdint>

class TPhyPod;

// The track shapes a pod follows, by code: -1 flat road, 0 tube inside, 1 tube outside, 2 open
// tube, 3 looping inside, 4 looping upside down, 5 looping outside. Code c selects record c + 1.
bool IsTrackShape(int32_t code);
// The shape's name on the debug line, or null for a code outside -1..5.
const char* ShapeDebugName(int32_t code);
// Tells the race camera that the first local player's pod entered or left a shape; other pods'
// shapes do not concern the camera.
void RaiseShapeEnteringEvent(const TPhyPod& pod, int32_t code);
void RaiseShapeLeavingEvent(const TPhyPod& pod, int32_t code);
// A camera event for the first local player's pod only.
void TellRaceCamera(const TPhyPod& pod, int32_t event, float value);
// A debug text at a screen place, in the white character set, when the render engine runs.
void PrintPodDebugText(const char* text, int32_t x, int32_t y);
