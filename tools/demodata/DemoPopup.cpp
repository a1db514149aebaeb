/*
 * Writes interface placement files, each with a single object at the origin. The pause popup's
 * object is named here; the menus come from the header's table, where each row yields one file.
 */
#include "demodata/DemoPopup.h"

#include <filesystem>
#include <system_error>

#include "demodata/DemoFiles.h"
#include "placementwriter/PlacementWriter.h"

namespace demodata {

std::string DemoPopupPlacementFile() {
  return placementwriter::PlacementFile({placementwriter::PlacementRecord::Object("PopupPause", "", {0, 0, 0})});
}

bool WriteDemoPopup(const std::string& folder) {
  const std::filesystem::path interfaces = std::filesystem::path(folder) / "INTERFACES";
  std::error_code error;
  std::filesystem::create_directories(interfaces, error);
  // The popup goes first; a failure here leaves the menu sets unwritten.
  if (error || !WriteFile(interfaces / "PopupInGame.MGR", DemoPopupPlacementFile())) return false;
  for (const DemoMenuScreen& screen : kDemoMenuScreens)
    if (!WriteFile(interfaces / (std::string(screen.set) + ".MGR"), placementwriter::PlacementFile({
                                  placementwriter::PlacementRecord::Object(screen.object, "", {0, 0, 0})})))
      return false;
  return true;
}

}  // namespace demodata
