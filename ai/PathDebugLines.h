#pragma once
#include <cstdint>

// The path network seen as lines, for the debug display: a short upright line per node (orange
// where the path forks, red elsewhere) and a green line along each link. Rebuilt whenever the
// network changes; drawn inside the race camera's update.
void BuildPathDebugLines();
void ClearPathDebugLines();
// 1 when lines were drawn, 0 when there are none or the renderer refused them.
int DrawPathDebugLines();
// The count of link lines of the last build.
int32_t PathDebugLinkCount();
