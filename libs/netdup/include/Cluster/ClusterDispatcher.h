#pragma once
#include <atomic>
#include <chrono>
#include <deque>
#include <cstdint>
#include <map>
#include <mutex>

#include "Cluster/BarrierAlgo.h"
#include "Cluster/ClusterSetupAlgo.h"
#include "Cluster/FaultRecoveryAlgo.h"
#include "Cluster/IDGenerationAlgo.h"
#include "Cluster/TimeSyncAlgo.h"
#include "Network/Channel.h"

class Cluster;
class PeerNode;

// Channel 0's handler: hands every cluster message to the algorithm its key names, and passes the
// cluster's role changes on to every algorithm in key order.
class ClusterDispatcher : public MessageHandler {
 public:
  void Associate(Cluster* pCluster);
  void RegisterAlgorithm(std::uint32_t ulKey, DCAlgorithm* pAlgorithm);
  void UnregisterAlgorithm(std::uint32_t ulKey) { m_mapAlgorithms.erase(ulKey); }
  DCAlgorithm* GetAlgorithm(std::uint32_t ulKey) const;
  // The line of a message refused for its key: no algorithm, or one that takes no more messages.
  static void TraceInvalidKey(std::uint32_t ulKey);

  void HandleMessage(AssembledMessage& oMessage) override;
  // A peer that sent parts lying about their sizes is treated as unreachable.
  void OnMalformed(const SocketAddress& oSender) override;
  // Held messages whose sender became a peer are handled; those held too long are dropped.
  void OnIdle() override;
  // A message from a station that is no peer waits this long for it to become one, and so many wait at most.
  static constexpr int HOLD_MS = 2000;
  static constexpr std::size_t MAX_HELD = 256;
  void MessageDone() { --m_lNbInDispatch; }
  // No message is being handled, and every answer handed to a waiting thread was taken and released.
  bool ReadyToLeave() const { return m_lNbInDispatch == 0 && !m_bInHandler; }
  // The dispatch thread is in a round it began before the cluster started to leave (an algorithm's handler
  // may be running). A round begun after the leave handles nothing and does not count, however long it is
  // delayed: its owner may free the algorithms once the leave is seen to be ready and this is false.
  bool InHandler() const;

  void NotifyInitializedAsPrimary();
  void NotifyInitAsPrimaryFailed();
  void NotifyJoined();
  void NotifyPromotedToPrimary();
  void NotifyNewPrimary(PeerNode* pPeer);
  void ReleaseWaiters();

  ClusterSetupAlgo& GetSetup() { return m_oSetup; }
  IDGenerationAlgo& GetIDGeneration() { return m_oIDGeneration; }
  FaultRecoveryAlgo& GetFaultRecovery() { return m_oFaultRecovery; }
  BarrierAlgo& GetBarrier() { return m_oBarrier; }
  TimeSyncAlgo& GetTimeSync() { return m_oTimeSync; }

 private:
  struct Held {
    AssembledMessage oMessage;
    DCAlgorithm* pAlgorithm;
    std::chrono::steady_clock::time_point tHeld;
  };
  // An exception of the handler goes on to the caller, traced, once what the handler held is released.
  void Dispatch(DCAlgorithm* pAlgorithm, AssembledMessage& oMessage);
  // szKind: "NetDup" for a SystemError, "system" for any other exception.
  void AbandonDispatch(DCAlgorithm* pAlgorithm, const char* szKind);
  // The oldest held message goes.
  void DropHeld(const char* szWhy);
  void ReleaseHeld();
  // Tests the leave for the round the dispatch thread has marked itself in: true when it may handle.
  bool BeginHandling();
  // A message from a station that is no peer (whose connection address is no peer's), other than a join
  // request: middleware messages are taken only from the cluster's own nodes.
  bool FromStranger(const AssembledMessage& oMessage, std::uint32_t ulKey) const;

  Cluster* m_poCluster = nullptr;
  std::map<std::uint32_t, DCAlgorithm*> m_mapAlgorithms;  // filled before channel 0 exists, then read only
  ClusterSetupAlgo m_oSetup;
  IDGenerationAlgo m_oIDGeneration;
  FaultRecoveryAlgo m_oFaultRecovery;
  BarrierAlgo m_oBarrier;
  TimeSyncAlgo m_oTimeSync;
  std::atomic<std::int32_t> m_lNbInDispatch{0};
  std::atomic<bool> m_bInHandler{false};  // set before the leave is tested: the leave waits for it
  std::atomic<bool> m_bHandling{false};   // set when that test found no leave
  mutable std::mutex m_mutexHandling;     // orders the test of the leave with InHandler()
  std::deque<Held> m_dequeHeld;  // on the dispatch thread only, in arrival order
};
