#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "Cluster/DCAlgorithm.h"
#include "Utility/Barrier.h"

// Cluster-wide barriers: each node's arrival goes to the primary, which counts the participants and
// releases them all when the last expected one arrives. Failed and leaving nodes stop being expected; a
// new primary hears the waiting nodes' arrivals again.
class BarrierAlgo : public DCAlgorithm {
 public:
  enum Kind : std::uint32_t { ARRIVAL = 1, RELEASE = 2, ERROR = 3 };

  // False with SYSTEMERROR_DC_MISMATCHED_BARRIER_ID when another barrier is in progress, with
  // SYSTEMERROR_DC_BARRIER_TIMEOUT after the time-out (a later call with the same ID goes on waiting), or
  // with the error the primary sent.
  bool WaitForBarrier(std::int32_t lBarrierID, std::uint32_t ulTimeout);
  // On the primary: the barrier whose arrivals it counts, Barrier::NO_BARRIER when none.
  std::int32_t GetBarrierInProgress() { return m_oBarrier.GetCurrentBarrier(); }

  void Initialize() override;
  bool HandleMessage(AssembledMessage& oMessage) override;
  void OnNodeAdded(std::uint32_t ulID) override;
  void OnNodeFailed(std::uint32_t ulID) override;
  void OnNodeLeaving(std::uint32_t ulID) override;
  void OnPromotedToPrimary() override { Resignal(); }
  void OnNewPrimary(PeerNode*) override { Resignal(); }

 private:
  static CallbackValue OnRelease(CallbackValue node, CallbackValue context);
  void Arrive(std::uint32_t ulNode, std::int32_t lBarrierID);
  void SignalArrival(std::int32_t lBarrierID);
  void ReleasedLocally();
  void Resignal();
  std::uint32_t Participant(std::uint32_t ulNode) const;

  Barrier m_oBarrier;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bReleased = false;
  bool m_bError = false;
  std::uint32_t m_ulError = 0;
  std::int32_t m_lWaitingAt = Barrier::NO_BARRIER;
  std::uint32_t m_ulPrimaryAtArrival = 0;
  bool m_bReady = true;
};
