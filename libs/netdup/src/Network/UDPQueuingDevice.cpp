/*
 * Carries datagrams between packets and the socket through two chains of queues. Send serialises,
 * compresses and encrypts a packet and puts it into the send end, and NextToSend takes buffers
 * from the tail of that chain. Received feeds the head of the other chain, whose receive end is
 * read by the socket's owner. With emulation on, latency and router stages are linked in between,
 * and the tail and head pointers hide the difference.
 */
#include "Network/UDPQueuingDevice.h"

#include "Network/NetworkSubsystem.h"
#include "Network/PacketCompression.h"
#include "Network/PacketEncryption.h"
#include "Network/TransportCounters.h"
#include "Network/UDPPacket.h"

UDPQueuingDevice::UDPQueuingDevice()
    : m_pSendEnd(std::make_unique<VirtualQueuingDevice>()),
      m_pReceiveEnd(std::make_unique<VirtualQueuingDevice>()) {
  LinkSettings* pOutput = NetworkSubsystem::GetOutputLinkSettings();
  LinkSettings* pInput = NetworkSubsystem::GetInputLinkSettings();
  // Emulation needs the settings of both directions; if either is absent, both run without it.
  const bool bEmulation = NetworkSubsystem::IsEmulationEnabled() && pOutput != nullptr && pInput != nullptr;
  m_pOutputSocket = std::make_unique<VirtualSocket>(bEmulation ? pOutput : nullptr);
  m_pInputSocket = std::make_unique<VirtualSocket>(bEmulation ? pInput : nullptr);
  m_pSendEnd->ConnectOutput(m_pOutputSocket.get());
  m_pInputSocket->ConnectOutput(m_pReceiveEnd.get());
  m_pSendTail = m_pOutputSocket.get();
  m_pReceiveHead = m_pInputSocket.get();
  if (bEmulation) {
    m_pOutputLatency = std::make_unique<VirtualLatency>(pOutput);
    m_pInputLatency = std::make_unique<VirtualLatency>(pInput);
    m_pInputRouter = std::make_unique<VirtualRouter>(pInput);
    m_pOutputSocket->ConnectOutput(m_pOutputLatency.get());
    m_pInputLatency->ConnectOutput(m_pInputRouter.get());
    m_pInputRouter->ConnectOutput(m_pInputSocket.get());
    m_pSendTail = m_pOutputLatency.get();
    m_pReceiveHead = m_pInputLatency.get();
  }
}

UDPQueuingDevice::~UDPQueuingDevice() {
  m_pOutputLatency.reset();
  m_pInputLatency.reset();
  m_pInputRouter.reset();
  m_pOutputSocket.reset();
  m_pInputSocket.reset();
  m_pSendEnd->Clear();
  m_pReceiveEnd->Clear();
}

bool UDPQueuingDevice::Send(PacketOut& oPacket) {
  if (m_pSendEnd->Size() >= MAX_ITEMS) return false;
  TransportCounters* pCounters = NetworkSubsystem::GetCounters();
  // Heavy loss is told to the peer by the LOSSY flag and also lets this packet overtake the queue.
  // The flag must be set before Serialise writes it.
  const bool bLossy = pCounters != nullptr && pCounters->GetLossRatio() > NetworkSubsystem::GetLossThreshold();
  oPacket.SetFlag(LOSSY, bLossy);
  // ProcessAck and the keep-alive reply subtract this time to get the round trip; a retransmission
  // renews it.
  oPacket.SetIOTime(VirtualQueuingDevice::Now());
  // The extra byte is for the checksum: a packet of length 20 takes 21.
  RefPtr<Buffer> pBuffer = RefPtr<Buffer>::Adopt(new Buffer(oPacket.GetLength() + 1u));
  oPacket.Serialise(*pBuffer);
  // Compression comes first because encrypted bytes hardly shrink, and the receiver undoes the
  // steps in reverse.
  if (PacketCompression* pCompression = NetworkSubsystem::GetCompression();
      pCompression != nullptr && NetworkSubsystem::IsCompressionEnabled() && !pCompression->CompressBuffer(*pBuffer))
    return false;
  if (PacketEncryption* pEncryption = NetworkSubsystem::GetEncryption();
      pEncryption != nullptr && NetworkSubsystem::IsEncryptionEnabled())
    pEncryption->EncryptBuffer(*pBuffer);
  const DeviceData oData{pBuffer, oPacket.GetAddress(), 0};
  if (bLossy)
    m_pSendEnd->PushFront(oData, VirtualQueuingDevice::Now());
  else
    m_pSendEnd->Push(oData, VirtualQueuingDevice::Now());
  return true;
}

// Tells whether a payload fits one datagram once coded. The cheap tests go first: too large
// uncoded is refused, and a worst-case coded size that fits is accepted. Only what lies between is
// compressed for trial.
bool UDPQueuingDevice::FitsDatagram(Buffer* pPayload, bool bReliable) {
  const std::uint32_t ulPacket = UDPPacket::HEADER_SIZE + pPayload->GetContentSize() + 1;
  if (ulPacket > UDPPacket::DATAGRAM_SIZE) return false;
  PacketCompression* pCompression =
      NetworkSubsystem::IsCompressionEnabled() ? NetworkSubsystem::GetCompression() : nullptr;
  if (pCompression == nullptr || pCompression->MaxCodedSize(ulPacket) <= UDPPacket::DATAGRAM_SIZE) return true;
  RefPtr<PacketOut> pTrial = RefPtr<PacketOut>::Adopt(new PacketOut(pPayload, bReliable));
  Buffer oCoded(ulPacket);
  pTrial->Serialise(oCoded);
  // The real packet gets its sequence number and flags later and may code to a slightly different
  // size, which the slack allows for.
  return pCompression->CompressBuffer(oCoded) && oCoded.GetContentSize() + CODING_SLACK <= UDPPacket::DATAGRAM_SIZE;
}

bool UDPQueuingDevice::NextToSend(RefPtr<Buffer>& pBuffer, SocketAddress& oAddress) {
  const DeviceData* pData = m_pSendTail->Peek();
  if (pData == nullptr) return false;
  // Buffer and address are copied out before Pop, as pData points into the queue.
  pBuffer = pData->pBuffer;
  oAddress = pData->oAddress;
  m_pSendTail->Pop();
  return true;
}

bool UDPQueuingDevice::Received(Buffer* pBuffer, const SocketAddress& oAddress, std::uint32_t ulError) {
  // Datagrams still at the head count with those ready at the receive end, so slow reading cannot
  // build up both.
  if (m_pReceiveHead->Size() + m_pReceiveEnd->Size() >= MAX_ITEMS) return false;
  m_pReceiveHead->Push(DeviceData{RefPtr<Buffer>(pBuffer), oAddress, ulError}, VirtualQueuingDevice::Now());
  return true;
}

bool UDPQueuingDevice::Backlog() const {
  // Asked from the middleware's threads (a link's quality) while the socket's thread moves the queue.
  Time tFront;
  if (!m_pSendEnd->SharedFrontTime(tFront)) return false;
  // The measure is how long the front datagram has waited, not how many there are.
  return VirtualQueuingDevice::Now() - tFront >= BACKLOG_AGE;
}
