#pragma once
#include <string>

namespace gfx {
class World;
}  // namespace gfx

namespace demodata {

// The demo track: an oval ring road on grass, its edges marked by kerbs and walls, a
// chequered start line under an arch, all in pre-lit colours. The y axis points up; the
// world's origin stands above the start straight, where the race camera starts looking
// along the straight (+z).
gfx::World* BuildDemoTrackWorld();

// The demo game's generated files below folder, laid out as the data folder the game reads
// (CIRCUITS\Demo\Demobsp.bsp, the track's collision file Democol.col, physics parameters
// Demo.INI and Arcade placement file DemomgrA.MGR, the demo pod under PODS\vul\ and the sounds of
// DemoSounds.h). False when one cannot be written.
bool WriteDemoData(const std::string& folder);

}  // namespace demodata
