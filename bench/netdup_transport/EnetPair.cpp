/*
 * Runs two ENet hosts in one process over loopback: the caller's thread drives the client, a
 * second thread the server. Stream sends one way and waits on the server's received count, while
 * PingPong waits for each echo before sending the next packet. The atomics carry the mode, the
 * stop request and the received count between the threads.
 */
#include <enet/enet.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Pair.h"

namespace {

// The second station services its host on a thread of its own, echoing on demand, as a game would.
class EnetPair : public StationPair {
 public:
  EnetPair() {
    enet_initialize();
    // Port 0 lets the system pick a free port; the host's address, read back below, holds the real
    // one.
    ENetAddress oServer{ENET_HOST_ANY, 0};
    enet_address_set_host(&oServer, "127.0.0.1");
    m_pServer = enet_host_create(&oServer, 4, 1, 0, 0);
    ENetAddress oBound = m_pServer->address;
    m_pClient = enet_host_create(nullptr, 1, 1, 0, 0);
    m_pPeer = enet_host_connect(m_pClient, &oBound, 1, 0);
    // Started before the wait below, because the handshake completes only while both hosts are
    // serviced.
    m_oServerThread = std::thread([this] { Serve(); });
    ENetEvent oEvent;
    while (enet_host_service(m_pClient, &oEvent, 1000) >= 0 && oEvent.type != ENET_EVENT_TYPE_CONNECT) {}
  }
  ~EnetPair() override {
    // The thread must have ended before the hosts are destroyed, since Serve uses the server host.
    m_bStop = true;
    m_oServerThread.join();
    enet_peer_disconnect_now(m_pPeer, 0);
    enet_host_destroy(m_pClient);
    enet_host_destroy(m_pServer);
    enet_deinitialize();
  }
  void Stream(std::size_t uiCount, std::size_t uiSize) override {
    m_bEcho = false;
    const std::vector<std::uint8_t> bytes(uiSize, 0x5A);
    // The count runs on across calls, so the target is relative: 500 received plus 100 to send
    // gives 600.
    const std::size_t uiTarget = m_uiReceived + uiCount;
    for (std::size_t ui = 0; ui < uiCount; ++ui) {
      enet_peer_send(m_pPeer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
      // Servicing after every 64th packet, at indices 63, 127 and so on, keeps traffic moving
      // while the queue fills.
      if (ui % 64 == 63) Service(0);
    }
    while (m_uiReceived < uiTarget) Service(1);
    m_bEcho = true;
  }
  void PingPong(std::size_t uiCount, std::size_t uiSize) override {
    const std::vector<std::uint8_t> bytes(uiSize, 0x5A);
    for (std::size_t ui = 0; ui < uiCount; ++ui) {
      enet_peer_send(m_pPeer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
      enet_host_flush(m_pClient);
      const std::size_t uiTarget = m_uiEchoes + 1;
      while (m_uiEchoes < uiTarget) Service(1);
    }
  }

 private:
  void Service(int iTimeout) {
    ENetEvent oEvent;
    while (enet_host_service(m_pClient, &oEvent, enet_uint32(iTimeout)) > 0) {
      if (oEvent.type == ENET_EVENT_TYPE_RECEIVE) {
        ++m_uiEchoes;
        enet_packet_destroy(oEvent.packet);
        return;
      }
      // After an event other than a receive, take what is pending without waiting again.
      iTimeout = 0;
    }
  }
  void Serve() {
    while (!m_bStop) {
      ENetEvent oEvent;
      if (enet_host_service(m_pServer, &oEvent, 1) <= 0 || oEvent.type != ENET_EVENT_TYPE_RECEIVE) continue;
      if (m_bEcho) {
        // Sending hands the packet to ENet, so only the other branch destroys it.
        enet_peer_send(oEvent.peer, 0, oEvent.packet);
        enet_host_flush(m_pServer);
      } else {
        enet_packet_destroy(oEvent.packet);
      }
      ++m_uiReceived;
    }
  }

  ENetHost* m_pServer;
  ENetHost* m_pClient;
  ENetPeer* m_pPeer;
  std::thread m_oServerThread;
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bEcho{true};
  std::atomic<std::size_t> m_uiReceived{0};
  std::size_t m_uiEchoes = 0;
};

}  // namespace

StationPair* MakeEnetPair() { return new EnetPair(); }
