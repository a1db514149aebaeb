/*
 * Runs the line to one peer: connecting, reliable delivery with retransmission, loss counting for
 * unreliable data, keep-alive and closing. Outgoing packets enter at QueuePacket; reliable ones
 * pass through the send window and Transmit, the others go straight to SendNow. Incoming packets
 * enter at ProcessPacket, which acknowledges them and passes them to the window, the dispatch
 * queue or back to its caller. Timeouts come in through OnTimeout and lead to a retransmission or
 * a check for silence. SetState tells the transport of every transition made here, and no method
 * here leaves DISCONNECTED again.
 */
#include "Network/UDPEndPoint.h"

#include <algorithm>

#include "Network/NetworkSubsystem.h"
#include "Network/TransportCounters.h"
#include "Network/UDPPacket.h"
#include "Network/UDPTransport.h"
#include "Utility/CounterManager.h"
#include "Utility/LocalClock.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {


const char* StateName(UDPEndPoint::State e) {
  static const char* const s_aszNames[] = {"NOT_CONNECTED", "CONNECTING", "CONNECTED",
                                           "DISCONNECTING_ACTIVE", "DISCONNECTING_PASSIVE", "DISCONNECTED"};
  return e <= UDPEndPoint::DISCONNECTED ? s_aszNames[e] : "?";
}

// Reliable packets may run ahead of the one released last by at most this much, or a window's worth.
std::uint32_t DispatchLimit() { return std::max<std::uint32_t>(4096, NetworkSubsystem::GetWindowSize()); }

}  // namespace

Time UDPEndPoint::Now() { return LocalClock::GetInstance()->GetTime(); }

UDPEndPoint::UDPEndPoint(UDPTransport* pTransport, std::uint8_t ucSocket, const SocketAddress& oAddress)
    : EndPoint(oAddress),
      m_pTransport(pTransport),
      m_ucSocket(ucSocket),
      m_oWindow(NetworkSubsystem::GetWindowSize()),
      m_oDispatchQueue(DispatchLimit()),
      m_pKeepAlivePacket(RefPtr<PacketOut>::Adopt(new PacketOut(KEEPALIVE))),
      m_oRetransmissions("Retransmission", TRACE_RETRANSMISSION) {
  m_pKeepAlivePacket->SetFlag(ACK_REQUESTED, true);
  if (CounterManager* pManager = CounterManager::Find()) pManager->Register(&m_oRetransmissions);
  // CheckAlive measures silence from creation until a first packet arrives.
  m_tLastReception = Now();
}

UDPEndPoint::~UDPEndPoint() {
  Trace::GetInstance()->Output(TRACE_DELETION, "Deleting EndPoint %p %d", static_cast<void*>(this), GetAddress().GetPort());
  if (m_eState != DISCONNECTED) Disconnect();
  StopKeepAlive();
  if (CounterManager* pManager = CounterManager::Find()) pManager->Unregister(&m_oRetransmissions);
}

void UDPEndPoint::SetState(State eState) {
  const State eOld = m_eState.exchange(eState);
  Trace::GetInstance()->Output(TRACE_STATES, "%p State Transition: %d %s -> %s", static_cast<void*>(this),
                               GetAddress().GetPort(), StateName(eOld), StateName(eState));
  m_pTransport->NotifyStateChange();
}

std::int32_t UDPEndPoint::GetRTO() const { return std::max(m_oRTT.GetRTO(), MIN_RTO); }

std::size_t UDPEndPoint::GetOutputBacklog() const { return m_pTransport->GetSocketBacklog(m_ucSocket); }

// Congestion is either local, in the socket's queue, or reported by the peer through the LOSSY
// flag of its latest packet.
bool UDPEndPoint::IsCongested() const { return m_pTransport->IsSocketCongested(m_ucSocket) || m_bPeerLossy; }

void UDPEndPoint::Connect() {
  if (m_eState != NOT_CONNECTED) return;
  // The state changes before the packet is queued, because ProcessPacket completes the connection
  // only in CONNECTING.
  SetState(CONNECTING);
  PacketOut* pConnect = new PacketOut(CONNECT);
  pConnect->SetFlag(RELIABLE, true);
  pConnect->SetFlag(ACK_REQUESTED, true);
  QueuePacket(pConnect);
  pConnect->Release();
}

// Claims room for n reliable DATA packets. The room comes back one by one as ACKs arrive or when
// QueuePacket refuses a packet, and in bulk on Disconnect.
bool UDPEndPoint::ReserveReliable(std::uint32_t n) {
  std::uint32_t ulReserved = m_ulReserved;
  do {
    // Subtracting keeps a huge n from wrapping the sum. With MAX_QUEUED - 3 reserved, n = 3 passes
    // and n = 4 fails. When another thread changes the count first, the exchange reloads it and
    // this test runs again.
    if (n > MAX_QUEUED - ulReserved) {
      SystemError::SetLast(SYSTEMERROR_GEN_INSUFFICIENT_MEMORY);
      return false;
    }
  } while (!m_ulReserved.compare_exchange_weak(ulReserved, ulReserved + n));
  return true;
}

// Give back no more than was reserved: the count is unsigned and would wrap, making the limit
// meaningless.
void UDPEndPoint::ReleaseReliable(std::uint32_t n) { m_ulReserved -= n; }

void UDPEndPoint::QueuePacket(PacketOut* pPacket) {
  pPacket->SetEndPoint(this);
  pPacket->SetAddress(GetAddress());
  if (pPacket->HasFlag(RELIABLE)) {
    // A packet that has been sent before is in the window already and must not be added twice.
    if (pPacket->GetSendCount() == 0) {
      if (m_eState == DISCONNECTED) {
        // Its peer is gone and said so: nothing waits for the packet to be acknowledged.
        Trace::GetInstance()->Output(TRACE_QUEUES, "QueuePacket in Disconnected mode !!!");
        // No ACK will come to free this packet's reservation, so it is returned here.
        if (pPacket->GetType() == DATA) ReleaseReliable(1);
        return;
      }
      m_oWindow.Add(pPacket);
    }
    SendNext();
    return;
  }
  // Unreliable data has a sequence of its own, from which the receiver counts gaps. An ACK of data
  // must keep the number of the packet it answers.
  if (pPacket->GetType() == DATA && !pPacket->HasFlag(ACK)) pPacket->SetSeqId(m_ulNextUnreliable++);
  SendNow(pPacket);
}

void UDPEndPoint::SendNow(PacketOut* pPacket) {
  if (m_eState == DISCONNECTED) {
    Trace::GetInstance()->Output(TRACE_QUEUES, "QueuePacket in Disconnected mode !!!");
    return;
  }
  m_pTransport->SendPacket(m_ucSocket, pPacket);
}

void UDPEndPoint::SendNext() {
  while (PacketOut* pPacket = m_oWindow.NextToSend()) {
    m_tLastSending = Now();
    Transmit(pPacket);
    // Transmit may have given up on the peer and disconnected, which purges the window this loop
    // reads.
    if (m_eState == DISCONNECTED) return;
  }
}

// Serves first sends from SendNext and repeats from OnTimeout alike. The send count includes the
// first send, so a limit of 10 allows 10 sends, and the attempt after that faults the line.
void UDPEndPoint::Transmit(PacketOut* pPacket) {
  if (pPacket->GetSendCount() >= NetworkSubsystem::GetMaxRetransmissions()) {
    Trace::GetInstance()->Output(TRACE_FAULTS, "NET_FAULT: Max retransmission reached for packet %x",
                                 pPacket->GetSeqId());
    Fault(PEER_SILENT);
    return;
  }
  if (pPacket->GetSendCount() > 0) m_oRetransmissions.Increment();
  pPacket->IncrementSendCount();
  if (pPacket->GetTimeout() == nullptr) pPacket->SetTimeout(new UDPTimeout(this, pPacket->GetSeqId()));
  // The wait grows with each attempt: at an RTO of 200 the third send waits 600, up to the cap of
  // 99999. The timeout object is created once and reused for the repeats.
  pPacket->GetTimeout()->SetDelay(std::min(GetRTO() * pPacket->GetSendCount(), 99999));
  SendNow(pPacket);
}

// Returns true only for unreliable data, which is left to the caller; everything else is dealt
// with here or through the dispatch queue.
bool UDPEndPoint::ProcessPacket(PacketIn* pPacket) {
  // Acknowledging comes before any other handling, so a repeated packet is answered again in case
  // its first ACK was lost. The ACK echoes the sequence number for the window lookup and the tag
  // for matching keep-alives.
  if (pPacket->HasFlag(ACK_REQUESTED)) {
    PacketOut* pAck = new PacketOut(pPacket->GetType());
    pAck->SetFlag(ACK, true);
    pAck->SetSeqId(pPacket->GetSeqId());
    pAck->SetTag(pPacket->GetTag());
    m_pTransport->SendAck(this, pAck);
    pAck->Release();
  }
  m_tLastReception = Now();
  m_bPeerLossy = pPacket->HasFlag(LOSSY);
  switch (pPacket->GetType()) {
    case CONNECT:
      // The peer's own CONNECT establishes the line as well as its ACK of ours: both sides connecting at
      // once each hear the other before either acknowledgement, and ours stays in the window until it comes.
      if (pPacket->HasFlag(ACK)) ProcessAck(pPacket);
      // Leaving CONNECTING at once keeps a second CONNECT or its ACK from counting the connection
      // twice.
      if (m_eState == CONNECTING) {
        m_pTransport->IncrementNbConnected();
        SetState(CONNECTED);
        StartKeepAlive();
      }
      return false;
    case DATA:
      // An ACK of reliable data also has type DATA, so the flag has to be tested first.
      if (pPacket->HasFlag(ACK)) {
        ProcessAck(pPacket);
      } else if (pPacket->HasFlag(RELIABLE)) {
        m_oDispatchQueue.Insert(pPacket);
      } else {
        ProcessUnreliable(pPacket);
        return true;
      }
      return false;
    case DISCONNECT:
      if (pPacket->HasFlag(ACK)) return false;
      if (m_eState == DISCONNECTING_ACTIVE) {
        Disconnect();
      } else {
        Trace::GetInstance()->Output(TRACE_FAULTS, "NET_FAULT: Disconnect received");
        Fault(PEER_DISCONNECTED);
      }
      return false;
    case KEEPALIVE:
      // Each keep-alive has a new tag and overwrites the send time, so only the answer to the
      // latest one gives a valid round trip.
      if (pPacket->HasFlag(ACK) && pPacket->GetTag() == m_pKeepAlivePacket->GetTag())
        m_oRTT.Update(std::int32_t(pPacket->GetIOTime() - m_pKeepAlivePacket->GetIOTime()));
      return false;
    default:
      return false;
  }
}

void UDPEndPoint::ProcessUnreliable(PacketIn* pPacket) {
  // The signed difference survives wrap-around: expecting 0xFFFFFFFF and receiving 1 gives a gap
  // of 2. Expecting 10 and receiving 13 counts 3 as lost and expects 14; if 11 then arrives, the
  // gap is -3 and one loss is taken back.
  const std::int32_t lGap = std::int32_t(pPacket->GetSeqId() - m_ulExpectedUnreliable);
  TransportCounters* pCounters = NetworkSubsystem::GetCounters();
  RateCounter* pLost = pCounters != nullptr ? pCounters->Get(TransportCounters::PACKET_LOST) : nullptr;
  if (lGap < 0) {
    if (pLost != nullptr) pLost->Decrement();  // counted lost, arrived late
    return;
  }
  if (lGap > 0) {
    Trace::GetInstance()->Output(TRACE_QUEUES, "LOST = %u,%u", pPacket->GetSeqId(), m_ulExpectedUnreliable);
    if (pLost != nullptr) pLost->Add(std::uint32_t(lGap));
  }
  m_ulExpectedUnreliable = pPacket->GetSeqId() + 1;
}

void UDPEndPoint::ProcessAck(PacketIn* pAck) {
  PacketOut* pPacket = m_oWindow.Find(pAck->GetSeqId());
  if (pPacket == nullptr || pPacket->GetSendCount() == 0) return;  // acknowledged already, or never sent
  // After a retransmission the ACK could answer any of the sends, so only packets sent once feed
  // the round-trip estimate.
  if (pPacket->GetSendCount() == 1) {
    SYSTEMCHECK(pAck->GetIOTime() >= pPacket->GetIOTime(),
                "(_LONGLONG)pPacket->GetIOTime()>=(_LONGLONG)pAckedPacket->GetIOTime()");
    m_oRTT.Update(std::int32_t(pAck->GetIOTime() - pPacket->GetIOTime()));
  }
  if (UDPTimeout* pTimeout = pPacket->GetTimeout()) {
    m_pTransport->CancelTimeout(pTimeout);
    pPacket->SetTimeout(nullptr);
    delete pTimeout;
  }
  // The type is read first because acknowledging may drop the window's hold on the packet.
  const bool bData = pPacket->GetType() == DATA;
  m_oWindow.Acknowledge(pAck->GetSeqId());
  if (bData) ReleaseReliable(1);
  // An empty window makes ReadyToDisconnect true, which a closing transport may be waiting for.
  if (!m_oWindow.HasData()) m_pTransport->NotifyStateChange();
  SendNext();
}

void UDPEndPoint::OnTimeout(UDPTimeout* pTimeout) {
  // Sequence number 0 stands for the keep-alive timer. Any other number must still lead to a
  // packet in the window that owns this very timeout.
  if (pTimeout->GetSeqId() == 0) {
    CheckAlive();
    return;
  }
  if (PacketOut* pPacket = m_oWindow.Find(pTimeout->GetSeqId()); pPacket != nullptr && pPacket->GetTimeout() == pTimeout) {
    Transmit(pPacket);
    return;
  }
  Trace::GetInstance()->Output(TRACE_FAULTS, "TIMEOUT for a bad SeqId (%u)", pTimeout->GetSeqId());
}

void UDPEndPoint::StartKeepAlive() {
  m_oKeepAliveTimer.SetDelay(std::int32_t(std::min<std::uint32_t>(NetworkSubsystem::GetKeepAlivePeriod(), 99999)));
  m_pTransport->ScheduleTimeout(&m_oKeepAliveTimer);
  m_bKeepAliveRunning = true;
}

void UDPEndPoint::StopKeepAlive() {
  if (!m_bKeepAliveRunning) return;
  m_pTransport->CancelTimeout(&m_oKeepAliveTimer);
  m_bKeepAliveRunning = false;
}

void UDPEndPoint::CheckAlive() {
  // The timer has just fired, so StopKeepAlive has nothing to cancel if Fault disconnects below.
  // StartKeepAlive arms it again for the next round.
  m_bKeepAliveRunning = false;
  const TimeInterval tiSilence = Now() - m_tLastReception;
  if (tiSilence > TimeInterval(NetworkSubsystem::GetSilenceTimeout())) {
    if (m_eState == NOT_CONNECTED && !m_bHasConnection) {
      m_bAbandoned = true;  // a half-open endpoint of a peer that went away
      return;
    }
    Trace::GetInstance()->Output(TRACE_FAULTS, "NET_FAULT: Silent for the past %dms", int(tiSilence));
    Fault(PEER_SILENT);
    return;
  }
  // The methods here update m_tLastSending only in SendNext, so unreliable traffic does not hold
  // keep-alives back.
  if ((m_eState == CONNECTED || IsDisconnecting()) && Now() - m_tLastSending > TimeInterval(NetworkSubsystem::GetKeepAlivePeriod())) {
    m_pKeepAlivePacket->SetTag(std::uint8_t(m_pKeepAlivePacket->GetTag() + 1));
    QueuePacket(m_pKeepAlivePacket.Get());
  }
  StartKeepAlive();
}

void UDPEndPoint::Fault(std::uint32_t ulReason) {
  // Silence still ends a connection attempt when connect faults are ignored; otherwise it could
  // stay in CONNECTING.
  if (ulReason != PEER_SILENT && m_eState == CONNECTING && NetworkSubsystem::GetIgnoreConnectFaults()) return;
  if (m_eState == DISCONNECTED) return;
  if (!IsDisconnecting()) SignalFault(ulReason);
  Disconnect();
}

// Begins an orderly close without dropping anything: the window goes on draining until
// ReadyToDisconnect reports it empty and Disconnect can follow.
void UDPEndPoint::PrepareToDisconnect() {
  if (m_eState == DISCONNECTED || IsDisconnecting()) return;
  SetState(DISCONNECTING_ACTIVE);
}

bool UDPEndPoint::ReadyToDisconnect() { return m_eState == DISCONNECTED || !m_oWindow.HasData(); }

void UDPEndPoint::Disconnect() {
  Trace::GetInstance()->Output(TRACE_STATES, "Disconnecting %d", GetAddress().GetPort());
  // This must precede SetState, since SendNow drops everything once the state is DISCONNECTED. The
  // packet is not reliable, so it is sent once and not repeated.
  if (m_eState == DISCONNECTING_ACTIVE) {
    PacketOut* pDisconnect = new PacketOut(DISCONNECT);
    QueuePacket(pDisconnect);
    pDisconnect->Release();
  }
  SetState(DISCONNECTED);
  StopKeepAlive();
  Trace::GetInstance()->Output(TRACE_QUEUES, "Clearing Queues");
  std::uint32_t ulData = 0;
  // Timeouts are cancelled before Purge, because a packet deletes its timeout while the transport
  // may still have it scheduled. Only DATA is counted: three DATA packets and a CONNECT give back
  // 3.
  m_oWindow.ForEach([this, &ulData](PacketOut* pPacket) {
    if (pPacket->GetType() == DATA) ++ulData;
    if (UDPTimeout* pTimeout = pPacket->GetTimeout()) {
      m_pTransport->CancelTimeout(pTimeout);
      pPacket->SetTimeout(nullptr);
      delete pTimeout;
    }
  });
  m_oWindow.Purge();
  ReleaseReliable(ulData);
  m_oDispatchQueue.Purge();
}
