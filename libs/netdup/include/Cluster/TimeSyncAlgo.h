#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "Cluster/ClusterClock.h"
#include "Cluster/DCAlgorithm.h"

// Keeps a secondary's cluster clock on the primary's: requests with the local time, responses with the
// primary's cluster time and how long the request waited there, corrected for half the trip.
class TimeSyncAlgo : public DCAlgorithm {
 public:
  enum Kind : std::uint32_t { REQUEST = 1, RESPONSE = 2, SHIFT = 3 };

  TimeSyncAlgo() { m_oClock.Associate(this); }
  // The cluster time; on a secondary it may first send a request that is due.
  Time GetTime();
  ClusterClock& GetClock() { return m_oClock; }
  // Only on the primary (else SYSTEMERROR_DC_NOT_GAME_MASTER): moves the cluster time and tells every node.
  bool SetClusterTime(Time tTime);
  void RequestSync();
  void CheckSync();
  std::uint32_t GetNbResponses() const { return m_ulNbResponses; }

  bool HandleMessage(AssembledMessage& oMessage) override;
  void OnInitializedAsPrimary() override { m_oClock.Reset(); }
  void OnInitAsPrimaryFailed() override { m_oClock.Unset(); }
  // The initial synchronisations, before the join completes.
  void OnJoined() override;

 private:
  ClusterClock m_oClock;
  std::atomic<std::uint32_t> m_ulNbResponses{0};
  std::mutex m_mutexRequest;
  Time m_tLastRequest;
};
