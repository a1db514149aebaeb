#pragma once
#include <cstdint>

#include "Network/SocketAddress.h"
#include "Utility/Callback.h"
#include "Utility/CriticalSection.h"

class RTTEstimate;

// One side of a conversation with a remote address, as the connection above it sees it: the fault
// callback through which it learns that the peer is gone, and the quality queries.
class EndPoint {
 public:
  // Why an endpoint faulted; any other value is the socket error that came with a datagram.
  enum FaultReason : std::uint32_t { PORT_UNREACHABLE = 0, PEER_DISCONNECTED = 1, PEER_SILENT = 2 };

  explicit EndPoint(const SocketAddress& oAddress) : m_oAddress(oAddress) {}
  virtual ~EndPoint();
  EndPoint(const EndPoint&) = delete;
  EndPoint& operator=(const EndPoint&) = delete;

  // The function receives the reason as its argument and the user value as its context.
  void RegisterFaultCallback(CallbackFunction pfFunction, CallbackValue userValue);
  void UnregisterFaultCallback();
  void SignalFault(std::uint32_t ulReason);
  const SocketAddress& GetAddress() const { return m_oAddress; }

  virtual std::size_t GetOutputBacklog() const = 0;
  virtual bool AllAcknowledged() = 0;
  virtual const RTTEstimate& GetRTTEstimate() const = 0;
  virtual bool IsCongested() const = 0;

 private:
  SocketAddress m_oAddress;
  Callback* m_pFaultCallback = nullptr;
  CriticalSection m_csFault;  // the connection's thread registers while the transport's may signal
};
