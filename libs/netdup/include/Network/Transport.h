#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Network/SocketAddress.h"
#include "Utility/Buffer.h"
#include "Utility/Time.h"

class Connection;
class EndPoint;

// What a transport hands every delivered payload to: the channel above it.
class TransportReceiver {
 public:
  virtual ~TransportReceiver() = default;
  // On the transport's thread; the payload is the receiver's to keep (AddRef) or leave.
  virtual void Receive(Buffer* pPayload, const SocketAddress& oSender, Time tReceived) = 0;
  // The same with whether the payload came reliably: an unreliable one may overtake reliable ones still
  // held for ordering. Receivers that do not care keep the default.
  virtual void ReceiveFlagged(Buffer* pPayload, const SocketAddress& oSender, Time tReceived, bool) {
    Receive(pPayload, oSender, tReceived);
  }
};

// Where a transport counts the packets it sends and receives, with their lengths (header and payload):
// the node's network object. Called from the transports' threads.
class TrafficCounter {
 public:
  virtual ~TrafficCounter() = default;
  virtual void CountSent(std::uint32_t ulBytes) = 0;
  virtual void CountReceived(std::uint32_t ulBytes) = 0;
};

// The abstract transport of a channel: a count of endpoints that reached CONNECTED beside the operations.
class Transport {
 public:
  explicit Transport(TransportReceiver* pChannel) : m_pChannel(pChannel) {}
  virtual ~Transport() = default;
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  virtual bool Send(EndPoint* pEndPoint, Buffer* pPayload, bool bReliable) = 0;
  // The payloads in order, all taken or none: the parts of one message never go without the others.
  virtual bool SendParts(EndPoint* pEndPoint, Buffer* const* apPayloads, std::size_t uiCount, bool bReliable) = 0;
  virtual bool Listen(std::uint16_t usRequestedPort, std::uint16_t& usPort) = 0;
  virtual Connection* CreateConnection(const SocketAddress& oAddress) = 0;
  virtual void DeleteConnection(Connection* pConnection) = 0;

  void IncrementNbConnected() { ++m_ulNbConnected; }
  std::uint32_t GetNbConnected() const { return m_ulNbConnected; }
  // Set before the transport listens; null counts nothing.
  void SetTrafficCounter(TrafficCounter* pTraffic) { m_pTraffic = pTraffic; }

 protected:
  TransportReceiver* m_pChannel;
  TrafficCounter* m_pTraffic = nullptr;

 private:
  std::atomic<std::uint32_t> m_ulNbConnected{0};
};

// A connection of a transport to one peer, over its endpoint.
class Connection {
 public:
  Connection(Transport* pTransport, EndPoint* pEndPoint) : m_pTransport(pTransport), m_pEndPoint(pEndPoint) {}
  Transport* GetTransport() const { return m_pTransport; }
  EndPoint* GetEndPoint() const { return m_pEndPoint; }
  bool Send(Buffer* pPayload, bool bReliable) { return m_pTransport->Send(m_pEndPoint, pPayload, bReliable); }
  bool SendParts(Buffer* const* apPayloads, std::size_t uiCount, bool bReliable) {
    return m_pTransport->SendParts(m_pEndPoint, apPayloads, uiCount, bReliable);
  }

 private:
  Transport* m_pTransport;
  EndPoint* m_pEndPoint;
};
