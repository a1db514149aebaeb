/*
 * Finds sessions on the local network: it sends a probe from a temporary UDP socket to loopback
 * and by broadcast, then collects answers until the time is up and the network is quiet. Each
 * datagram is decoded with the compression and encryption in force and passed to TakeScanAnswer,
 * which filters it into a private list. RemoveLoopbackDuplicates then merges that list before it
 * is appended to the caller's. The caller's thread is blocked for the whole scan.
 */
#include "Session/LanScan.h"

#include <chrono>
#include <span>

#include "Network/Broadcast.h"
#include "Network/NetworkSubsystem.h"
#include "Network/PacketCompression.h"
#include "Network/PacketEncryption.h"
#include "Network/UDPPacket.h"
#include "Network/UDPSocket.h"
#include "Utility/Buffer.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"
#include "net/Host.h"
#include "net/Ipv4.h"
#include "net/Poll.h"
#include "net/Socket.h"

namespace {

// The least time spent listening. It is tested once per round, so a quiet scan can overshoot it by
// about one WAIT_MS.
constexpr int SCAN_MS = 500;
constexpr int WAIT_MS = 100;

// A probe as every transport packet leaves: serialised, then compressed, then encrypted.
bool EncodeProbe(Buffer& oOut) {
  PacketOut* pProbe = new PacketOut(PROBE);
  pProbe->Serialise(oOut);
  pProbe->Release();
  PacketCompression* pCompression = NetworkSubsystem::GetCompression();
  // A failed compression gives up the probe, and ScanLAN returns 0 before anything is sent.
  if (pCompression != nullptr && NetworkSubsystem::IsCompressionEnabled() && !pCompression->CompressBuffer(oOut))
    return false;
  PacketEncryption* pEncryption = NetworkSubsystem::GetEncryption();
  if (pEncryption != nullptr && NetworkSubsystem::IsEncryptionEnabled()) pEncryption->EncryptBuffer(oOut);
  return true;
}

}  // namespace

// Appends to vecFound and returns how many sessions this scan added. Zero can mean that nobody
// answered or that the scan could not run.
std::uint32_t ScanLAN(std::vector<NetworkSignature>& vecFound, bool bSameTitleOnly, std::uint16_t usPort) {
  Trace* pTrace = Trace::GetInstance();
  net::Socket oSocket = net::Socket::OpenUdp();
  pTrace->Output(TRACE_SOCKETS, "Scanning Interfaces . . .");
  // The receive loop below ends when a receive fails, so a blocking socket would hang there once
  // the queue was empty. Port 0 lets the system pick a free port, which keeps clear of a session
  // already using usPort on this machine.
  if (!oSocket.IsOpen() || !oSocket.SetNonBlocking() || !oSocket.SetBroadcast(true) ||
      !oSocket.Bind(net::Ipv4Endpoint{net::kAnyAddress, 0})) {
    SystemError::SetLast(SYSTEMERROR_NET_SOCKET_CREATION);
    SystemError::TraceLast(TRACE_SOCKETS);
    return 0;
  }
  Buffer oProbe(UDPPacket::DATAGRAM_SIZE);
  if (!EncodeProbe(oProbe)) return 0;
  // This machine's own sessions through loopback too: a host without a broadcast interface still finds them.
  const net::Ipv4Endpoint oLoopback{net::kLoopbackAddress, usPort};
  const bool bLoopback =
      oSocket.SendTo(oProbe.GetData(), oProbe.GetContentSize(), oLoopback).status == net::IoStatus::kDone;
  const int iError = Broadcast::Send(oSocket, oProbe.GetData(), oProbe.GetContentSize(), usPort);
  // One way out is enough: a failed broadcast ends the scan only when the loopback send failed as
  // well.
  if (iError != 0 && !bLoopback) {
    pTrace->Output(TRACE_SOCKETS, "Broadcast failed with error %x", unsigned(iError));
    SystemError::SetLast(SYSTEMERROR_NET_IO_ERROR);
    return 0;
  }
  std::vector<NetworkSignature> vecAnswers;
  const auto tStart = std::chrono::steady_clock::now();
  for (;;) {
    net::PollItem oItem{oSocket.Handle(), true};
    const bool bReadable = net::Poll(std::span(&oItem, 1), WAIT_MS) == net::PollStatus::kReady;
    // Every datagram waiting is taken; a receive that fails (an earlier probe refused) just ends the round.
    bool bGot = false;
    while (bReadable) {
      Buffer oDatagram(UDPPacket::DATAGRAM_SIZE);
      // Opens the whole buffer for the receive; the real length replaces this below.
      oDatagram.SetContentSize(UDPPacket::DATAGRAM_SIZE);
      net::Ipv4Endpoint oFrom;
      const net::IoResult r = oSocket.ReceiveDatagram(oDatagram.GetData(), UDPPacket::DATAGRAM_SIZE, &oFrom);
      if (r.status != net::IoStatus::kDone) break;
      bGot = true;
      // A count above the buffer's size cannot be a whole datagram, so it is dropped, but the
      // round still counts as busy.
      if (r.count > UDPPacket::DATAGRAM_SIZE) continue;
      oDatagram.SetContentSize(std::uint32_t(r.count));
      pTrace->Output(TRACE_SOCKETS, "Got something of %u bytes", unsigned(r.count));
      PacketIn* pPacket = new PacketIn();
      PacketEncryption* pEncryption = NetworkSubsystem::IsEncryptionEnabled() ? NetworkSubsystem::GetEncryption() : nullptr;
      PacketCompression* pCompression = NetworkSubsystem::IsCompressionEnabled() ? NetworkSubsystem::GetCompression() : nullptr;
      if (UDPSocket::Decode(oDatagram, *pPacket, pEncryption, pCompression) &&
          pPacket->GetType() == PROBE && pPacket->GetPayload() != nullptr)
        TakeScanAnswer(*pPacket->GetPayload(), oFrom.address, oFrom.port, bSameTitleOnly, vecAnswers);
      pPacket->Release();
    }
    // A datagram that was dropped or could not be decoded also sets bGot, so the scan goes on past
    // SCAN_MS until one round brings nothing.
    if (!bGot && std::chrono::steady_clock::now() - tStart > std::chrono::milliseconds(SCAN_MS)) break;
  }
  std::vector<net::Interface> vecInterfaces;
  net::ListInterfaces(&vecInterfaces);  // when it fails, answers of this machine stay where they came from
  std::vector<std::uint32_t> vecOwnAddresses;
  for (const net::Interface& o : vecInterfaces) vecOwnAddresses.push_back(o.address);
  // Runs on this scan's answers alone, so entries the caller already had in vecFound are not
  // touched.
  RemoveLoopbackDuplicates(vecAnswers, vecOwnAddresses, Broadcast::LocalAddress(vecInterfaces));
  pTrace->Output(TRACE_SOCKETS, "Closing broadcast socket");
  vecFound.insert(vecFound.end(), vecAnswers.begin(), vecAnswers.end());
  return std::uint32_t(vecAnswers.size());
}
