/*
 * Moves datagrams between a non-blocking UDP socket and its queuing device. Send queues a packet
 * and TrySend passes the queue to the system in batches, asking the dispatcher for a wake-up when
 * the system takes no more. OnReadable reads waiting datagrams into the device and gathers error
 * reports for its caller. NextReceived then decodes them one at a time into packets, so reading
 * and decoding are separate steps.
 */
#include "Network/UDPSocket.h"

#include "Network/LinkSettings.h"
#include "Network/NetworkSubsystem.h"
#include "Network/PacketCompression.h"
#include "Network/PacketEncryption.h"
#include "Network/TransportCounters.h"
#include "Network/UDPPacket.h"
#include "Utility/CallbackDispatcher.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"
#include "net/SocketError.h"

namespace {

// The values coincide but mean different things: the first is an ICMP message type, the second a
// code within that type.
constexpr std::uint8_t ICMP_DEST_UNREACHABLE = 3;
constexpr std::uint8_t ICMP_PORT_UNREACHABLE = 3;

void Count(std::uint32_t ulIndex, std::uint32_t ulAmount) {
  // The index must be a valid one, since Get returns null for any other. Without counters nothing
  // is recorded.
  if (TransportCounters* pCounters = NetworkSubsystem::GetCounters()) pCounters->Get(ulIndex)->Add(ulAmount);
}

}  // namespace

UDPSocket::UDPSocket(CallbackDispatcher* pDispatcher) : m_pDispatcher(pDispatcher) {}

UDPSocket::~UDPSocket() { Close(); }

bool UDPSocket::Fail(const char* szWhat) {
  // The error is read first, because tracing or closing the socket could overwrite it.
  const int iError = net::LastError();
  Trace::GetInstance()->Output(TRACE_SOCKETS, "%s failed with error %d", szWhat, iError);
  SystemError::SetLast(SYSTEMERROR_NET_SOCKET_CREATION, std::uint32_t(iError));
  m_oSocket.Close();
  return false;
}

bool UDPSocket::Open(std::uint16_t usPort, bool bErrorQueue) {
  m_oSocket = net::Socket::OpenUdp();
  if (!m_oSocket.IsOpen()) return Fail("Socket()");
  if (!m_oSocket.SetNonBlocking()) return Fail("SetNonBlocking");
  // Room for the windows of many peers at once; the system keeps to its own limit.
  m_oSocket.SetReceiveBufferSize(RECEIVE_BUFFER);
  if (bErrorQueue && !m_oSocket.EnableErrorQueue()) return Fail("SetErrorQueue");
  m_bErrorQueue = bErrorQueue;
  if (!m_oSocket.Bind(net::Ipv4Endpoint{net::kAnyAddress, usPort})) return Fail("bind()");
  net::Ipv4Endpoint oLocal;
  // With port 0 the system picks the port, so the actual address is read back after binding.
  if (!m_oSocket.LocalEndpoint(&oLocal)) return Fail("getsockname()");
  m_oLocal = SocketAddress(oLocal);
  return true;
}

void UDPSocket::Close() {
  if (!m_oSocket.IsOpen()) return;
  m_oSocket.Close();
  m_vecPending.clear();
}

bool UDPSocket::Send(PacketOut& oPacket) {
  // Even when the packet is refused, TrySend below still runs: draining a full queue makes room
  // for the next one.
  const bool bQueued = m_oDevice.Send(oPacket);
  if (!bQueued) ++m_ulNbUnsent;
  // Within a batch the datagrams wait for its end, to leave together.
  if (!m_bHolding) TrySend();
  return bQueued;
}

void UDPSocket::Hold(bool bHold) {
  m_bHolding = bHold;
  if (!bHold) TrySend();
}

// Sends until nothing waits, the system would block or the socket is closed. Datagrams taken from
// the device stay in m_vecPending until they are sent or fail, which keeps their order across
// calls.
void UDPSocket::TrySend() {
  while (m_oSocket.IsOpen()) {
    // The datagrams that may leave now, those the system would not take last time first.
    while (m_vecPending.size() < net::Socket::kMaxBatch) {
      Pending oNext;
      if (!m_oDevice.NextToSend(oNext.pBuffer, oNext.oAddress)) break;
      m_vecPending.push_back(std::move(oNext));
    }
    if (m_vecPending.empty()) break;
    net::Datagram aItems[net::Socket::kMaxBatch];
    for (std::size_t ui = 0; ui < m_vecPending.size(); ++ui)
      aItems[ui] = net::Datagram{m_vecPending[ui].pBuffer->GetData(), m_vecPending[ui].pBuffer->GetContentSize(),
                                 m_vecPending[ui].oAddress.GetEndpoint()};
    const net::IoResult oResult = m_oSocket.SendDatagrams(aItems, m_vecPending.size());
    if (oResult.status == net::IoStatus::kWouldBlock) {
      // The dispatcher is told only when the wish changes. The pending datagrams stay put and lead
      // the next attempt.
      if (!m_bWantWrite) m_pDispatcher->SetWriteInterest(m_oSocket.Handle(), m_bWantWrite = true);
      return;
    }
    // The system may take part of a batch: with 10 pending and 7 taken, the other 3 move to the
    // front and the next round fills up behind them.
    std::size_t uiGone = oResult.count;
    if (oResult.status == net::IoStatus::kDone) {
      std::uint32_t ulBytes = 0;
      for (std::size_t ui = 0; ui < uiGone; ++ui) ulBytes += m_vecPending[ui].pBuffer->GetContentSize();
      // The counter is in bits, so 1000 bytes add 8000.
      Count(TransportCounters::BPS_SENT, ulBytes * 8);
      Count(TransportCounters::PACKET_SENT, std::uint32_t(uiGone));
    } else {
      // A failed send loses its datagram; the next one is tried.
      Trace::GetInstance()->Output(TRACE_SOCKETS, "Send error %d on %x", net::LastError(), unsigned(m_oSocket.Handle()));
      uiGone = 1;
    }
    m_vecPending.erase(m_vecPending.begin(), m_vecPending.begin() + std::ptrdiff_t(uiGone));
  }
  // With nothing left to send, write interest must go, or a writable socket would keep waking the
  // dispatcher.
  if (m_bWantWrite) m_pDispatcher->SetWriteInterest(m_oSocket.Handle(), m_bWantWrite = false);
}

bool UDPSocket::ErrorReport::IsPortUnreachable() const {
  return bFromIcmp && ucType == ICMP_DEST_UNREACHABLE && ucCode == ICMP_PORT_UNREACHABLE;
}

// Empties the error queue, appending to whatever the caller has gathered already.
void UDPSocket::ReadErrors(std::vector<ErrorReport>& vecReports) {
  net::ErrorReport oReport;
  while (m_oSocket.IsOpen() && m_oSocket.ReadError(&oReport)) {
    vecReports.push_back(ErrorReport{SocketAddress(oReport.offender), oReport.fromIcmp, oReport.type, oReport.code,
                                     std::uint32_t(oReport.error)});
  }
}

void UDPSocket::OnReadable(std::vector<ErrorReport>& vecReports) {
  const bool bEmulation = NetworkSubsystem::IsEmulationEnabled();
  LinkSettings* pInput = NetworkSubsystem::GetInputLinkSettings();
  // The area is allocated on the first read and then reused, with one full-size slot for each
  // datagram of a batch.
  if (m_vecReceiveArea.empty()) m_vecReceiveArea.resize(std::size_t(RECEIVE_BATCH) * UDPPacket::DATAGRAM_SIZE);
  net::Datagram aItems[RECEIVE_BATCH];
  std::uint32_t ulRead = 0;
  // The limit lets other sockets have their turn. It is tested between batches, so a wake may
  // exceed it by up to RECEIVE_BATCH - 1 datagrams.
  while (ulRead < MAX_READS_PER_WAKE && m_oSocket.IsOpen()) {
    for (std::uint32_t ul = 0; ul < RECEIVE_BATCH; ++ul)
      aItems[ul] = net::Datagram{&m_vecReceiveArea[std::size_t(ul) * UDPPacket::DATAGRAM_SIZE], UDPPacket::DATAGRAM_SIZE, {}};
    // One call takes every datagram that waits, up to the batch.
    const net::IoResult oResult = m_oSocket.ReceiveDatagrams(aItems, RECEIVE_BATCH);
    if (oResult.status == net::IoStatus::kWouldBlock) {
      // Woken with nothing to read: a report waits in the error queue whose error a send has already
      // taken. Unread, it would keep the socket signalled (a busy loop) and its peer's fault unheard.
      if (ulRead == 0 && m_bErrorQueue) ReadErrors(vecReports);
      break;
    }
    if (oResult.status != net::IoStatus::kDone) {
      // A queued ICMP report makes the next receive fail with its error: its details are in the error queue.
      ReadErrors(vecReports);
      // A failed read counts as well, so a run of errors cannot hold the loop.
      ++ulRead;
      continue;
    }
    ulRead += std::uint32_t(oResult.count);
    for (std::size_t ui = 0; ui < oResult.count; ++ui) {
      const net::Datagram& oItem = aItems[ui];
      if (oItem.size > UDPPacket::DATAGRAM_SIZE || oItem.size == 0) {
        ++m_ulNbInvalid;  // empty, or cut by the receive buffer: lost
        continue;
      }
      // Emulated loss strikes before the queue and is not counted as invalid.
      if (bEmulation && pInput != nullptr && pInput->LosesDatagram()) continue;
      // Each datagram gets a buffer of its own, because the next batch overwrites the receive
      // area.
      RefPtr<Buffer> pBuffer = RefPtr<Buffer>::Adopt(new Buffer(std::uint32_t(oItem.size)));
      pBuffer->Write(oItem.data, std::uint32_t(oItem.size));
      if (!m_oDevice.Received(pBuffer.Get(), SocketAddress(oItem.peer))) ++m_ulNbInvalid;
    }
    if (oResult.count < RECEIVE_BATCH) break;  // nothing more waits
  }
}

// Undoes the coding of UDPQueuingDevice::Send in reverse order, working in the datagram's own
// buffer. A null coder skips its step, so both peers need the same settings for Parse to succeed.
bool UDPSocket::Decode(Buffer& oDatagram, PacketIn& oPacket, PacketEncryption* pEncryption,
                       PacketCompression* pCompression) {
  if (pEncryption != nullptr) pEncryption->DecryptBuffer(oDatagram);
  if (pCompression != nullptr && !pCompression->DecompressBuffer(oDatagram)) {
    SystemError::SetLast(SYSTEMERROR_NET_INVALID_PACKET);
    return false;
  }
  return oPacket.Parse(oDatagram);
}

// Returns the next valid packet, with its reference passing to the caller, or null once the queue
// is empty. Invalid datagrams on the way are counted, traced and skipped.
PacketIn* UDPSocket::NextReceived() {
  VirtualQueuingDevice& oEnd = m_oDevice.GetReceiveEnd();
  for (;;) {
    const DeviceData* pData = oEnd.Peek();
    if (pData == nullptr) return nullptr;
    Buffer& oDatagram = *pData->pBuffer;
    // Counted before Decode, which changes the buffer: this is the size as received, still
    // compressed.
    Count(TransportCounters::BPS_RECV, oDatagram.GetContentSize() * 8);
    Count(TransportCounters::PACKET_RECV, 1);
    PacketIn* pPacket = new PacketIn();
    PacketEncryption* pEncryption = NetworkSubsystem::IsEncryptionEnabled() ? NetworkSubsystem::GetEncryption() : nullptr;
    PacketCompression* pCompression =
        NetworkSubsystem::IsCompressionEnabled() ? NetworkSubsystem::GetCompression() : nullptr;
    const bool bValid = Decode(oDatagram, *pPacket, pEncryption, pCompression);
    // Address and error are copied because pData is no longer valid after Pop.
    const SocketAddress oSource = pData->oAddress;
    const std::uint32_t ulError = pData->ulError;
    oEnd.Pop();
    if (bValid) {
      pPacket->SetAddress(oSource);
      pPacket->SetError(ulError);
      // The time is taken on leaving the queue, so a round trip computed from it includes the wait
      // there.
      pPacket->SetIOTime(VirtualQueuingDevice::Now());
      return pPacket;
    }
    ++m_ulNbInvalid;
    SystemError::TraceLast(TRACE_ERRORS);
    pPacket->Release();
  }
}
