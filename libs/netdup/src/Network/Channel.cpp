/*
 * Carries messages between a handler and the UDP transport, cutting them into parts on the way out
 * and joining the parts on the way in. Received parts go through ReceivePart into an assembler,
 * and finished messages wait in a queue until the channel's own thread passes them to the handler.
 * Each ChannelConnection wraps one transport connection and hears of its faults through the
 * endpoint's callback. The channel owns both halves of a connection and deletes the wrapper first.
 * Assembly, queue and connection set have a mutex each, and no two of these are held together.
 */
#include "Network/Channel.h"

#include <chrono>

#include "Network/EndPoint.h"
#include "Network/NetworkSubsystem.h"
#include "Network/TransportCounters.h"
#include "Network/UDPTransport.h"
#include "Utility/ObjectThreadRoot.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"


Channel::Channel(std::uint16_t usNumber, MessageHandler* pHandler, PortRecorder fRecordPort, TrafficCounter* pTraffic)
    : m_usNumber(usNumber), m_pHandler(pHandler), m_fRecordPort(std::move(fRecordPort)),
      m_pTransport(std::make_unique<UDPTransport>(this)) {
  m_pTransport->SetTrafficCounter(pTraffic);
  // Started last, because DispatchManager uses the queue, its mutex and the handler at once.
  m_thread = std::thread([this] { DispatchManager(); });
}

Channel::~Channel() {
  Trace::GetInstance()->Output(TRACE_DELETION, "Deleting Channel %p, Id %d", static_cast<void*>(this), m_usNumber);
  {
    // Setting the flag under the queue's mutex keeps the thread from missing the wake-up between
    // its test and its sleep. Messages still queued are dropped.
    std::lock_guard lock(m_mutexQueue);
    m_bStop = true;
  }
  m_cvQueue.notify_all();
  m_thread.join();
  std::set<ChannelConnection*> setLeft;
  {
    std::lock_guard lock(m_mutexConnections);
    setLeft.swap(m_setConnections);
  }
  // The endpoint's callback goes with the channel's connection, before the transport's connection goes.
  for (ChannelConnection* pConnection : setLeft) {
    Connection* pTransportConnection = pConnection->GetTransportConnection();
    delete pConnection;
    m_pTransport->DeleteConnection(pTransportConnection);
  }
  m_pTransport.reset();
  Trace::GetInstance()->Output(TRACE_DELETION, "Channel should be deleted now !");
}

bool Channel::Listen(std::uint16_t usPort) {
  Trace::GetInstance()->Output(TRACE_CHANNELS, "Channel %d Trying to listen on port %d", m_usNumber, usPort);
  std::uint16_t usOpened = 0;
  if (!m_pTransport->Listen(usPort, usOpened)) return false;
  // Only the first port opened becomes the channel's port and is reported to the recorder; later
  // calls open further ports without changing it.
  if (m_usPort == 0) {
    m_usPort = usOpened;
    if (m_fRecordPort) m_fRecordPort(m_usNumber, m_usPort);
  }
  Trace::GetInstance()->Output(TRACE_CHANNELS, "Channel %d Listening on port %d,%d", m_usNumber, m_usPort, usPort);
  return true;
}

// Returns null if the transport makes no connection. The result belongs to the channel: give it
// back through CloseConnection, or the destructor deletes it.
ChannelConnection* Channel::CreateConnection(const NetworkRef& oRef) {
  Connection* pConnection = m_pTransport->CreateConnection(oRef.GetSocketAddress(m_usNumber));
  if (pConnection == nullptr) return nullptr;
  auto* pChannelConnection = new ChannelConnection(pConnection, this);
  std::lock_guard lock(m_mutexConnections);
  m_setConnections.insert(pChannelConnection);
  return pChannelConnection;
}

void Channel::CloseConnection(ChannelConnection* pConnection, bool bWaitForAcks) {
  if (pConnection == nullptr) return;
  {
    std::lock_guard lock(m_mutexConnections);
    // Erasing decides who deletes: of two calls with the same pointer, the second finds nothing
    // and returns before touching the object.
    if (m_setConnections.erase(pConnection) == 0) return;
  }
  // Read before the delete, since the pointer is kept in the wrapper.
  Connection* pTransportConnection = pConnection->GetTransportConnection();
  delete pConnection;
  m_pTransport->DeleteConnection(pTransportConnection, bWaitForAcks);
}

void Channel::ReceiveLocal(const Message& oMessage) {
  if (oMessage.GetBuffer() != nullptr) ReceivePart(*oMessage.GetBuffer(), nullptr, Time(0));
}

void Channel::Receive(Buffer* pPayload, const SocketAddress& oSender, Time tReceived) {
  if (pPayload != nullptr) ReceivePart(*pPayload, &oSender, tReceived);
}

void Channel::ReceiveFlagged(Buffer* pPayload, const SocketAddress& oSender, Time tReceived, bool bReliable) {
  if (pPayload != nullptr) ReceivePart(*pPayload, &oSender, tReceived, bReliable);
}

// Feeds one part to the assembler for its kind of delivery. A queued entry with a message goes to
// HandleMessage, one with just a sender to OnMalformed, and a part that finishes nothing queues
// nothing.
void Channel::ReceivePart(const Buffer& oPart, const SocketAddress* pSender, Time tReceived, bool bReliable) {
  AssembledMessage oDone;
  {
    std::lock_guard lock(m_mutexAssembly);
    MessageAssembler& oAssembler = bReliable ? m_oAssembler : m_oUnreliable;
    // The count is compared under the same lock, so a rise can only come from this part.
    const std::uint32_t ulDropped = oAssembler.GetNbDropped();
    oDone = oAssembler.Add(oPart, pSender, tReceived);
    // The handler hears of the liar on the dispatch thread, where it may look its peers up.
    if (oAssembler.GetNbDropped() != ulDropped && pSender != nullptr) {
      oDone.oSender = *pSender;
      oDone.bHasSender = true;
    }
    // What an unreliable payload does not finish is no message.
    if (!bReliable && pSender != nullptr) m_oUnreliable.Forget(*pSender);
  }
  if (!oDone.pMessage && !oDone.bHasSender) return;
  {
    std::lock_guard lock(m_mutexQueue);
    m_queue.push_back(std::move(oDone));
  }
  m_cvQueue.notify_one();
}

std::uint32_t Channel::GetNbDroppedMessages() const {
  std::lock_guard lock(m_mutexAssembly);
  return m_oAssembler.GetNbDropped() + m_oUnreliable.GetNbDropped();
}

void Channel::DispatchManager() {
  NameCurrentThread("DispatchManager");
  std::unique_lock lock(m_mutexQueue);
  for (;;) {
    // Returns on a message, on stop or after IDLE_PERIOD_MS, so OnIdle also runs when no traffic
    // arrives. The predicate covers spurious wake-ups.
    m_cvQueue.wait_for(lock, std::chrono::milliseconds(IDLE_PERIOD_MS), [this] { return m_bStop || !m_queue.empty(); });
    if (m_bStop) return;
    // Messages queued while one is handled are handled in the same round, in order.
    while (!m_queue.empty() && !m_bStop) {
      AssembledMessage oMessage = std::move(m_queue.front());
      m_queue.pop_front();
      // The handler runs unlocked, so receiving threads can go on queueing and the handler itself
      // may call ReceiveLocal. It must not destroy the channel, whose destructor joins this
      // thread.
      lock.unlock();
      if (m_pHandler != nullptr && oMessage.pMessage)
        m_pHandler->HandleMessage(oMessage);
      else if (m_pHandler != nullptr)
        m_pHandler->OnMalformed(oMessage.oSender);
      lock.lock();
    }
    if (m_pHandler != nullptr) {
      lock.unlock();
      m_pHandler->OnIdle();
      lock.lock();
    }
  }
}

ChannelConnection::ChannelConnection(Connection* pConnection, Channel* pChannel)
    : m_pConnection(pConnection), m_pChannel(pChannel) {
  Trace::GetInstance()->Output(TRACE_CHANNELS, "Creating connection");
  // The endpoint keeps a raw pointer to this object, so the destructor has to unregister it.
  m_pConnection->GetEndPoint()->RegisterFaultCallback(&ChannelConnection::DispatchFault, CallbackValue(this));
}

ChannelConnection::~ChannelConnection() {
  if (SYSTEMCHECK(m_pConnection->GetEndPoint() != nullptr, "Deleting NULL endpoint"))
    m_pConnection->GetEndPoint()->UnregisterFaultCallback();
}

// Fails with the last error set when the message carries an error or the connection is closed or
// faulted. The lock spans the state test and the sending of all parts, so the parts of two
// messages sent at once do not mix.
bool ChannelConnection::Send(const Message& oMessage, bool bReliable) {
  if (oMessage.GetError() != 0) {
    SystemError::SetLast(oMessage.GetError());
    return false;
  }
  ScopedCS lock(m_csSend);
  if (m_ulState != CONNECTED) {
    SystemError::SetLast(SYSTEMERROR_NET_NOT_CONNECTED);
    return false;
  }
  const std::vector<RefPtr<Buffer>> vecParts = CutIntoParts(oMessage, bReliable);
  // These are bare pointers; vecParts holds the references and must live until SendParts returns.
  std::vector<Buffer*> vecPayloads;
  vecPayloads.reserve(vecParts.size());
  for (const RefPtr<Buffer>& pPart : vecParts) vecPayloads.push_back(pPart.Get());
  // All parts or none: a peer that missed one part would take the next message's for it.
  return m_pConnection->SendParts(vecPayloads.data(), vecPayloads.size(), bReliable);
}

void ChannelConnection::RegisterFaultCallback(CallbackFunction pfFunction, CallbackValue context) {
  // Function and context change together, so DispatchFault cannot pair a new function with an old
  // context.
  std::lock_guard lock(m_mutexFault);
  m_pfFault = pfFunction;
  m_faultContext = context;
}

void ChannelConnection::UnregisterFaultCallback() { RegisterFaultCallback(nullptr, 0); }

// Just makes later sends fail; the transport connection lives on until Channel::CloseConnection.
void ChannelConnection::Close() { m_ulState = CLOSED; }

std::size_t ChannelConnection::GetQueueSize() const {
  return SYSTEMCHECK(m_pConnection->GetEndPoint() != nullptr, "m_pConnection->GetEndPoint()!=NULL")
             ? m_pConnection->GetEndPoint()->GetOutputBacklog()
             : 0;
}

bool ChannelConnection::IsDelayed() const {
  return SYSTEMCHECK(m_pConnection->GetEndPoint() != nullptr, "m_pConnection->GetEndPoint()!=NULL") &&
         m_pConnection->GetEndPoint()->IsCongested();
}

bool ChannelConnection::LossRatioDropped(double dThreshold) {
  TransportCounters* pCounters = NetworkSubsystem::GetCounters();
  const double dLost = pCounters != nullptr ? pCounters->GetValue(TransportCounters::PACKET_LOST, RateCounter::CURRENT) : 0;
  const double dReceived = pCounters != nullptr ? pCounters->GetValue(TransportCounters::PACKET_RECV, RateCounter::CURRENT) : 0;
  ScopedCS lock(m_csSend);
  m_dPreviousLossRatio = m_dLossRatio;
  // Avoids dividing by zero; the last ratio stays for the next call to compare with.
  if (dReceived == 0) return false;
  m_dLossRatio = dLost / dReceived;
  return m_dLossRatio < m_dPreviousLossRatio - dThreshold;
}

const SocketAddress& ChannelConnection::GetAddress() const { return m_pConnection->GetEndPoint()->GetAddress(); }

CallbackValue ChannelConnection::DispatchFault(CallbackValue reason, CallbackValue context) {
  auto* pThis = reinterpret_cast<ChannelConnection*>(context);
  // Set before the callback, so that a send from then on is refused.
  pThis->m_ulState = FAULTED;
  Trace::GetInstance()->Output(TRACE_CHANNELS, "DispatchFault: Error %u occured on connection %p", unsigned(reason),
                               static_cast<void*>(pThis));
  std::lock_guard lock(pThis->m_mutexFault);
  // The callback gets the connection, not the reason, which goes to the trace alone. It runs under
  // the mutex, so another thread's UnregisterFaultCallback waits until it has returned.
  if (pThis->m_pfFault != nullptr) pThis->m_pfFault(CallbackValue(pThis), pThis->m_faultContext);
  return 0;
}
