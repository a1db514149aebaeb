#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "Network/MessageParts.h"
#include "Network/NetworkRef.h"
#include "Network/Transport.h"
#include "Utility/Callback.h"
#include "Utility/CriticalSection.h"

class ChannelConnection;
class UDPTransport;

// What a channel hands its whole messages to, on the channel's "DispatchManager" thread, in arrival order.
class MessageHandler {
 public:
  virtual ~MessageHandler() = default;
  // The handler keeps the message by moving it out of oMessage.pMessage; otherwise the channel deletes it.
  virtual void HandleMessage(AssembledMessage& oMessage) = 0;
  // A sender whose parts lied about their sizes (its message was dropped): not to be trusted further.
  virtual void OnMalformed(const SocketAddress&) {}
  // On the dispatch thread after each round of messages, and every IDLE_PERIOD_MS while none comes.
  virtual void OnIdle() {}
};

// One numbered channel of a node: a UDP transport with its listening ports, the reassembly of the parts it
// receives, and the thread that hands whole messages to the channel's handler one at a time.
class Channel : public TransportReceiver {
 public:
  static constexpr int IDLE_PERIOD_MS = 250;
  // Told (channel number, port) when the channel's port becomes known, for the node's network reference.
  typedef std::function<void(std::uint16_t, std::uint16_t)> PortRecorder;

  // pTraffic: where the channel's transport counts its packets (none when null).
  Channel(std::uint16_t usNumber, MessageHandler* pHandler, PortRecorder fRecordPort, TrafficCounter* pTraffic = nullptr);
  ~Channel() override;

  // Port 0: one the system chooses. A second Listen opens the transport's second socket (the primary
  // port); the recorded port stays the first.
  bool Listen(std::uint16_t usPort);
  // Null when the node at that reference does not answer (the transport's error).
  ChannelConnection* CreateConnection(const NetworkRef& oRef);
  // Without bWaitForAcks, for a peer known to be gone, nothing it has not acknowledged is waited for.
  void CloseConnection(ChannelConnection* pConnection, bool bWaitForAcks = true);
  // A message made on this node, handled as if received (no sender).
  void ReceiveLocal(const Message& oMessage);

  std::uint16_t GetNumber() const { return m_usNumber; }
  std::uint16_t GetPort() const { return m_usPort; }
  UDPTransport& GetTransport() { return *m_pTransport; }
  std::uint32_t GetNbDroppedMessages() const;

  // From the transport's thread.
  void Receive(Buffer* pPayload, const SocketAddress& oSender, Time tReceived) override;
  void ReceiveFlagged(Buffer* pPayload, const SocketAddress& oSender, Time tReceived, bool bReliable) override;

 private:
  void ReceivePart(const Buffer& oPart, const SocketAddress* pSender, Time tReceived, bool bReliable = true);
  void DispatchManager();

  std::uint16_t m_usNumber;
  MessageHandler* m_pHandler;
  PortRecorder m_fRecordPort;
  std::uint16_t m_usPort = 0;
  std::unique_ptr<UDPTransport> m_pTransport;
  mutable std::mutex m_mutexAssembly;  // the transport's thread and local hand-overs
  MessageAssembler m_oAssembler;
  // Unreliable messages are never cut; kept apart so that one overtaking a reliable message's parts
  // cannot land inside it.
  MessageAssembler m_oUnreliable;
  std::mutex m_mutexQueue;
  std::condition_variable m_cvQueue;
  std::deque<AssembledMessage> m_queue;
  bool m_bStop = false;
  std::mutex m_mutexConnections;
  std::set<ChannelConnection*> m_setConnections;
  std::thread m_thread;
};

// A channel's reliable link to one remote node: whole messages out, cut into parts when large, and the
// endpoint's faults passed on to whoever registered for them.
class ChannelConnection {
 public:
  enum State : std::uint32_t { CONNECTED = 0, CLOSED = 1, FAULTED = 2 };

  ChannelConnection(Connection* pConnection, Channel* pChannel);
  ~ChannelConnection();
  ChannelConnection(const ChannelConnection&) = delete;
  ChannelConnection& operator=(const ChannelConnection&) = delete;

  // False with SYSTEMERROR_NET_NOT_CONNECTED once closed or faulted, with the message's own error for a
  // message that failed to build, or with the transport's error (an unreliable message above one packet:
  // SYSTEMERROR_NET_BUFFER_TOO_LARGE). The parts of one message leave back to back.
  bool Send(const Message& oMessage, bool bReliable);
  bool IsConnected() const { return m_ulState == CONNECTED; }
  std::uint32_t GetState() const { return m_ulState; }
  // One callback per connection; it receives this connection and must not block.
  void RegisterFaultCallback(CallbackFunction pfFunction, CallbackValue context);
  void UnregisterFaultCallback();
  void Close();
  const SocketAddress& GetAddress() const;
  // Packets waiting to leave, and whether the link is holding its traffic back.
  std::size_t GetQueueSize() const;
  bool IsDelayed() const;
  // Whether the network's loss ratio (lost / received packets of the last second) fell by more than the
  // threshold since the previous call; false while nothing is received.
  bool LossRatioDropped(double dThreshold);
  Connection* GetTransportConnection() const { return m_pConnection; }

 private:
  static CallbackValue DispatchFault(CallbackValue reason, CallbackValue context);

  Connection* m_pConnection;
  Channel* m_pChannel;
  std::atomic<std::uint32_t> m_ulState{CONNECTED};
  CriticalSection m_csSend;
  std::mutex m_mutexFault;
  CallbackFunction m_pfFault = nullptr;
  CallbackValue m_faultContext = 0;
  double m_dPreviousLossRatio = 0;
  double m_dLossRatio = 0;
};
