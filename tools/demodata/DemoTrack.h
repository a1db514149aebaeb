#pragma once
#include <string>
#include <vector>

#include "gfx/Vector.h"

namespace gfx {
class World;
}  // namespace gfx

namespace demodata {

// A point of the road's centre line and the level direction away from the oval's middle.
struct Sample {
  gfx::V3d point;
  gfx::V3d outward;
};

// Where the track's origin stands in the world: above the start straight, 40 units before the start line.
// Placements and segments are relative to it.
constexpr gfx::V3d kTrackOrigin{60, 4, -40};

// The centre line once round, anticlockwise seen from above: up the x = 60 straight, round
// the far bend, down the x = -60 straight and round the near bend.
std::vector<Sample> CentreLine();

// The demo track: an oval ring road on grass, its edges marked by kerbs and walls, a
// chequered start line under an arch, all in pre-lit colours. The y axis points up; the
// world's origin stands above the start straight, where the race camera starts looking
// along the straight (+z).
gfx::World* BuildDemoTrackWorld();

// The demo game's generated files below folder, laid out as the data folder the game reads
// (CIRCUITS\Demo\Demobsp.bsp, the track's collision file Democol.col, physics parameters
// Demo.INI, Arcade placement file DemomgrA.MGR and path network Demoche.che, the demo pod under
// PODS\vul\, the sounds of DemoSounds.h, the in-game display's set INTERFACES\interface_game.MGR,
// the effect meshes under SFX\ and the race's pause popup INTERFACES\PopupInGame.MGR). False when
// one cannot be written.
bool WriteDemoData(const std::string& folder);

}  // namespace demodata
