#pragma once
#include <string>
#include <string_view>

namespace os {

// The single-instance check: takes a lock that lives until the process ends (or the release).
// False when another running copy holds it. The lock file lies in the user's runtime folder
// ($XDG_RUNTIME_DIR), else in the player's data folder of that name (made when missing).
bool AcquireInstanceLock(std::string_view name);
void ReleaseInstanceLock();

// Where the lock of that name is kept.
std::string InstanceLockPath(std::string_view name);

}  // namespace os
