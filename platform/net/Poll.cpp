/*
 * Waits on several handles with the system's poll, turning the wanted flags of the items into
 * event masks and the events found back into flags of the same items.
 */
#include "net/Poll.h"

#include <poll.h>

#include <cerrno>
#include <vector>

#include "net/SocketError.h"

namespace net {

PollStatus Poll(std::span<PollItem> items, int timeoutMs) {
  std::vector<pollfd> handles(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    handles[i].fd = items[i].handle;
    handles[i].events = static_cast<short>((items[i].wantRead ? POLLIN : 0) | (items[i].wantWrite ? POLLOUT : 0));
  }
  int result;
  while ((result = ::poll(handles.data(), handles.size(), timeoutMs)) < 0 && errno == EINTR) {
  }
  if (result < 0) {
    SetLastErrorFromSystem();
    return PollStatus::kFailed;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    short events = handles[i].revents;
    // The system reports POLLHUP and POLLERR unasked. Counting them for writing too lets a
    // background connect that failed end its wait.
    items[i].readable = items[i].wantRead && (events & (POLLIN | POLLHUP | POLLERR));
    items[i].writable = items[i].wantWrite && (events & (POLLOUT | POLLHUP | POLLERR));
  }
  return result == 0 ? PollStatus::kTimeout : PollStatus::kReady;
}

}  // namespace net
