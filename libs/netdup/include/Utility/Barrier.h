#pragma once
#include <cstdint>
#include <list>

#include "Utility/Callback.h"
#include "Utility/CriticalSection.h"

// The local bookkeeping of a cluster-wide barrier: which nodes take part, which have arrived, and the
// release of all of them, in arrival order, when the last expected one arrives or leaves. The release
// callback runs with the barrier locked and must not call the barrier.
class Barrier {
 public:
  static constexpr std::int32_t NO_BARRIER = -2;
  static constexpr std::int32_t ANY_BARRIER = -1;

  void SetReleaseCallback(CallbackFunction pfCallback, CallbackValue context);
  void AddNode(std::uint32_t uiNode);
  void RemoveNode(std::uint32_t uiNode);
  // Fails with SYSTEMERROR_DC_MISMATCHED_BARRIER_ID when another barrier is in progress.
  bool Arrive(std::uint32_t uiNode, std::int32_t idBarrier);

  std::uint32_t NbNodes();
  std::uint32_t NbWaitingNodes();
  std::int32_t GetCurrentBarrier();
  std::uint32_t GetCount();

 private:
  void Decrement();
  void ReleaseAll();

  std::int32_t m_idCurrentBarrier = NO_BARRIER;
  CriticalSection m_cs;
  std::list<std::uint32_t> m_listNodes;
  std::list<std::uint32_t> m_listWaitingNodes;
  std::uint32_t m_uiCount = 0;
  Callback m_cbRelease;
};
