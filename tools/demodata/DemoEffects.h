#pragma once
#include <string>

namespace demodata {

// The demo's effect meshes below folder: SFX\spawn_ring.dff, the flat ring (atomic "ring") that
// the pods' respawn effect scripts colour and fade around a pod, lying in the pod's x-y plane
// about its middle; SFX\shadow.dff, the pods' shadow grid of 36 vertices; SFX\flare.dff, the
// ten-vertex strip of light streaks; SFX\camquad.dff, the lens effects' pane (atomic "lens");
// SFX\arrow.dff, the checkpoint's arrow (atomic "arrow"). False when one cannot be written.
bool WriteDemoEffects(const std::string& folder);

}  // namespace demodata
