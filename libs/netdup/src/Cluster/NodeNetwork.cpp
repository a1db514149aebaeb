/*
 * Owns the node's channels, keeps the address and ports other nodes reach it by, and counts its
 * traffic. Each channel gets a callback that writes its port into the shared reference. The
 * reference and the counters have separate locks, so counting does not hold up address lookups.
 */
#include "Cluster/NodeNetwork.h"

#include <unistd.h>

#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

NodeNetwork::~NodeNetwork() {
  // Channels hold a callback into SetPort, so they go while the reference and its mutex still
  // exist.
  for (auto& pChannel : m_apChannels) pChannel.reset();
}

bool NodeNetwork::Init(const char* szHostName) {
  char szHost[256] = {};
  if (szHostName == nullptr) {
    // The last byte stays zero, so even a truncated name is terminated.
    if (gethostname(szHost, sizeof szHost - 1) != 0) {
      Trace::GetInstance()->Output(TRACE_SOCKETS, "gethostname failed with error %d", errno);
      SystemError::SetLast(SYSTEMERROR_NET_WINSOCK_INIT, std::uint32_t(errno));
      return false;
    }
    szHostName = szHost;
  }
  std::lock_guard lock(m_mutexRef);
  return m_oRef.SetAddress(szHostName);
}

Channel* NodeNetwork::CreateChannel(std::uint16_t usNumber, MessageHandler* pHandler) {
  if (!SYSTEMCHECK(usNumber < NetworkRef::MAX_CHANNELS, "Channel number out of bound")) return nullptr;
  m_apChannels[usNumber] = std::make_unique<Channel>(
      usNumber, pHandler, [this](std::uint16_t usChannel, std::uint16_t usPort) { SetPort(usChannel, usPort); }, this);
  // The port reads 0 until the channel reports another.
  SetPort(usNumber, 0);
  return m_apChannels[usNumber].get();
}

void NodeNetwork::DeleteChannel(Channel* pChannel) {
  if (pChannel == nullptr) return;
  const std::uint16_t usNumber = pChannel->GetNumber();
  SetPort(usNumber, 0);
  // Moving it out empties the slot first, so GetChannel already returns null while the channel is
  // destroyed on return.
  std::unique_ptr<Channel> pGone = std::move(m_apChannels[usNumber]);
}

NetworkRef NodeNetwork::GetNetworkRef() const {
  std::lock_guard lock(m_mutexRef);
  return m_oRef;
}

void NodeNetwork::SetPort(std::uint16_t usNumber, std::uint16_t usPort) {
  std::lock_guard lock(m_mutexRef);
  m_oRef.SetPort(usNumber, usPort);
}

Channel* NodeNetwork::GetChannel(std::uint16_t usNumber) const {
  return usNumber < NetworkRef::MAX_CHANNELS ? m_apChannels[usNumber].get() : nullptr;
}

void NodeNetwork::CountSent(std::uint32_t ulBytes) {
  std::lock_guard lock(m_mutexCounters);
  m_oPacketsSent.Increment();
  m_oBytesSent.Add(ulBytes);
}

void NodeNetwork::CountReceived(std::uint32_t ulBytes) {
  std::lock_guard lock(m_mutexCounters);
  m_oPacketsReceived.Increment();
  m_oBytesReceived.Add(ulBytes);
}

std::uint32_t NodeNetwork::Read(Counter& oCounter) {
  std::lock_guard lock(m_mutexCounters);
  return oCounter.GetValue();
}
