#pragma once
#include <string>
#include <string_view>

namespace os {

// What the single-instance check found.
enum class InstanceLockResult {
  kTaken,          // this process holds the lock, until it ends (or the release)
  kHeldByAnother,  // another running copy holds it
  kUnavailable,    // no lock can be had: whether another copy runs is not known
};

// The single-instance check: takes a lock that lives until the process ends (or the release). The
// lock file lies beside the files it guards, in the player's data folder of that name (made, 0700,
// when missing), whatever the session's runtime folder: a copy started from a desktop and one from
// a bare terminal take the same lock. kUnavailable says why in `why`: the file and the system's
// reason.
InstanceLockResult AcquireInstanceLock(std::string_view name, std::string* why = nullptr);
void ReleaseInstanceLock();

// Where the lock of that name is kept.
std::string InstanceLockPath(std::string_view name);

}  // namespace os
