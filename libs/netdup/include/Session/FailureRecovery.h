#pragma once
#include <cstdint>
#include <vector>

#include "ObjDup/DOHandle.h"

class DuplicatedObjectStore;
class Node;

// What becomes of a station's objects when it fails: the session's primary takes over those whose class
// approves fault recovery and deletes the others everywhere; every other survivor records the primary as
// their master, and the primary's deletions reach it. A station that leaves in order has deleted or handed
// over its own before it went: nothing of it is recovered.
class FailureRecoveryMecanism {
 public:
  FailureRecoveryMecanism() = default;
  ~FailureRecoveryMecanism() { Dissociate(); }
  FailureRecoveryMecanism(const FailureRecoveryMecanism&) = delete;
  FailureRecoveryMecanism& operator=(const FailureRecoveryMecanism&) = delete;

  void Associate(DuplicatedObjectStore* pStore, Node* pNode);
  void Dissociate();

  // The objects mastered by the gone station: taken over or deleted. Returns how many were taken over
  // (here, or by the primary as this station records it).
  std::uint32_t RecoverObjectsOf(std::uint32_t ulGoneStation);

 private:
  std::uint32_t RecoverAsPrimary(std::uint32_t ulGoneStation, const std::vector<DOHandle>& vOrphans);
  std::uint32_t RecoverAsSecondary(std::uint32_t ulGoneStation, const std::vector<DOHandle>& vOrphans);

  DuplicatedObjectStore* m_pStore = nullptr;
  Node* m_pNode = nullptr;
  int m_iFailureCookie = 0;
};
