#pragma once
#include <cstdint>

class DuplicatedObjectStore;
class Node;

// What becomes of a station's objects when it fails or leaves: those whose class approves fault recovery
// are taken over by the surviving station of lowest ID, the others are deleted. Every survivor applies
// the same rule to its own copies, so all agree on the new master without a message.
class FailureRecoveryMecanism {
 public:
  FailureRecoveryMecanism() = default;
  ~FailureRecoveryMecanism() { Dissociate(); }
  FailureRecoveryMecanism(const FailureRecoveryMecanism&) = delete;
  FailureRecoveryMecanism& operator=(const FailureRecoveryMecanism&) = delete;

  void Associate(DuplicatedObjectStore* pStore, Node* pNode);
  void Dissociate();

  // Before this station leaves by choice: its approving masters are dropped here without notice, for
  // the survivors to take over; the rest are left for the store to delete everywhere.
  void HandOverBeforeLeaving();
  // The objects mastered by the gone station: taken over or deleted. Returns how many were taken over.
  std::uint32_t RecoverObjectsOf(std::uint32_t ulGoneStation);

 private:
  DuplicatedObjectStore* m_pStore = nullptr;
  Node* m_pNode = nullptr;
  int m_iLeavingCookie = 0, m_iFailureCookie = 0;
};
