#pragma once
#include <cstddef>
#include <cstdint>

#include "net/Ipv4.h"

namespace net {

// What a send or a receive did: kDone moved `count` bytes; kWouldBlock moved none
// on a non-blocking socket; kClosed is the peer's orderly close (receives only); kFailed leaves
// the cause in LastError.
enum class IoStatus { kDone, kWouldBlock, kClosed, kFailed };
struct IoResult {
  IoStatus status;
  size_t count;
};

enum class ConnectStatus { kConnected, kInProgress, kFailed };

// One datagram of a batch. Receiving: data and size give the room, then size is the datagram's whole
// size (larger than the room when it was cut) and peer its sender. Sending: the bytes and their
// destination.
struct Datagram {
  void* data = nullptr;
  size_t size = 0;
  Ipv4Endpoint peer;
};

// One error that the system queued on a UDP socket with EnableErrorQueue.
struct ErrorReport {
  bool fromIcmp = false;  // it came in an ICMP message: type and code are set
  uint8_t type = 0;
  uint8_t code = 0;
  int error = 0;          // in the layer's numbering
  Ipv4Endpoint offender;  // where the datagram that provoked it was going
};

// One TCP or UDP socket, closed when the object goes. Every failing call returns its failure
// and leaves the cause in LastError. Sends never raise a signal on a closed connection.
class Socket {
 public:
  Socket() = default;
  ~Socket() { Close(); }
  Socket(Socket&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // A new socket, or a closed one when the system refuses.
  static Socket OpenTcp();
  static Socket OpenUdp();
  // Two connected stream sockets of this process (tests feed readers through them).
  static bool MakePair(Socket* first, Socket* second);

  bool IsOpen() const { return handle_ >= 0; }
  int Handle() const { return handle_; }

  bool SetReuseAddress();
  bool SetNonBlocking();
  bool Bind(Ipv4Endpoint local);
  bool Listen(int backlog);
  bool LocalEndpoint(Ipv4Endpoint* local) const;
  // The next waiting connection, or a closed socket (kErrorWouldBlock when none waits).
  Socket Accept();
  // On a non-blocking socket a TCP connect usually ends kInProgress: wait until the socket is
  // writable, then PendingError tells the outcome. UDP sockets connect at once.
  ConnectStatus Connect(Ipv4Endpoint remote);
  // The error a background connect ended with, 0 when it succeeded.
  int PendingError();

  IoResult Send(const void* data, size_t size);
  IoResult Receive(void* data, size_t size);
  IoResult ReceiveFrom(void* data, size_t size, Ipv4Endpoint* from);
  // One datagram into size bytes; `count` is its whole size, larger than size when it was cut.
  IoResult ReceiveDatagram(void* data, size_t size, Ipv4Endpoint* from);
  IoResult SendTo(const void* data, size_t size, Ipv4Endpoint to);
  // Up to kMaxBatch datagrams in one call: kDone with `count` datagrams (at least one), kWouldBlock when
  // none waits or none could leave, kFailed when the first one failed (a send's later datagrams are not
  // tried then).
  static constexpr size_t kMaxBatch = 64;
  IoResult ReceiveDatagrams(Datagram* items, size_t count);
  IoResult SendDatagrams(const Datagram* items, size_t count);

  bool SetBroadcast(bool on);
  bool SetSendBufferSize(int bytes);
  // The system may grant less than asked (up to its own limit).
  bool SetReceiveBufferSize(int bytes);
  // Asks the system to queue the ICMP errors that this UDP socket's datagrams provoke; without it an
  // unconnected socket never hears of them. While one is queued the socket polls readable, and a receive
  // may fail with the error (kErrorConnectionRefused for an unreachable port).
  bool EnableErrorQueue();
  // Takes the next queued error; false when none is queued.
  bool ReadError(ErrorReport* report);

  void ShutdownSend();
  void Close();

 private:
  explicit Socket(int handle) : handle_(handle) {}
  int handle_ = -1;
};

}  // namespace net
