#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "Network/EndPoint.h"
#include "Network/UDPTimeout.h"
#include "Network/UDPWindow.h"
#include "Utility/RateCounter.h"
#include "Utility/SampledCounter.h"
#include "Utility/RefPtr.h"
#include "Utility/Time.h"

class PacketIn;
class PacketOut;
class UDPTransport;

// The reliable side of the conversation with one remote address inside a UDP transport: the CONNECT
// exchange, acknowledgements, a window of reliable packets retransmitted on an adaptive timeout, in-order
// release, loss accounting of unreliable packets, keep-alives that measure the round trip, silence
// detection and faults. Everything runs on the transport's dispatcher thread except the state tests.
class UDPEndPoint : public EndPoint {
 public:
  enum State : std::uint32_t {
    NOT_CONNECTED = 0,
    CONNECTING = 1,
    CONNECTED = 2,
    DISCONNECTING_ACTIVE = 3,
    DISCONNECTING_PASSIVE = 4,
    DISCONNECTED = 5,
  };
  // The retransmission timeout never falls below this, so that a round trip measured as 0 ms on a fast
  // line does not exhaust the retransmission limit within a few ticks of a busy peer.
  static constexpr std::int32_t MIN_RTO = 50;
  // Reliable DATA packets accepted and not yet acknowledged: beyond this many the transport refuses more.
  static constexpr std::uint32_t MAX_QUEUED = 16384;

  UDPEndPoint(UDPTransport* pTransport, std::uint8_t ucSocket, const SocketAddress& oAddress);
  ~UDPEndPoint() override;

  void Connect();
  void PrepareToDisconnect();
  bool ReadyToDisconnect();
  void Disconnect();
  // Room for n more reliable DATA packets, taken at once or not at all (false): any thread may ask, so that
  // a send is refused at its call rather than dropped later. Acknowledgements and purges give it back.
  bool ReserveReliable(std::uint32_t n);
  void ReleaseReliable(std::uint32_t n);
  // A reliable DATA packet must hold a reservation.
  void QueuePacket(PacketOut* pPacket);
  // True: deliver the packet now; false: deliver only what PopDispatched releases.
  bool ProcessPacket(PacketIn* pPacket);
  PacketIn* PopDispatched() { return m_oDispatchQueue.Pop(); }
  void RemoveDispatched(PacketIn* pPacket) { m_oDispatchQueue.Remove(pPacket); }
  void OnTimeout(UDPTimeout* pTimeout);
  void Fault(std::uint32_t ulReason);
  // For an endpoint made by a peer's CONNECT: notes when the peer falls silent, so that the transport can
  // drop the endpoint if this side never connects.
  void WatchSilence() { StartKeepAlive(); }

  State GetState() const { return m_eState; }
  bool Connecting() const { return m_eState == CONNECTING; }
  bool IsConnected() const { return m_eState == CONNECTED; }
  bool IsDisconnected() const { return m_eState == DISCONNECTED; }
  bool IsDisconnecting() const { return m_eState == DISCONNECTING_ACTIVE || m_eState == DISCONNECTING_PASSIVE; }
  std::uint8_t GetSocket() const { return m_ucSocket; }
  // A connection of this side uses the endpoint (else it was made by a peer's CONNECT alone).
  void SetHasConnection(bool bHas) { m_bHasConnection = bHas; }
  bool HasConnection() const { return m_bHasConnection; }
  // A peer's endpoint that this side never connected and that fell silent: the transport drops it.
  bool IsAbandoned() const { return m_bAbandoned; }

  std::size_t GetOutputBacklog() const override;
  bool AllAcknowledged() override { return m_oWindow.AllAcknowledged(); }
  const RTTEstimate& GetRTTEstimate() const override { return m_oRTT; }
  bool IsCongested() const override;
  std::int32_t GetRTO() const;
  UDPWindow& GetWindow() { return m_oWindow; }
  UDPDispatchQueue& GetDispatchQueue() { return m_oDispatchQueue; }
  std::uint32_t GetRetransmissions() const { return m_oRetransmissions.GetCurrent(); }
  bool IsPeerLossy() const { return m_bPeerLossy; }

 private:
  void SetState(State eState);
  void SendNext();
  void Transmit(PacketOut* pPacket);
  void SendNow(PacketOut* pPacket);
  void ProcessAck(PacketIn* pAck);
  void ProcessUnreliable(PacketIn* pPacket);
  void StartKeepAlive();
  void StopKeepAlive();
  void CheckAlive();
  static Time Now();

  UDPTransport* m_pTransport;
  std::uint8_t m_ucSocket;
  std::atomic<State> m_eState{NOT_CONNECTED};
  UDPWindow m_oWindow;
  UDPDispatchQueue m_oDispatchQueue;
  UDPTimeout m_oKeepAliveTimer{this, 0};
  bool m_bKeepAliveRunning = false;
  RefPtr<PacketOut> m_pKeepAlivePacket;
  SampledCounter m_oRetransmissions;  // registered with the counter manager
  std::atomic<std::uint32_t> m_ulReserved{0};
  RTTEstimate m_oRTT;
  Time m_tLastSending;
  Time m_tLastReception;
  std::uint32_t m_ulNextUnreliable = 0;
  std::uint32_t m_ulExpectedUnreliable = 0;
  std::atomic<bool> m_bPeerLossy{false};
  bool m_bHasConnection = false;
  bool m_bAbandoned = false;
};
