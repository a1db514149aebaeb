/*
 * Builds the station pair on two UDPTransport objects over loopback: A sends through m_pAtoB, and
 * B counts what comes in and, while its echo connection is set, sends it back. The caller's thread
 * only starts the traffic and then blocks in WaitFor; the receiving threads do the counting and
 * keep a ping chain going. Counts run on for the life of the pair, so each run waits for its
 * starting count plus its own messages. One payload buffer serves every run and is refilled to the
 * wanted size first.
 */
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "Network/NetworkSubsystem.h"
#include "Network/Transport.h"
#include "Network/UDPTransport.h"
#include "Pair.h"
#include "Utility/CounterManager.h"
#include "Utility/TaskScheduler.h"

namespace {

// Counts what arrives; the echoing side sends each message back from the transport's own thread.
class Station : public TransportReceiver {
 public:
  // With m_uiPingsLeft at 3, echoes one and two lower it to 2 and 1 and each send again, and the
  // third lowers it to 0 and sends nothing: three sends with the one from PingPong. Counting comes
  // last, so the chain is already finished when the waiter wakes.
  void Receive(Buffer* pPayload, const SocketAddress&, Time) override {
    if (Connection* pEcho = m_pEcho) pEcho->Send(pPayload, true);
    // The pinging side sends its next message from the transport's thread, as soon as the echo is in.
    if (m_uiPingsLeft > 0 && --m_uiPingsLeft > 0) m_pPing->Send(pPayload, true);
    std::lock_guard lock(m_mutex);
    // The waiting thread is woken once, at its count, not for every message.
    if (++m_uiReceived == m_uiTarget) m_cv.notify_all();
  }
  // uiCount is a running total, not a number of new messages. If it was reached before the call,
  // the predicate holds at once and no wake-up is needed.
  void WaitFor(std::size_t uiCount) {
    std::unique_lock lock(m_mutex);
    m_uiTarget = uiCount;
    m_cv.wait(lock, [&] { return m_uiReceived >= uiCount; });
  }
  std::size_t Received() {
    std::lock_guard lock(m_mutex);
    return m_uiReceived;
  }
  // Switched by the caller's thread while the transport's thread reads it; Receive loads it once,
  // so its test and its Send see the same pointer.
  std::atomic<Connection*> m_pEcho{nullptr};
  // Not atomic: it is set before m_uiPingsLeft, and Receive reads it only after seeing a count
  // above zero.
  Connection* m_pPing = nullptr;
  std::atomic<std::size_t> m_uiPingsLeft{0};

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::size_t m_uiReceived = 0;
  std::size_t m_uiTarget = 0;
};

class NetDupPair : public StationPair {
 public:
  NetDupPair() {
    // Plain packets, as ENet sends them; a window as wide as ENet's default.
    NetworkSubsystem::DisableEncryption();
    NetworkSubsystem::DisableCompression();
    NetworkSubsystem::SetWindowSize(128);
    m_pManager = std::make_unique<CounterManager>(&m_oScheduler);
    m_pSubsystem = std::make_unique<NetworkSubsystem>();
    m_pA = std::make_unique<UDPTransport>(&m_oA);
    m_pB = std::make_unique<UDPTransport>(&m_oB);
    std::uint16_t usA = 0, usB = 0;
    m_pA->Listen(0, usA);
    m_pB->Listen(0, usB);
    // Both sides must listen first, since each connection is made to the port the other side got.
    m_pAtoB = m_pA->CreateConnection(SocketAddress(0x7F000001, usB));
    m_oB.m_pEcho = m_pB->CreateConnection(SocketAddress(0x7F000001, usA));
    m_pPayload = new Buffer(4096);
  }
  // Connections go before their transports, and the transports before the subsystem and the
  // manager, the reverse of their creation. The settings are static, so they are reset for
  // whatever runs next.
  ~NetDupPair() override {
    m_pPayload->Release();
    m_pA->DeleteConnection(m_pAtoB);
    m_pB->DeleteConnection(m_oB.m_pEcho);
    m_pA.reset();
    m_pB.reset();
    m_pSubsystem.reset();
    m_pManager.reset();
    NetworkSubsystem::ResetSettings();
  }
  void Stream(std::size_t uiCount, std::size_t uiSize) override {
    Connection* pEcho = m_oB.m_pEcho;
    m_oB.m_pEcho = nullptr;  // one way only
    Resize(uiSize);
    // Read before the first send, so messages that arrive before WaitFor is reached still count.
    const std::size_t uiStart = m_oB.Received();
    for (std::size_t ui = 0; ui < uiCount; ++ui) m_pAtoB->Send(m_pPayload, true);
    m_oB.WaitFor(uiStart + uiCount);
    // Put back for the next PingPong, and for the destructor, which deletes the connection through
    // this pointer.
    m_oB.m_pEcho = pEcho;
  }
  void PingPong(std::size_t uiCount, std::size_t uiSize) override {
    Resize(uiSize);
    const std::size_t uiStart = m_oA.Received();
    m_oA.m_pPing = m_pAtoB;
    m_oA.m_uiPingsLeft = uiCount;
    m_pAtoB->Send(m_pPayload, true);
    m_oA.WaitFor(uiStart + uiCount);
  }

 private:
  void Resize(std::size_t uiSize) {
    const std::vector<std::uint8_t> bytes(uiSize, 0x5A);
    m_pPayload->Clear();
    m_pPayload->Write(bytes.data(), std::uint32_t(bytes.size()));
  }

  TaskScheduler m_oScheduler;
  std::unique_ptr<CounterManager> m_pManager;
  std::unique_ptr<NetworkSubsystem> m_pSubsystem;
  Station m_oA, m_oB;
  std::unique_ptr<UDPTransport> m_pA, m_pB;
  Connection* m_pAtoB = nullptr;
  Buffer* m_pPayload = nullptr;
};

}  // namespace

// The caller owns the pair.
StationPair* MakeNetDupPair() { return new NetDupPair(); }
