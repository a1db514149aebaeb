#pragma once
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Network/Transport.h"
#include "Network/UDPSocket.h"
#include "Network/UDPTimeout.h"
#include "Utility/CallbackDispatcher.h"
#include "Utility/CriticalSection.h"
#include "Utility/RefPtr.h"

class PacketIn;
class PacketOut;
class UDPEndPoint;

// Everything a channel exchanges with other stations over UDP: up to two listening sockets, one endpoint
// per remote address, the timer queue of retransmissions and keep-alives, and the "CallbackDispatcher"
// thread on which all of this runs.
class UDPTransport : public Transport {
 public:
  static constexpr std::uint8_t MAX_SOCKETS = 2;
  static constexpr std::uint32_t CONNECT_TIMEOUT = 30000;
  // Endpoints made by CONNECTs from addresses this side never connected to: beyond this many, further
  // unknown CONNECTs are dropped until some time out.
  static constexpr std::size_t MAX_HALF_OPEN = 64;

  explicit UDPTransport(TransportReceiver* pChannel);
  ~UDPTransport() override;

  // A send is taken or refused here, never dropped later: refused (false) with
  // SYSTEMERROR_NET_BUFFER_TOO_LARGE for a payload that does not fit one datagram once encoded, and with
  // SYSTEMERROR_GEN_INSUFFICIENT_MEMORY while the endpoint holds UDPEndPoint::MAX_QUEUED reliable packets
  // its peer has not acknowledged, or MAX_OUTGOING packets wait for the dispatcher thread. From another
  // thread the packets are handed to the dispatcher thread without waiting for it; on the dispatcher thread
  // itself they are queued at once.
  bool Send(EndPoint* pEndPoint, Buffer* pPayload, bool bReliable) override;
  bool SendParts(EndPoint* pEndPoint, Buffer* const* apPayloads, std::size_t uiCount, bool bReliable) override;
  static constexpr std::size_t MAX_OUTGOING = 16384;
  bool Listen(std::uint16_t usRequestedPort, std::uint16_t& usPort) override;
  // Null with SYSTEMERROR_NET_CONNECT when the peer does not answer within the connect time-out or faults,
  // or at once while another connection of this transport to the address exists.
  Connection* CreateConnection(const SocketAddress& oAddress) override;
  void DeleteConnection(Connection* pConnection) override { DeleteConnection(pConnection, true); }
  // Without bWaitForAcks the peer is known to be gone: what it has not acknowledged is dropped at once
  // instead of being retransmitted for up to the connect time-out.
  void DeleteConnection(Connection* pConnection, bool bWaitForAcks);

  // The answer to LAN probes (a message's buffer), or null not to answer them.
  void SetProbeAnswer(Buffer* pAnswer);
  // Tests shorten the wait of CreateConnection.
  void SetConnectTimeout(std::uint32_t ulMs) { m_ulConnectTimeout = ulMs; }
  std::uint32_t GetConnectTimeout() const { return m_ulConnectTimeout; }
  const SocketAddress& GetLocalAddress(std::uint8_t ucSocket) const;
  // Datagrams of all sockets dropped as cut, undecodable or malformed.
  std::uint32_t GetNbInvalidDatagrams() const;
  std::size_t GetNbEndPoints();

  // Used by the endpoints, on the dispatcher thread.
  void SendPacket(std::uint8_t ucSocket, PacketOut* pPacket);
  void ScheduleTimeout(UDPTimeout* pTimeout);
  void CancelTimeout(UDPTimeout* pTimeout);
  std::size_t GetSocketBacklog(std::uint8_t ucSocket) const;
  bool IsSocketCongested(std::uint8_t ucSocket) const;
  // An acknowledgement to send: while received datagrams are being processed it waits for the end of the
  // batch, so that replies the receivers send go first and a peer wakes once for both.
  void SendAck(UDPEndPoint* pEndPoint, PacketOut* pAck);
  // Wakes the threads that wait for an endpoint's state (connecting, ready to disconnect).
  void NotifyStateChange();
  // What a socket heard about a datagram it sent, handled on the dispatcher thread: only a report that
  // means the peer is gone (its port unreachable, or an error handed back with the datagram) faults the
  // endpoint of the address; other ICMP reports (a host or network unreachable for a while, as while the
  // host's link address is sought) leave the peer to the silence limit. A report about an address without
  // an endpoint changes nothing: the socket serves the other peers on.
  void OnErrorReport(std::uint8_t ucSocket, const UDPSocket::ErrorReport& oReport);

 private:
  class HeldSockets;
  static CallbackValue OnTick(CallbackValue subject, CallbackValue context);
  static CallbackValue OnReadable(CallbackValue subject, CallbackValue context);
  static CallbackValue OnWritable(CallbackValue subject, CallbackValue context);
  static CallbackValue OnOutgoing(CallbackValue subject, CallbackValue context);
  // Queues, in order, the packets other threads handed over; before any endpoint goes.
  void FlushOutgoing();
  void Tick();
  void ProcessReceived(std::uint8_t ucSocket);
  void ProcessPacket(std::uint8_t ucSocket, PacketIn* pPacket);
  void Deliver(PacketIn* pPacket);
  void AnswerProbe(std::uint8_t ucSocket, const SocketAddress& oSender);
  UDPEndPoint* FindEndPoint(const SocketAddress& oAddress);
  void DeleteEndPoint(UDPEndPoint* pEndPoint);
  void DropUnwantedEndPoints();
  std::size_t NbHalfOpen() const;
  // Waits on the calling thread until the predicate holds or the time is up.
  template <class F>
  bool WaitForState(std::uint32_t ulMs, F fCondition);

  std::unique_ptr<UDPSocket> m_apSocket[MAX_SOCKETS];
  std::uint8_t m_ucNbSockets = 0;
  std::map<std::uint64_t, UDPEndPoint*> m_mapEndPoints;  // only the dispatcher thread changes it
  CriticalSection m_csTimers;
  UDPTimerQueue m_oTimers;
  std::mutex m_mutexProbe;
  RefPtr<Buffer> m_pProbeAnswer;
  std::uint32_t m_ulConnectTimeout = CONNECT_TIMEOUT;
  std::mutex m_mutexState;
  std::condition_variable m_cvState;
  std::uint64_t m_ui64StateChanges = 0;
  bool m_bInBatch = false;
  std::uint32_t m_ulHoldDepth = 0;  // HeldSockets alive, on the dispatcher thread
  std::vector<std::pair<UDPEndPoint*, PacketOut*>> m_vecAcks;  // one reference each
  std::mutex m_mutexOutgoing;
  std::vector<PacketOut*> m_vecOutgoing;  // one reference each
  std::vector<PacketOut*> m_vecOutgoingWork;
  std::unique_ptr<CallbackDispatcher> m_pDispatcher;
  Event* m_pOutgoingEvent;
};
