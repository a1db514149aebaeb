#pragma once
#include <string>

namespace demodata {

// The race's pause popup INTERFACES\PopupInGame.MGR: one interface object, "PopupPause",
// without a model, whose script INTERFACES\PopupPause.lua shows the pause and ends the popup.
std::string DemoPopupPlacementFile();

// Writes INTERFACES\PopupInGame.MGR below folder; false when it cannot be written.
bool WriteDemoPopup(const std::string& folder);

}  // namespace demodata
