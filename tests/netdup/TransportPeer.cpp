// The other station of the two-process transport test: listens on a port the system chooses, prints it,
// echoes every message it receives back over its own connection to the sender, and exits 0 when the
// sender disconnects (1 on any other fault, 2 when nothing happens for 20 s).
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

#include "Network/EndPoint.h"
#include "Network/NetworkSubsystem.h"
#include "Network/Transport.h"
#include "Network/UDPTransport.h"
#include "Utility/CounterManager.h"
#include "Utility/TaskScheduler.h"

namespace {

struct Echo : TransportReceiver {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<RefPtr<Buffer>> queue;
  SocketAddress oSender;
  int iFault = -1;
  void Receive(Buffer* pPayload, const SocketAddress& oFrom, Time) override {
    std::lock_guard lock(mutex);
    queue.push_back(RefPtr<Buffer>(pPayload));
    oSender = oFrom;
    cv.notify_all();
  }
  static CallbackValue OnFault(CallbackValue reason, CallbackValue context) {
    Echo* p = reinterpret_cast<Echo*>(context);
    std::lock_guard lock(p->mutex);
    p->iFault = int(reason);
    p->cv.notify_all();
    return 0;
  }
};

}  // namespace

int main() {
  TaskScheduler oScheduler;
  CounterManager oManager(&oScheduler);
  NetworkSubsystem oSubsystem;
  Echo oEcho;
  UDPTransport oTransport(&oEcho);
  std::uint16_t usPort = 0;
  if (!oTransport.Listen(0, usPort)) return 3;
  std::printf("%u\n", unsigned(usPort));
  std::fflush(stdout);
  Connection* pBack = nullptr;
  for (;;) {
    RefPtr<Buffer> pPayload;
    SocketAddress oSender;
    {
      std::unique_lock lock(oEcho.mutex);
      if (!oEcho.cv.wait_for(lock, std::chrono::seconds(20), [&] { return !oEcho.queue.empty() || oEcho.iFault >= 0; }))
        return 2;
      if (oEcho.iFault >= 0 && oEcho.queue.empty()) break;
      pPayload = oEcho.queue.front();
      oEcho.queue.pop_front();
      oSender = oEcho.oSender;
    }
    if (pBack == nullptr) {
      pBack = oTransport.CreateConnection(oSender);
      if (pBack == nullptr) return 4;
      pBack->GetEndPoint()->RegisterFaultCallback(&Echo::OnFault, CallbackValue(&oEcho));
    }
    if (!pBack->Send(pPayload.Get(), true)) return 5;
  }
  const int iFault = oEcho.iFault;
  oTransport.DeleteConnection(pBack);
  return iFault == EndPoint::PEER_DISCONNECTED ? 0 : 1;
}
