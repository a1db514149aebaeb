#pragma once
#include <string>

#include "os/InstanceLock.h"

// Takes the player's files for this copy of the program, after UsePlayerFolders: the
// single-instance lock first, then, in the copy that holds it, the first-use copy of the saves an
// earlier run kept in the data folder (the current directory) into the player's save folder,
// whole or not at all. A copy that fails leaves the player's folder unmade, is tried again at the
// next start, and is told to the player; this run then keeps the saves where they are. The
// player's folder, once there, is never written over. kHeldByAnother when another copy runs;
// kUnavailable, with the line that tells the player in `why`, when no lock can be had: nothing is
// touched then, and the program does not start, as two copies could then write the same saves.
os::InstanceLockResult TakePlayersFiles(std::string* why);
