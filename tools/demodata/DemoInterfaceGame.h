#pragma once
#include <string>

namespace demodata {

// The in-game display's interface set INTERFACES\interface_game.MGR: one interface object,
// "target" (the display's target warning), without a model, so that the race draws the display
// over its picture.
std::string DemoInterfaceGamePlacementFile();

// Writes INTERFACES\interface_game.MGR below folder; false when it cannot be written.
bool WriteDemoInterfaceGame(const std::string& folder);

}  // namespace demodata
