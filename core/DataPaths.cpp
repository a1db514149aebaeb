/*
 * Picks the places of the main archive and the videos at start-up by trying to open files, first
 * locally and then on each disc root. If nothing is found, both paths keep their relative
 * defaults.
 */
#include "core/DataPaths.h"

#include <cstdio>
#include <string>

#include "core/DebugLog.h"
#include "os/DiscDrives.h"
#include "os/Path.h"

char gDataArchivePath[256] = "BIGFILES\\DATA.BFZ";
char gVideoPath[256] = "VIDEOS\\";

namespace {

bool Opens(const std::string& path) {
  std::FILE* file = std::fopen(os::ResolvePath(path).c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

void Store(char (&target)[256], const std::string& value) {
  std::snprintf(target, sizeof target, "%s", value.c_str());
}
}  // namespace

void FindDataPaths() {
  if (Opens(std::string(kLocalVideoFolder) + "sequence01.wmv")) return;
  for (const std::string& root : os::DiscRoots()) {
    if (!Opens(root + gDataArchivePath)) continue;
    DebugPrintf("CDRom found on %s", root.c_str());
    // A local archive is preferred even when the videos come from the disc.
    if (!Opens("BIGFILES\\DATA.BFZ")) Store(gDataArchivePath, root + gDataArchivePath);
    Store(gVideoPath, root + kLocalVideoFolder);
    return;
  }
}
