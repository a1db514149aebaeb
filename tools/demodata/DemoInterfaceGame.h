#pragma once
#include <string>

namespace demodata {

// The in-game display's interface set INTERFACES\interface_game.MGR: flat models facing the
// interface camera for the life, energy and charge gauges (scrolling textures), the timed icons
// NB01 to NB03, the stocked-bonus icons B01 to B03, the target warning, and the progress bar
// eg05bis with its markers ("pod", "ia1", "ia02" to "ia07", "rat"), which lie along their z axis
// turned to the screen's x axis.
std::string DemoInterfaceGamePlacementFile();

// Writes INTERFACES\interface_game.MGR below folder with the models ("ig_<name>.dff"), the gauges'
// textures in INTERFACES\TEXTURES\ and the timed icons' in INTERFACES\GAME\TEXTURES\; false
// when something cannot be written.
bool WriteDemoInterfaceGame(const std::string& folder);

}  // namespace demodata
