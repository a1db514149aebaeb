#pragma once
#include <string>

namespace demodata {

// The demo pod's rocket below folder: its model MISSILES\Rocket.dff (a slim body with a glowing
// tail; nose along -y), its collision file Rocket.COL and its physical parameters Rocket.INI (a
// homing missile that flies faster than the pods). False when a file cannot be written.
bool WriteDemoMissile(const std::string& folder);

}  // namespace demodata
