/*
 * Fills the player's save folder from the old one, under the single-instance lock. Only the copy
 * that gets kTaken does so, which keeps two running copies from filling it together. gSaveFolder
 * carries the outcome: unchanged after success, "SAVE" after a failure.
 */
#include "game/PlayersSaves.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "core/PlayerNotices.h"
#include "frontend/TBackupPC.h"
#include "os/FolderCopy.h"
#include "os/InstanceLock.h"
#include "os/Path.h"
#include "os/PlayerFolders.h"

namespace {

void BringOverOldSaves() {
  std::error_code ignored;
  const std::string old = os::ResolvePath("SAVE");
  if (gSaveFolder == "SAVE" || std::filesystem::exists(gSaveFolder, ignored) ||
      !std::filesystem::is_directory(old, ignored))
    return;
  // Only the parent is made: the save folder's own existence is what makes a later start skip the
  // copying.
  os::MakePrivateFolders(std::filesystem::path(gSaveFolder).parent_path());
  std::string failure;
  if (os::CopyFolderWhole(old, gSaveFolder, &failure)) return;
  TellPlayer("the saves of " + std::filesystem::absolute(old, ignored).string() + " were not copied to " +
             gSaveFolder + ": " + failure + "; they stay where they are and are copied at the next start");
  // Set after the message, which still names the player's folder.
  gSaveFolder = "SAVE";
}

}  // namespace

os::InstanceLockResult TakePlayersFiles(std::string* why) {
  std::string lockFailure;
  const os::InstanceLockResult lock = os::AcquireInstanceLock("skyvolta3", &lockFailure);
  if (lock == os::InstanceLockResult::kTaken) BringOverOldSaves();
  if (lock == os::InstanceLockResult::kUnavailable)
    *why = "the lock that keeps a second copy of the game off the player's saves cannot be taken (" + lockFailure +
           "), so the game does not start: remove that file, or make it yours";
  return lock;
}
