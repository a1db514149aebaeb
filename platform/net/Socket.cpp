/*
 * Wraps the system's IPv4 sockets in an object that owns one handle, with -1 standing for closed.
 * Endpoints are kept in host order and converted at the border by ToSystem and FromSystem. Failing
 * calls pass errno through the error layer, mostly by way of Check for plain calls and Failure for
 * transfers, so it must be read before another system call can change it. The batch calls share
 * PrepareBatch, and ReadError drains the queue that EnableErrorQueue turns on.
 */
#include "net/Socket.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/SocketError.h"

namespace net {
namespace {

sockaddr_in ToSystem(Ipv4Endpoint endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(endpoint.address);
  address.sin_port = htons(endpoint.port);
  return address;
}

Ipv4Endpoint FromSystem(const sockaddr_in& address) {
  return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

// Gives -1 on failure, which makes the Socket built from it a closed one. SOCK_CLOEXEC keeps the
// handle from leaking into programs started by exec.
int Open(int type) {
  int handle = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (handle < 0) SetLastErrorFromSystem();
  return handle;
}

// A failed send or receive: would-block is no failure on a non-blocking socket.
IoResult Failure() {
  // Storing the error only reads errno, so the test below still sees the value of the failed call.
  SetLastErrorFromSystem();
  if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoStatus::kWouldBlock, 0};
  return {IoStatus::kFailed, 0};
}

bool Check(int result) {
  if (result < 0) SetLastErrorFromSystem();
  return result >= 0;
}

}  // namespace

// The old handle is closed before the new one is taken over, or it would leak. Without the
// self-check, a move onto itself would close the handle it should keep.
Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

Socket Socket::OpenTcp() { return Socket(Open(SOCK_STREAM)); }

Socket Socket::OpenUdp() { return Socket(Open(SOCK_DGRAM)); }

bool Socket::MakePair(Socket* first, Socket* second) {
  int handles[2];
  // Local (AF_UNIX) sockets are used because Linux makes no socket pairs of the internet family.
  if (!Check(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, handles))) return false;
  *first = Socket(handles[0]);
  *second = Socket(handles[1]);
  return true;
}

// Takes effect on a later Bind, so it has to be called before it.
bool Socket::SetReuseAddress() {
  int on = 1;
  return Check(::setsockopt(handle_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on));
}

bool Socket::SetNonBlocking() {
  int flags = ::fcntl(handle_, F_GETFL);
  // The flag is added to those already set, so the others survive. If reading them failed, the -1
  // must not reach F_SETFL, which the short circuit ensures.
  return Check(flags) && Check(::fcntl(handle_, F_SETFL, flags | O_NONBLOCK));
}

bool Socket::Bind(Ipv4Endpoint local) {
  sockaddr_in address = ToSystem(local);
  return Check(::bind(handle_, reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

bool Socket::Listen(int backlog) { return Check(::listen(handle_, backlog)); }

// After a Bind to port 0 this tells which port the system chose.
bool Socket::LocalEndpoint(Ipv4Endpoint* local) const {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (!Check(::getsockname(handle_, reinterpret_cast<sockaddr*>(&address), &size))) return false;
  *local = FromSystem(address);
  return true;
}

// On Linux the accepted socket doesn't inherit non-blocking mode, so a caller that needs it must
// call SetNonBlocking on the result.
Socket Socket::Accept() {
  int handle = ::accept4(handle_, nullptr, nullptr, SOCK_CLOEXEC);
  if (handle < 0) SetLastErrorFromSystem();
  return Socket(handle);
}

ConnectStatus Socket::Connect(Ipv4Endpoint remote) {
  sockaddr_in address = ToSystem(remote);
  if (::connect(handle_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    return ConnectStatus::kConnected;
  SetLastErrorFromSystem();
  return errno == EINPROGRESS ? ConnectStatus::kInProgress : ConnectStatus::kFailed;
}

// Reading SO_ERROR also clears it, so a second call no longer gives the same error and the caller
// must keep the first answer.
int Socket::PendingError() {
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(handle_, SOL_SOCKET, SO_ERROR, &error, &size) < 0) error = errno;
  if (error == 0) return 0;
  // The error came as a value, so it is put into errno, from which the translation reads.
  errno = error;
  SetLastErrorFromSystem();
  return LastError();
}

IoResult Socket::Send(const void* data, size_t size) {
  // MSG_NOSIGNAL turns the SIGPIPE of a closed connection into an ordinary error. A stream may
  // take fewer bytes than asked, so the caller has to send the rest from `count` on.
  ssize_t sent = ::send(handle_, data, size, MSG_NOSIGNAL);
  if (sent < 0) return Failure();
  return {IoStatus::kDone, static_cast<size_t>(sent)};
}

IoResult Socket::Receive(void* data, size_t size) {
  ssize_t received = ::recv(handle_, data, size, 0);
  if (received < 0) return Failure();
  if (received == 0) return {IoStatus::kClosed, 0};
  return {IoStatus::kDone, static_cast<size_t>(received)};
}

IoResult Socket::ReceiveFrom(void* data, size_t size, Ipv4Endpoint* from) {
  sockaddr_in address{};
  socklen_t addressSize = sizeof address;
  ssize_t received = ::recvfrom(handle_, data, size, 0, reinterpret_cast<sockaddr*>(&address), &addressSize);
  if (received < 0) return Failure();
  if (from) *from = FromSystem(address);
  // Zero bytes is an empty datagram here, not a close as in Receive.
  return {IoStatus::kDone, static_cast<size_t>(received)};
}

IoResult Socket::ReceiveDatagram(void* data, size_t size, Ipv4Endpoint* from) {
  sockaddr_in address{};
  socklen_t addressSize = sizeof address;
  ssize_t received =
      ::recvfrom(handle_, data, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&address), &addressSize);
  if (received < 0) return Failure();
  if (from) *from = FromSystem(address);
  return {IoStatus::kDone, static_cast<size_t>(received)};
}

IoResult Socket::SendTo(const void* data, size_t size, Ipv4Endpoint to) {
  sockaddr_in address = ToSystem(to);
  ssize_t sent =
      ::sendto(handle_, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (sent < 0) {
    // A full system queue is a wait, not a failure.
    if (errno == ENOBUFS) errno = EAGAIN;
    return Failure();
  }
  return {IoStatus::kDone, static_cast<size_t>(sent)};
}

namespace {

// One message header per datagram, over its bytes and its address (each datagram's peer, which a receive
// overwrites).
void PrepareBatch(const Datagram* items, size_t count, sockaddr_in* addresses, iovec* parts, mmsghdr* messages) {
  for (size_t i = 0; i < count; ++i) {
    addresses[i] = ToSystem(items[i].peer);
    parts[i] = iovec{items[i].data, items[i].size};
    messages[i] = mmsghdr{};
    // The headers only point into addresses and parts, so those arrays must live until the system
    // call is done; the callers keep them on their own stack.
    messages[i].msg_hdr.msg_name = &addresses[i];
    messages[i].msg_hdr.msg_namelen = sizeof addresses[i];
    messages[i].msg_hdr.msg_iov = &parts[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
}

}  // namespace

IoResult Socket::ReceiveDatagrams(Datagram* items, size_t count) {
  // Keeps the count within the fixed arrays below: of 100 items the first 64 are used, and the
  // rest need another call.
  count = std::min(count, kMaxBatch);
  sockaddr_in addresses[kMaxBatch];
  iovec parts[kMaxBatch];
  mmsghdr messages[kMaxBatch];
  PrepareBatch(items, count, addresses, parts, messages);
  // MSG_DONTWAIT keeps this from waiting even on a blocking socket.
  const int received = ::recvmmsg(handle_, messages, static_cast<unsigned>(count), MSG_DONTWAIT, nullptr);
  if (received < 0) return Failure();
  if (received == 0) return {IoStatus::kWouldBlock, 0};
  for (int i = 0; i < received; ++i) {
    // A cut datagram reports its whole size, as ReceiveDatagram does.
    const bool cut = (messages[i].msg_hdr.msg_flags & MSG_TRUNC) != 0;
    items[i].size = cut ? items[i].size + 1 : messages[i].msg_len;
    items[i].peer = FromSystem(addresses[i]);
  }
  return {IoStatus::kDone, static_cast<size_t>(received)};
}

IoResult Socket::SendDatagrams(const Datagram* items, size_t count) {
  count = std::min(count, kMaxBatch);
  sockaddr_in addresses[kMaxBatch];
  iovec parts[kMaxBatch];
  mmsghdr messages[kMaxBatch];
  PrepareBatch(items, count, addresses, parts, messages);
  // When a later datagram fails, the system returns the number that left before it, so the caller
  // goes on at items + count.
  const int sent = ::sendmmsg(handle_, messages, static_cast<unsigned>(count), MSG_NOSIGNAL);
  if (sent < 0) {
    // A full system queue is a wait, not a failure.
    if (errno == ENOBUFS) errno = EAGAIN;
    return Failure();
  }
  if (sent == 0) return {IoStatus::kWouldBlock, 0};
  return {IoStatus::kDone, static_cast<size_t>(sent)};
}

bool Socket::SetBroadcast(bool on) {
  int value = on ? 1 : 0;
  return Check(::setsockopt(handle_, SOL_SOCKET, SO_BROADCAST, &value, sizeof value));
}

bool Socket::SetSendBufferSize(int bytes) {
  return Check(::setsockopt(handle_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes));
}

bool Socket::SetReceiveBufferSize(int bytes) {
  return Check(::setsockopt(handle_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes));
}

bool Socket::EnableErrorQueue() {
  int on = 1;
  return Check(::setsockopt(handle_, IPPROTO_IP, IP_RECVERR, &on, sizeof on));
}

// Reads one message from the socket's error queue. Its address is the original destination of the
// datagram, its data the start of what was sent, and the cause comes in a control message.
bool Socket::ReadError(ErrorReport* report) {
  sockaddr_in offender{};
  char control[512];
  char data[64];
  iovec part{data, sizeof data};
  msghdr message{};
  message.msg_name = &offender;
  message.msg_namelen = sizeof offender;
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  // Returns without touching LastError, so an empty queue doesn't overwrite an earlier cause.
  if (::recvmsg(handle_, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) return false;
  *report = ErrorReport{};
  report->offender = FromSystem(offender);
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
    sock_extended_err extended;
    // Copied out rather than read through a cast pointer, so the alignment of the control data
    // doesn't matter.
    std::memcpy(&extended, CMSG_DATA(c), sizeof extended);
    report->fromIcmp = extended.ee_origin == SO_EE_ORIGIN_ICMP;
    report->type = extended.ee_type;
    report->code = extended.ee_code;
    // The queued error travels through errno to get the layer's numbering, so a successful read
    // also changes LastError.
    errno = static_cast<int>(extended.ee_errno);
    SetLastErrorFromSystem();
    report->error = LastError();
  }
  return true;
}

// Ends only the sending half: the peer reads to the end of the stream, while this side can still
// receive.
void Socket::ShutdownSend() {
  if (handle_ >= 0) ::shutdown(handle_, SHUT_WR);
}

void Socket::Close() {
  if (handle_ >= 0) ::close(handle_);
  // Marks the socket closed, so a second Close or the destructor does nothing.
  handle_ = -1;
}

}  // namespace net
