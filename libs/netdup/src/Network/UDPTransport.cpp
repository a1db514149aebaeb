/*
 * Carries packets between endpoints and UDP sockets, with most of the work done on one dispatcher
 * thread. Sends from other threads wait in m_vecOutgoing until an event makes the dispatcher hand
 * them to their endpoints; SendPacket then starts a packet's timeout and passes it to a socket.
 * Readable sockets lead to ProcessReceived, which finds the endpoint by address and passes
 * payloads up to the channel, while Tick runs expired timeouts. The endpoint map has no lock, so
 * while the dispatcher runs, other threads reach it through CallSynchronously. The outgoing list,
 * timers, probe answer and state waits have locks of their own.
 */
#include "Network/UDPTransport.h"

#include <algorithm>
#include <chrono>

#include "Network/NetworkSubsystem.h"
#include "Network/UDPEndPoint.h"
#include "Network/UDPPacket.h"
#include "Network/UDPQueuingDevice.h"
#include "Network/UDPSocket.h"
#include "Utility/LocalClock.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {


CallbackValue SlotContext(std::uint8_t ucSocket) { return CallbackValue(ucSocket); }

}  // namespace

UDPTransport::UDPTransport(TransportReceiver* pChannel)
    : Transport(pChannel), m_pDispatcher(std::make_unique<CallbackDispatcher>(CallbackValue(this))) {
  m_pOutgoingEvent = m_pDispatcher->RegisterEvent(&UDPTransport::OnOutgoing, 0);
  m_pDispatcher->SetIdleCallback(&UDPTransport::OnTick, 0, NetworkSubsystem::GetTickPeriod());
  m_pDispatcher->SetPriority(THREAD_PRIORITY_HIGHEST);
  Trace::GetInstance()->Output(TRACE_TRANSPORT, "UDPTransport %p started callback dispatcher", static_cast<void*>(this));
}

// The dispatcher thread is stopped first, as what follows touches the endpoint map and the sockets
// from this thread. Packets still waiting are handed to their endpoints while those exist, and the
// sockets must outlive that flush because it holds and releases them. The dispatcher goes last,
// since each socket was built with a plain pointer to it.
UDPTransport::~UDPTransport() {
  Trace* pTrace = Trace::GetInstance();
  pTrace->Output(TRACE_DELETION, "Deleting UDPTransport %p", static_cast<void*>(this));
  if (!m_pDispatcher->Stop(5000)) SystemError::TraceLast(TRACE_ERRORS);
  for (auto& pSocket : m_apSocket)
    if (pSocket) m_pDispatcher->UnwatchSocket(pSocket->GetHandle());
  pTrace->Output(TRACE_DELETION, "Deleting Endpoints in ~UDPTransport %p", static_cast<void*>(this));
  FlushOutgoing();
  for (auto& [ui64Key, pEndPoint] : m_mapEndPoints) delete pEndPoint;
  m_mapEndPoints.clear();
  {
    ScopedCS lock(m_csTimers);
    m_oTimers.Clear();
  }
  for (auto& pSocket : m_apSocket) pSocket.reset();
  for (PacketOut* pPacket : m_vecOutgoing) pPacket->Release();
  m_pDispatcher->UnregisterEvent(m_pOutgoingEvent);
  m_pDispatcher.reset();
  pTrace->Output(TRACE_DELETION, "UDPTransport %p Deleted", static_cast<void*>(this));
}

CallbackValue UDPTransport::OnTick(CallbackValue subject, CallbackValue) {
  reinterpret_cast<UDPTransport*>(subject)->Tick();
  return 0;
}

CallbackValue UDPTransport::OnReadable(CallbackValue subject, CallbackValue context) {
  UDPTransport* pThis = reinterpret_cast<UDPTransport*>(subject);
  const std::uint8_t ucSocket = std::uint8_t(context);
  std::vector<UDPSocket::ErrorReport> vecReports;
  pThis->m_apSocket[ucSocket]->OnReadable(vecReports);
  for (const UDPSocket::ErrorReport& oReport : vecReports) pThis->OnErrorReport(ucSocket, oReport);
  pThis->ProcessReceived(ucSocket);
  return 0;
}

CallbackValue UDPTransport::OnWritable(CallbackValue subject, CallbackValue context) {
  reinterpret_cast<UDPTransport*>(subject)->m_apSocket[std::uint8_t(context)]->OnWritable();
  return 0;
}

// Opens the socket on the calling thread, then moves it into the next free slot on the dispatcher
// thread. The slot number is the count before the call, so with one socket open the second gets
// slot 1. A failed open leaves the table and the count unchanged.
bool UDPTransport::Listen(std::uint16_t usRequestedPort, std::uint16_t& usPort) {
  Trace::GetInstance()->Output(TRACE_SOCKETS, "Trying to listen on port %d", usRequestedPort);
  if (m_ucNbSockets >= MAX_SOCKETS) {
    SystemError::SetLast(SYSTEMERROR_NET_MAX_LISTENING_PORTS);
    return false;
  }
  const std::uint8_t ucSocket = m_ucNbSockets;
  SYSTEMCHECK(!m_apSocket[ucSocket], "m_apSocket[bySocketNo]==NULL");
  auto pSocket = std::make_unique<UDPSocket>(m_pDispatcher.get());
  if (!pSocket->Open(usRequestedPort, NetworkSubsystem::GetUseICMP())) {
    Trace::GetInstance()->Output(TRACE_SOCKETS, "Failed Listening on port %d", usRequestedPort);
    SystemError::TraceLast(TRACE_SOCKETS);
    return false;
  }
  const int hSocket = pSocket->GetHandle();
  // A second socket may open while the dispatcher thread works on the first (a cluster taking its
  // session's port over): it joins the table on that thread.
  struct Install {
    UDPTransport* pThis;
    std::unique_ptr<UDPSocket> pSocket;
    std::uint8_t ucSocket;
  } oInstall{this, std::move(pSocket), ucSocket};
  const bool bInstalled = m_pDispatcher->CallSynchronously(
      [](CallbackValue, CallbackValue context) -> CallbackValue {
        Install* p = reinterpret_cast<Install*>(context);
        p->pThis->m_apSocket[p->ucSocket] = std::move(p->pSocket);
        ++p->pThis->m_ucNbSockets;
        return 0;
      },
      CallbackValue(&oInstall));
  if (!bInstalled) return false;
  // Watching starts after the slot is filled, because the callbacks get only the slot number and
  // use the socket in it without a null test.
  m_pDispatcher->WatchSocket(hSocket, Callback(&UDPTransport::OnReadable, SlotContext(ucSocket)),
                             Callback(&UDPTransport::OnWritable, SlotContext(ucSocket)));
  Trace::GetInstance()->Output(TRACE_SOCKETS, "Listening on port %d", m_apSocket[ucSocket]->GetLocalAddress().GetPort());
  // The caller gets the port of slot 0, also when this call opened a later slot.
  usPort = m_apSocket[0]->GetLocalAddress().GetPort();
  return true;
}

const SocketAddress& UDPTransport::GetLocalAddress(std::uint8_t ucSocket) const {
  static const SocketAddress s_oNone;
  return ucSocket < m_ucNbSockets ? m_apSocket[ucSocket]->GetLocalAddress() : s_oNone;
}

std::uint32_t UDPTransport::GetNbInvalidDatagrams() const {
  std::uint32_t ul = 0;
  for (std::uint8_t uc = 0; uc < m_ucNbSockets; ++uc) ul += m_apSocket[uc]->GetNbInvalid();
  return ul;
}

std::size_t UDPTransport::GetNbEndPoints() {
  std::size_t ui = 0;
  m_pDispatcher->CallSynchronously(
      [](CallbackValue subject, CallbackValue context) -> CallbackValue {
        *reinterpret_cast<std::size_t*>(context) = reinterpret_cast<UDPTransport*>(subject)->m_mapEndPoints.size();
        return 0;
      },
      CallbackValue(&ui));
  return ui;
}

void UDPTransport::SetProbeAnswer(Buffer* pAnswer) {
  std::lock_guard lock(m_mutexProbe);
  m_pProbeAnswer = RefPtr<Buffer>(pAnswer);
}

bool UDPTransport::Send(EndPoint* pEndPoint, Buffer* pPayload, bool bReliable) {
  return SendParts(pEndPoint, &pPayload, 1, bReliable);
}

// Takes all parts or none. Sizes are tested before anything is reserved, and a full outgoing list
// gives the reservation back. A true result means the packets were queued, not that the peer got
// them.
bool UDPTransport::SendParts(EndPoint* pEndPoint, Buffer* const* apPayloads, std::size_t uiCount, bool bReliable) {
  for (std::size_t ui = 0; ui < uiCount; ++ui)
    if (!UDPQueuingDevice::FitsDatagram(apPayloads[ui], bReliable)) {
      SystemError::SetLast(SYSTEMERROR_NET_BUFFER_TOO_LARGE);
      return false;
    }
  UDPEndPoint* pUDPEndPoint = static_cast<UDPEndPoint*>(pEndPoint);
  if (bReliable && !pUDPEndPoint->ReserveReliable(std::uint32_t(uiCount))) return false;
  std::vector<PacketOut*> vecPackets;
  vecPackets.reserve(uiCount);
  for (std::size_t ui = 0; ui < uiCount; ++ui) {
    vecPackets.push_back(new PacketOut(apPayloads[ui], bReliable));
    vecPackets.back()->SetEndPoint(pUDPEndPoint);
  }
  // On the dispatcher thread the packets skip the shared list, so what other threads put there
  // earlier is flushed first to keep the order.
  if (m_pDispatcher->IsDispatcherThread()) {
    FlushOutgoing();
    for (PacketOut* pPacket : vecPackets) {
      pUDPEndPoint->QueuePacket(pPacket);
      pPacket->Release();
    }
    return true;
  }
  // The caller does not wait for the dispatcher thread: a stream of sends costs no thread switch each.
  bool bWake;
  {
    std::lock_guard lock(m_mutexOutgoing);
    // The inner min keeps the unsigned subtraction from wrapping when the list is over the limit.
    // With a limit of 10 and 8 waiting, the room is 2, so 3 parts are refused together.
    if (uiCount > MAX_OUTGOING - std::min(MAX_OUTGOING, m_vecOutgoing.size())) {
      for (PacketOut* pPacket : vecPackets) pPacket->Release();
      if (bReliable) pUDPEndPoint->ReleaseReliable(std::uint32_t(uiCount));
      SystemError::SetLast(SYSTEMERROR_GEN_INSUFFICIENT_MEMORY);
      return false;
    }
    // Only a send that finds the list empty signals; later ones are picked up by the same flush,
    // which swaps out the whole list.
    bWake = m_vecOutgoing.empty();
    m_vecOutgoing.insert(m_vecOutgoing.end(), vecPackets.begin(), vecPackets.end());
  }
  if (bWake) m_pOutgoingEvent->Signal();
  return true;
}

CallbackValue UDPTransport::OnOutgoing(CallbackValue subject, CallbackValue) {
  reinterpret_cast<UDPTransport*>(subject)->FlushOutgoing();
  return 0;
}

// While one lives, what the endpoints send waits in the sockets and leaves in batches when the last goes.
class UDPTransport::HeldSockets {
 public:
  explicit HeldSockets(UDPTransport* pTransport) : m_pTransport(pTransport) {
    // Guards nest: a flush inside ProcessReceived raises the depth from 1 to 2 and back, so the
    // sockets stay held until the outer guard goes.
    if (m_pTransport->m_ulHoldDepth++ == 0) Hold(true);
  }
  ~HeldSockets() {
    if (--m_pTransport->m_ulHoldDepth == 0) Hold(false);
  }
  HeldSockets(const HeldSockets&) = delete;
  HeldSockets& operator=(const HeldSockets&) = delete;

 private:
  void Hold(bool bHold) {
    for (std::uint8_t uc = 0; uc < m_pTransport->m_ucNbSockets; ++uc) m_pTransport->m_apSocket[uc]->Hold(bHold);
  }
  UDPTransport* m_pTransport;
};

// Runs on the dispatcher thread, or in the destructor once that thread is stopped. The swap keeps
// the lock short: senders can append to the emptied list while the packets taken from it go to
// their endpoints in the order they were queued.
void UDPTransport::FlushOutgoing() {
  HeldSockets oHeld(this);
  {
    std::lock_guard lock(m_mutexOutgoing);
    m_vecOutgoingWork.swap(m_vecOutgoing);
  }
  for (PacketOut* pPacket : m_vecOutgoingWork) {
    pPacket->GetEndPoint()->QueuePacket(pPacket);
    pPacket->Release();
  }
  m_vecOutgoingWork.clear();
}

void UDPTransport::NotifyStateChange() {
  {
    // The waits test their conditions under this mutex. Taking it here keeps a notification from
    // falling between a waiter's test and its sleep, where it would be lost.
    std::lock_guard lock(m_mutexState);
    ++m_ui64StateChanges;
  }
  m_cvState.notify_all();
}

template <class F>
bool UDPTransport::WaitForState(std::uint32_t ulMs, F fCondition) {
  std::unique_lock lock(m_mutexState);
  // The result is the condition's last value, so it is false only if the time ran out with the
  // condition still unmet.
  return m_cvState.wait_for(lock, std::chrono::milliseconds(ulMs), fCondition);
}

// Finds or creates the endpoint on the dispatcher thread, starts the connect there and waits on
// the calling thread for the outcome. An endpoint that exists without a connection, such as one
// made by the peer's own CONNECT, is taken over. Returns null with the last error set if there is
// no socket, the endpoint already has an owner or connecting fails.
Connection* UDPTransport::CreateConnection(const SocketAddress& oAddress) {
  Trace::GetInstance()->Output(TRACE_TRANSPORT, "Creating Connection to %d", oAddress.GetPort());
  struct Request {
    SocketAddress oAddress;
    UDPEndPoint* pEndPoint = nullptr;
  } oRequest{oAddress};
  m_pDispatcher->CallSynchronously(
      [](CallbackValue subject, CallbackValue context) -> CallbackValue {
        UDPTransport* pThis = reinterpret_cast<UDPTransport*>(subject);
        Request* p = reinterpret_cast<Request*>(context);
        if (pThis->m_ucNbSockets == 0) return 0;
        UDPEndPoint* pEndPoint = pThis->FindEndPoint(p->oAddress);
        // An endpoint has one owner: a connection that still holds it (connected, or faulted and not yet
        // deleted) is not handed a second one, whose deletion would free it under the first.
        if (pEndPoint != nullptr && pEndPoint->HasConnection()) return 0;
        if (pEndPoint == nullptr) {
          pEndPoint = new UDPEndPoint(pThis, 0, p->oAddress);
          pThis->m_mapEndPoints[p->oAddress.GetKey()] = pEndPoint;
        }
        pEndPoint->SetHasConnection(true);
        pEndPoint->Connect();
        p->pEndPoint = pEndPoint;
        return 0;
      },
      CallbackValue(&oRequest));
  if (oRequest.pEndPoint == nullptr) {
    SystemError::SetLast(SYSTEMERROR_NET_CONNECT);
    return nullptr;
  }
  UDPEndPoint* pEndPoint = oRequest.pEndPoint;
  Connection* pConnection = new Connection(this, pEndPoint);
  WaitForState(m_ulConnectTimeout, [pEndPoint] { return !pEndPoint->Connecting(); });
  // The wait's result is not used: running out of time and being refused both show here as not
  // connected, and DeleteConnection then frees the connection and its endpoint together.
  if (!pEndPoint->IsConnected()) {
    DeleteConnection(pConnection);
    SystemError::SetLast(SYSTEMERROR_NET_CONNECT);
    return nullptr;
  }
  return pConnection;
}

// Winds down in two dispatcher calls with the wait between them, so that thread stays free to
// receive the acknowledgements being waited for. A timeout is traced and the deletion goes on. The
// connection is deleted before the endpoint it refers to.
void UDPTransport::DeleteConnection(Connection* pConnection, bool bWaitForAcks) {
  UDPEndPoint* pEndPoint = static_cast<UDPEndPoint*>(pConnection->GetEndPoint());
  m_pDispatcher->CallSynchronously(
      [](CallbackValue subject, CallbackValue context) -> CallbackValue {
        // What was sent before the deletion goes out before the DISCONNECT.
        reinterpret_cast<UDPTransport*>(subject)->FlushOutgoing();
        reinterpret_cast<UDPEndPoint*>(context)->PrepareToDisconnect();
        return 0;
      },
      CallbackValue(pEndPoint));
  Trace::GetInstance()->Output(TRACE_TRANSPORT, "Waiting for disconnect readyness of EndPoint %p",
                               static_cast<void*>(pEndPoint));
  if (bWaitForAcks && !WaitForState(CONNECT_TIMEOUT, [pEndPoint] { return pEndPoint->ReadyToDisconnect(); })) {
    SystemError::SetLast(SYSTEMERROR_GEN_TIMEOUT);
    SystemError::TraceLast(TRACE_ERRORS);
  }
  Trace::GetInstance()->Output(TRACE_TRANSPORT, "Deleting connection %p", static_cast<void*>(pConnection));
  delete pConnection;
  m_pDispatcher->CallSynchronously(
      [](CallbackValue subject, CallbackValue context) -> CallbackValue {
        reinterpret_cast<UDPTransport*>(subject)->DeleteEndPoint(reinterpret_cast<UDPEndPoint*>(context));
        return 0;
      },
      CallbackValue(pEndPoint));
}

UDPEndPoint* UDPTransport::FindEndPoint(const SocketAddress& oAddress) {
  auto it = m_mapEndPoints.find(oAddress.GetKey());
  return it != m_mapEndPoints.end() ? it->second : nullptr;
}

// Packets in the outgoing list name their endpoint, so the list is emptied before the endpoint is
// deleted. The map entry is erased before the delete because its key is read from the endpoint.
void UDPTransport::DeleteEndPoint(UDPEndPoint* pEndPoint) {
  FlushOutgoing();
  pEndPoint->Disconnect();
  m_mapEndPoints.erase(pEndPoint->GetAddress().GetKey());
  delete pEndPoint;
}

// Starts the timeout, if the packet has one, before the packet reaches the socket. This happens
// even when the socket number is out of range, in which case nothing is sent.
void UDPTransport::SendPacket(std::uint8_t ucSocket, PacketOut* pPacket) {
  if (!SYSTEMCHECK(pPacket != nullptr, "pPacket!=NULL") ||
      !SYSTEMCHECK(pPacket->Valid(), "pPacket->Valid()==true"))
    return;
  if (UDPTimeout* pTimeout = pPacket->GetTimeout()) {
    Trace::GetInstance()->Output(TRACE_RETRANSMISSION, "Scheduling Timeout in %dms for PacketID %u",
                                 pTimeout->GetDelay(), pPacket->GetSeqId());
    ScheduleTimeout(pTimeout);
  }
  if (ucSocket >= m_ucNbSockets) return;
  if (m_pTraffic != nullptr) m_pTraffic->CountSent(pPacket->GetLength());
  m_apSocket[ucSocket]->Send(*pPacket);
}

void UDPTransport::ScheduleTimeout(UDPTimeout* pTimeout) {
  ScopedCS lock(m_csTimers);
  m_oTimers.Schedule(pTimeout);
}

void UDPTransport::CancelTimeout(UDPTimeout* pTimeout) {
  ScopedCS lock(m_csTimers);
  m_oTimers.Cancel(pTimeout);
}

std::size_t UDPTransport::GetSocketBacklog(std::uint8_t ucSocket) const {
  return ucSocket < m_ucNbSockets ? m_apSocket[ucSocket]->OutputBacklog() : 0;
}

bool UDPTransport::IsSocketCongested(std::uint8_t ucSocket) const {
  return ucSocket < m_ucNbSockets && m_apSocket[ucSocket]->IsCongested();
}

std::size_t UDPTransport::NbHalfOpen() const {
  std::size_t ui = 0;
  for (const auto& [ui64Key, pEndPoint] : m_mapEndPoints)
    if (!pEndPoint->HasConnection()) ++ui;
  return ui;
}

// Handles the packets a socket has ready as one batch. Acknowledgements asked for meanwhile are
// collected and queued after the last packet, still inside the hold, so they leave with the other
// output. Unwanted endpoints are dropped last because the collected entries point to endpoints.
void UDPTransport::ProcessReceived(std::uint8_t ucSocket) {
  HeldSockets oHeld(this);
  m_bInBatch = true;
  while (PacketIn* pPacket = m_apSocket[ucSocket]->NextReceived()) {
    if (m_pTraffic != nullptr) m_pTraffic->CountReceived(pPacket->GetLength());
    ProcessPacket(ucSocket, pPacket);
    pPacket->Release();
  }
  m_bInBatch = false;
  for (auto& [pEndPoint, pAck] : m_vecAcks) {
    pEndPoint->QueuePacket(pAck);
    pAck->Release();
  }
  m_vecAcks.clear();
  DropUnwantedEndPoints();
}

void UDPTransport::SendAck(UDPEndPoint* pEndPoint, PacketOut* pAck) {
  if (!m_bInBatch) {
    pEndPoint->QueuePacket(pAck);
    return;
  }
  pAck->AddRef();
  m_vecAcks.emplace_back(pEndPoint, pAck);
}

// Sorts one received packet. Those on the wrong socket and those carrying an error end here; an
// unknown sender is answered if it probes and gets an endpoint if it connects; the rest goes to
// the known endpoint. The CONNECT that created an endpoint runs on into it as its first packet.
void UDPTransport::ProcessPacket(std::uint8_t ucSocket, PacketIn* pPacket) {
  UDPEndPoint* pEndPoint = FindEndPoint(pPacket->GetAddress());
  if (pEndPoint != nullptr && pEndPoint->GetSocket() != ucSocket) {
    // The peer wrote to our other port: that is another conversation than this endpoint's (typically
    // one it still holds with the station that had the session's port before this one took it over),
    // and its sequence numbers, acknowledgements or DISCONNECT must not be read as this endpoint's.
    Trace::GetInstance()->Output(TRACE_TRANSPORT, "Packet of type %d from %d on socket %d, its endpoint's is %d: dropped",
                                 pPacket->GetType(), pPacket->GetAddress().GetPort(), ucSocket, pEndPoint->GetSocket());
    return;
  }
  if (pPacket->GetError() != 0) {
    Trace::GetInstance()->Output(TRACE_TRANSPORT, "Received a packet with error = %x", pPacket->GetError());
    if (pEndPoint != nullptr && NetworkSubsystem::GetUseICMP()) pEndPoint->Fault(pPacket->GetError());
    return;
  }
  if (pEndPoint == nullptr) {
    if (pPacket->GetType() == PROBE && !pPacket->HasFlag(ACK)) {
      Trace::GetInstance()->Output(TRACE_SOCKETS, "Received a probe...");
      AnswerProbe(ucSocket, pPacket->GetAddress());
      return;
    }
    // The limit bounds the endpoints that unknown peers can create: with MAX_HALF_OPEN of them
    // unowned, a further CONNECT from a new address is dropped without an answer.
    if (pPacket->GetType() != CONNECT || NbHalfOpen() >= MAX_HALF_OPEN) return;
    pPacket->GetAddress().Trace(TRACE_TRANSPORT);
    pEndPoint = new UDPEndPoint(this, ucSocket, pPacket->GetAddress());
    m_mapEndPoints[pPacket->GetAddress().GetKey()] = pEndPoint;
    pEndPoint->WatchSilence();
  }
  if (pEndPoint->IsDisconnected()) return;
  // A true result means the packet itself can go up now. Otherwise the endpoint may have packets
  // ready, several at once if this one filled a gap, and each is removed only after its delivery,
  // which still reads it.
  if (pEndPoint->ProcessPacket(pPacket)) {
    Deliver(pPacket);
    return;
  }
  while (PacketIn* pReleased = pEndPoint->PopDispatched()) {
    Deliver(pReleased);
    pEndPoint->RemoveDispatched(pReleased);
  }
}

void UDPTransport::Deliver(PacketIn* pPacket) {
  if (m_pChannel != nullptr)
    m_pChannel->ReceiveFlagged(pPacket->GetPayload(), pPacket->GetAddress(), pPacket->GetIOTime(), pPacket->HasFlag(RELIABLE));
}

// Answers without creating an endpoint: the packet goes straight to the socket and no timeout is
// scheduled for it. A reference to the answer is taken under the lock, so SetProbeAnswer may
// replace it while this one is being sent. With no answer set, or one over MAX_PAYLOAD, the probe
// gets no reply.
void UDPTransport::AnswerProbe(std::uint8_t ucSocket, const SocketAddress& oSender) {
  RefPtr<Buffer> pAnswer;
  {
    std::lock_guard lock(m_mutexProbe);
    pAnswer = m_pProbeAnswer;
  }
  if (!pAnswer || pAnswer->GetContentSize() > UDPPacket::MAX_PAYLOAD) return;
  PacketOut* pPacket = new PacketOut(pAnswer.Get(), false);
  pPacket->SetFlag(RELIABLE | ACK_REQUESTED, false);
  pPacket->SetType(PROBE);
  pPacket->SetTag(0);
  pPacket->SetAddress(oSender);
  if (m_pTraffic != nullptr) m_pTraffic->CountSent(pPacket->GetLength());
  m_apSocket[ucSocket]->Send(*pPacket);
  pPacket->Release();
}

void UDPTransport::OnErrorReport(std::uint8_t ucSocket, const UDPSocket::ErrorReport& oReport) {
  struct Call {
    std::uint8_t ucSocket;
    const UDPSocket::ErrorReport& oReport;
  } oCall{ucSocket, oReport};
  m_pDispatcher->CallSynchronously(
      [](CallbackValue subject, CallbackValue context) -> CallbackValue {
        UDPTransport* pThis = reinterpret_cast<UDPTransport*>(subject);
        const Call* p = reinterpret_cast<const Call*>(context);
        const UDPSocket::ErrorReport& oReport = p->oReport;
        Trace::GetInstance()->Output(TRACE_TRANSPORT, "Report of error %u (ICMP %d: %d/%d) about %d", oReport.ulError,
                                     int(oReport.bFromIcmp), oReport.ucType, oReport.ucCode, oReport.oOffender.GetPort());
        if (!NetworkSubsystem::GetUseICMP()) return 0;
        // Of the ICMP reports only port unreachable faults an endpoint. Errors that did not come
        // from ICMP pass this test and fault it with their own number.
        if (oReport.bFromIcmp && !oReport.IsPortUnreachable()) return 0;
        // Only what this endpoint's own socket sent says anything about its peer.
        UDPEndPoint* pEndPoint = pThis->FindEndPoint(oReport.oOffender);
        if (pEndPoint != nullptr && pEndPoint->GetSocket() == p->ucSocket)
          pEndPoint->Fault(oReport.bFromIcmp ? std::uint32_t(EndPoint::PORT_UNREACHABLE) : oReport.ulError);
        return 0;
      },
      CallbackValue(&oCall));
}

void UDPTransport::DropUnwantedEndPoints() {
  // Endpoints that no connection of this side uses go when their peer left or fell silent: a CONNECT
  // from an unknown address never leaves an endpoint behind for good.
  for (auto it = m_mapEndPoints.begin(); it != m_mapEndPoints.end();) {
    UDPEndPoint* pEndPoint = it->second;
    if (!pEndPoint->HasConnection() && (pEndPoint->IsDisconnected() || pEndPoint->IsAbandoned())) {
      it = m_mapEndPoints.erase(it);
      delete pEndPoint;
    } else {
      ++it;
    }
  }
}

void UDPTransport::Tick() {
  // Only the timeouts due when the tick starts: what they send again is due again later, and a tick that
  // went on with those as they came due would, while its retransmissions take longer than they wait, never
  // reach what the peers sent meanwhile (the acknowledgements that end them among it).
  const Time tNow = LocalClock::GetInstance()->GetTime();
  for (;;) {
    UDPTimeout* pTimeout;
    {
      // The lock covers only the pop. OnTimeout runs without it, since scheduling or cancelling a
      // timeout takes the same lock.
      ScopedCS lock(m_csTimers);
      pTimeout = NetworkSubsystem::AreTimeoutsEnabled() ? m_oTimers.PopExpired(tNow) : nullptr;
    }
    if (pTimeout == nullptr) break;
    pTimeout->GetEndPoint()->OnTimeout(pTimeout);
  }
  // Emulated links release data by time, not when a socket becomes ready, so each tick has to push
  // out and read what has come due.
  if (NetworkSubsystem::IsEmulationEnabled()) {
    for (std::uint8_t uc = 0; uc < m_ucNbSockets; ++uc) m_apSocket[uc]->TrySend();
    for (std::uint8_t uc = 0; uc < m_ucNbSockets; ++uc) ProcessReceived(uc);
  }
  DropUnwantedEndPoints();
}
