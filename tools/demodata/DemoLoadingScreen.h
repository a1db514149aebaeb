#pragma once
#include <string>

namespace demodata {

// The loading screen's two pictures below folder, in INTERFACES\TEXTURES: its ground,
// INTERFACE_chargement.png (the intro's ring whole, on its dark blue), and its bar, loading.png
// (the title's yellow). Without them the loading screen is a plain white page, which a network
// race's start shows for as long as its stations wait for each other. False when one cannot be
// written.
bool WriteDemoLoadingScreen(const std::string& folder);

}  // namespace demodata
