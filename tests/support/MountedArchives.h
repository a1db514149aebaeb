#pragma once
#include <filesystem>

#include "core/BfzFileFunctions.h"
#include "core/FileInterface.h"
#include "core/TBfzFileSystem.h"
#include "bfzpack/BfzWriter.h"
#include "gfx/FileFunctions.h"

namespace testsupport {

// Writes BIGFILES/DATA.BFZ and BIGFILES/LOC.BFZ below root (each only when given), mounts them
// as start-up does, and puts the kit's default file functions back when it ends. The current
// directory must be root while archives are mounted.
class MountedArchives {
 public:
  MountedArchives(const std::filesystem::path& root, const bfz::BfzWriter* data, const bfz::BfzWriter* loc) {
    if (data) data->Write(root / "BIGFILES/DATA.BFZ");
    if (loc) loc->Write(root / "BIGFILES/LOC.BFZ");
    MountArchives();
  }
  ~MountedArchives() {
    gfx::ResetFileFunctions();
    gFileInterface = gfx::GetFileFunctions();
    delete gBfzFileSystem;
    gBfzFileSystem = nullptr;
  }
  MountedArchives(const MountedArchives&) = delete;
  MountedArchives& operator=(const MountedArchives&) = delete;
};

}  // namespace testsupport
