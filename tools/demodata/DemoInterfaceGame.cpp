#include "demodata/DemoInterfaceGame.h"

#include <filesystem>
#include <system_error>

#include "demodata/DemoFiles.h"
#include "placementwriter/PlacementWriter.h"

namespace demodata {

std::string DemoInterfaceGamePlacementFile() {
  return placementwriter::PlacementFile({placementwriter::PlacementRecord::Object("target", "", {0, 0, 0})});
}

bool WriteDemoInterfaceGame(const std::string& folder) {
  const std::filesystem::path interfaces = std::filesystem::path(folder) / "INTERFACES";
  std::error_code error;
  std::filesystem::create_directories(interfaces, error);
  return !error && WriteFile(interfaces / "interface_game.MGR", DemoInterfaceGamePlacementFile());
}

}  // namespace demodata
