#pragma once
#include <string>
#include <string_view>

namespace os {

// The single-instance check: takes a lock that lives until the process ends (or the release).
// False when another running copy holds it. The lock file lies beside the files it guards, in
// the player's data folder of that name (made, 0700, when missing), whatever the session's
// runtime folder: a copy started from a desktop and one from a bare terminal take the same lock.
bool AcquireInstanceLock(std::string_view name);
void ReleaseInstanceLock();

// Where the lock of that name is kept.
std::string InstanceLockPath(std::string_view name);

}  // namespace os
