#pragma once
#include <string>

namespace demodata {

// The race's pause popup INTERFACES\PopupInGame.MGR: one interface object, "PopupPause",
// without a model, whose script INTERFACES\PopupPause.lua shows the pause and ends the popup.
std::string DemoPopupPlacementFile();

// The demo's menu screens: each set INTERFACES\<set>.MGR holds one interface object without a
// model, whose script INTERFACES\<object>.lua draws the screen and walks it with the keys.
struct DemoMenuScreen {
  const char* set;
  const char* object;
};
inline constexpr DemoMenuScreen kDemoMenuScreens[] = {{"menu_intro", "MainMenu"},
                                                      {"menu_profile", "ProfileMenu"},
                                                      {"menu_track", "TrackMenu"},
                                                      {"menu_options", "OptionsMenu"},
                                                      {"menu_controls", "ControlsMenu"},
                                                      {"menu_video", "VideoMenu"},
                                                      {"menu_results", "ResultsMenu"},
                                                      {"Menu_Multi", "MultiMenu"},
                                                      {"Menu_MultiHost", "MultiHostMenu"},
                                                      {"Menu_MultiJoin", "MultiJoinMenu"},
                                                      {"Menu_MultiRoom", "MultiRoomMenu"},
                                                      {"Menu_MultiResults", "MultiResultsMenu"}};

// Writes INTERFACES\PopupInGame.MGR and the menu screens' sets below folder; false when one
// cannot be written.
bool WriteDemoPopup(const std::string& folder);

}  // namespace demodata
