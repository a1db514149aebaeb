#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "Network/SocketAddress.h"
#include "Network/UDPQueuingDevice.h"
#include "net/Socket.h"

class CallbackDispatcher;
class PacketCompression;
class PacketEncryption;
class PacketIn;
class PacketOut;

// One non-blocking UDP socket of a transport and its queuing device. Every operation runs on the
// transport's dispatcher thread: the dispatcher watches the socket and calls OnReadable and OnWritable.
class UDPSocket {
 public:
  // What the socket heard from the system about a datagram it sent: an ICMP report, or an error that the
  // system handed back with the datagram.
  struct ErrorReport {
    SocketAddress oOffender;
    bool bFromIcmp = false;
    std::uint8_t ucType = 0, ucCode = 0;  // of an ICMP report
    std::uint32_t ulError = 0;            // the socket layer's error number
    bool IsPortUnreachable() const;
  };
  static constexpr std::uint32_t MAX_READS_PER_WAKE = 256;
  static constexpr std::uint32_t RECEIVE_BATCH = 32;
  static constexpr int RECEIVE_BUFFER = 4 << 20;

  explicit UDPSocket(CallbackDispatcher* pDispatcher);
  ~UDPSocket();
  UDPSocket(const UDPSocket&) = delete;
  UDPSocket& operator=(const UDPSocket&) = delete;

  // Creates, makes non-blocking and binds (port 0: one the system chooses); with bErrorQueue the system's
  // ICMP reports about sent datagrams are kept for OnReadable. False with SYSTEMERROR_NET_SOCKET_CREATION.
  bool Open(std::uint16_t usPort, bool bErrorQueue);
  void Close();
  bool IsOpen() const { return m_oSocket.IsOpen(); }
  int GetHandle() const { return m_oSocket.Handle(); }
  const SocketAddress& GetLocalAddress() const { return m_oLocal; }

  // Queues the packet through the device and sends what may leave (at the end of a batch, while held);
  // false when the device dropped it.
  bool Send(PacketOut& oPacket);
  // While held, sent packets wait in the device; the release sends them, many to a system call.
  void Hold(bool bHold);
  // Sends every datagram that may leave now, until the system would block.
  void TrySend();
  void OnWritable() { TrySend(); }
  // Takes the error reports and then the datagrams the system holds, into the device's receive side.
  void OnReadable(std::vector<ErrorReport>& vecReports);
  // The next received packet, decoded and checked; datagrams that do not parse are dropped and counted.
  PacketIn* NextReceived();
  // Decrypts, decompresses (each when given) and parses one datagram into the packet; false for a datagram
  // that does not decode or parse, with the last error set. Reads nothing beyond the datagram.
  static bool Decode(Buffer& oDatagram, PacketIn& oPacket, PacketEncryption* pEncryption,
                     PacketCompression* pCompression);

  std::size_t OutputBacklog() const { return m_oDevice.OutputBacklog(); }
  bool IsCongested() const { return m_oDevice.Backlog(); }
  // Datagrams dropped on arrival: cut (longer than a receive buffer), undecodable or malformed.
  std::uint32_t GetNbInvalid() const { return m_ulNbInvalid; }
  // Datagrams dropped on their way out: their coded form did not fit, or the send queue was full.
  std::uint32_t GetNbUnsent() const { return m_ulNbUnsent; }

 private:
  bool Fail(const char* szWhat);
  void ReadErrors(std::vector<ErrorReport>& vecReports);

  CallbackDispatcher* m_pDispatcher;
  net::Socket m_oSocket;
  SocketAddress m_oLocal;
  UDPQueuingDevice m_oDevice;
  struct Pending {
    RefPtr<Buffer> pBuffer;
    SocketAddress oAddress;
  };
  std::vector<Pending> m_vecPending;  // taken from the device, not yet taken by the system
  std::vector<std::uint8_t> m_vecReceiveArea;  // room for one batch of received datagrams
  bool m_bHolding = false;
  bool m_bWantWrite = false;
  bool m_bErrorQueue = false;
  std::atomic<std::uint32_t> m_ulNbInvalid{0};
  std::atomic<std::uint32_t> m_ulNbUnsent{0};
};
