/*
 * Holds a group of nodes until all of them have arrived, then releases them together through a
 * callback. Arrive and RemoveNode both lead to Decrement, which calls ReleaseAll once nobody is
 * expected any more. Between calls, m_uiCount equals the number of nodes minus the number waiting.
 * The methods call each other with m_cs held, so that lock must be re-entrant.
 */
#include "Utility/Barrier.h"

#include <algorithm>

#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

void Barrier::SetReleaseCallback(CallbackFunction pfCallback, CallbackValue context) {
  ScopedCS lock(m_cs);
  m_cbRelease = Callback(pfCallback, context);
}

void Barrier::AddNode(std::uint32_t uiNode) {
  ScopedCS lock(m_cs);
  m_listNodes.push_back(uiNode);
  ++m_uiCount;
  SYSTEMCHECK(m_uiCount == (NbNodes() - NbWaitingNodes()), "m_uiCount==(NbNodes()-NbWaitingNodes())");
}

// With three nodes of which two wait, the count is 1. Removing the third brings it to 0 and
// releases the other two, while removing a waiting one leaves it at 1.
void Barrier::RemoveNode(std::uint32_t uiNode) {
  ScopedCS lock(m_cs);
  const std::size_t uiNodes = m_listNodes.size();
  const std::size_t uiWaiting = m_listWaitingNodes.size();
  m_listNodes.remove(uiNode);
  m_listWaitingNodes.remove(uiNode);
  // A node that had not arrived was still expected.
  if (m_listNodes.size() != uiNodes && m_listWaitingNodes.size() == uiWaiting) Decrement();
}

bool Barrier::Arrive(std::uint32_t uiNode, std::int32_t idBarrier) {
  ScopedCS lock(m_cs);
  if (m_idCurrentBarrier == NO_BARRIER) {
    SYSTEMCHECK(NbWaitingNodes() == 0, "NbWaitingNodes()==0");
    SYSTEMCHECK(NbNodes() > 0, "NbNodes()>0");
    SYSTEMCHECK(m_uiCount == NbNodes(), "m_uiCount==NbNodes()");
    m_idCurrentBarrier = idBarrier;
  } else if (m_idCurrentBarrier == ANY_BARRIER) {
    // Nodes that came with ANY_BARRIER take on the ID of the next arrival; once it is a definite
    // one, later arrivals must match it or pass ANY_BARRIER.
    m_idCurrentBarrier = idBarrier;
  } else if (idBarrier != ANY_BARRIER && idBarrier != m_idCurrentBarrier) {
    SystemError::SetLast(SYSTEMERROR_DC_MISMATCHED_BARRIER_ID);
    return false;
  }
  m_listWaitingNodes.push_back(uiNode);
  Decrement();
  return true;
}

void Barrier::Decrement() {
  if (!SYSTEMCHECK(m_uiCount != 0, "m_uiCount!=0")) return;
  --m_uiCount;
  SYSTEMCHECK(m_uiCount == (NbNodes() - NbWaitingNodes()), "m_uiCount==(NbNodes()-NbWaitingNodes())");
  // With no barrier in progress, a count of 0 only means that the last node was removed.
  if (m_uiCount == 0 && m_idCurrentBarrier != NO_BARRIER) ReleaseAll();
}

void Barrier::ReleaseAll() {
  while (!m_listWaitingNodes.empty()) {
    const std::uint32_t uiNode = m_listWaitingNodes.front();
    // Runs with m_cs held, so no other thread can change the lists during the release.
    if (m_cbRelease.IsDefined()) m_cbRelease.Invoke(uiNode);
    m_listWaitingNodes.pop_front();
  }
  Trace::GetInstance()->Output(TRACE_LOCKS, "Barrier %d has been released", int(m_idCurrentBarrier));
  m_idCurrentBarrier = NO_BARRIER;
  m_uiCount = NbNodes();
}

std::uint32_t Barrier::NbNodes() {
  ScopedCS lock(m_cs);
  return std::uint32_t(m_listNodes.size());
}

std::uint32_t Barrier::NbWaitingNodes() {
  ScopedCS lock(m_cs);
  return std::uint32_t(m_listWaitingNodes.size());
}

std::int32_t Barrier::GetCurrentBarrier() {
  ScopedCS lock(m_cs);
  return m_idCurrentBarrier;
}

std::uint32_t Barrier::GetCount() {
  ScopedCS lock(m_cs);
  return m_uiCount;
}
