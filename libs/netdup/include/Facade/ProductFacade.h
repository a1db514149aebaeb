#pragma once
#include <cstdint>
#include <memory>

#include "Session/FailureRecovery.h"
#include "Utility/ControlInterface.h"

class ApplicationCtrlInterface;
class CoreDOCtrlInterface;
class DuplicatedObjectStore;
class LoadBalancingActivity;
class UserDOCtrlInterface;
class Node;
class NetworkSignature;
class UserCommunications;

// What a kind of facade brings of its own: the process's network signature, the default session
// interface and the duplication spaces over the station's store.
class FacadeFactory {
 public:
  virtual ~FacadeFactory() = default;
  virtual bool CreateLocalNetworkSignature() { return true; }
  virtual ApplicationCtrlInterface* CreateDefaultApplicationCtrlInterface();
  // Registered as the facade starts and removed as it stops, while the store is bound to the session.
  virtual void RegisterDuplicationSpace(DuplicatedObjectStore& /*oStore*/) {}
  virtual void UnregisterDuplicationSpace() {}
};

// A station's middleware: the first facade of the process starts the subsystems, each facade owns its
// node and its object store, and the last one deleted stops the subsystems. One facade per context: a
// second one stays invalid and its deletion touches nothing of the first.
class ProductFacade : public ControlInterface {
 public:
  // The session handler and the user object interface are the program's (not owned); without them the
  // facade makes default ones.
  ProductFacade(ApplicationCtrlInterface* pApplication, UserDOCtrlInterface* pUserDOCtrl, FacadeFactory* pFactory);
  ~ProductFacade() override;

  bool IsValid() const { return m_bValid; }
  ApplicationCtrlInterface* GetApplicationCtrlInterface() const { return m_pApplication; }
  // Through it the program creates and publishes the objects of its classes.
  UserDOCtrlInterface* GetDOCtrlInterface() const { return m_pUserDOCtrl; }
  Node* GetNode() const { return m_pNode; }
  DuplicatedObjectStore* GetStore() const { return m_pStore; }

  // Load balancing of the program's objects between the stations: at a frequency in hertz, stopped, or
  // one step on the caller's thread (refused with SYSTEMERROR_GEN_INVALID_OPERATION while periodic).
  bool StartLoadBalancing(double dFrequency);
  void StopLoadBalancing();
  bool RunLoadBalancingOnce();

  // The number of facades that passed their registration and are not yet deleted.
  static unsigned GetFacadeCount();
  // The program's class declarations, run as the first facade starts the subsystems.
  static void SetClassDeclaration(void (*pfDeclare)());
  // The host name the node resolves for its own address; null (the default) is the system's name.
  static void SetHostName(const char* szHostName);
  // How long the deletion waits for each of the middleware's threads that use what it frees (a cluster or
  // object handler still running, the fault threads, the peer nodes' last holders); 20 s by default.
  static void SetThreadWaitLimit(std::uint32_t ulLimitMs);

 private:
  Node* m_pNode = nullptr;
  // Its own object: kept alive with the node when a fault thread outlives the deletion's wait.
  std::unique_ptr<FailureRecoveryMecanism> m_pRecovery = std::make_unique<FailureRecoveryMecanism>();
  UserCommunications* m_pUserCommunications = nullptr;
  ApplicationCtrlInterface* m_pApplication = nullptr;
  bool m_bOwnsApplication = false;
  CoreDOCtrlInterface* m_pCoreDOCtrl = nullptr;
  UserDOCtrlInterface* m_pUserDOCtrl = nullptr;
  bool m_bOwnsUserDOCtrl = false;
  LoadBalancingActivity* m_pLoadBalancing = nullptr;
  DuplicatedObjectStore* m_pStore = nullptr;
  FacadeFactory* m_pFactory;
  bool m_bCounted = false;
  bool m_bValid = false;

  // Waits, each within the limit, for the threads that use the node, the store and the algorithms; false
  // when one still runs.
  bool WaitForThreads(std::uint32_t ulLimitMs);
  // Frees the session's part once its threads ended; what a thread that holds a peer node still reaches is
  // kept instead.
  void FreeSession();
  // Hands everything a late thread may reach to Abandoned instead of freeing it.
  void AbandonToLateThreads();
};

// The facade the game creates when its network starts.
class NetDup : public ProductFacade {
 public:
  explicit NetDup(ApplicationCtrlInterface* pApplication = nullptr, UserDOCtrlInterface* pUserDOCtrl = nullptr);

  // Writes the product line, the notice line, the caller's text and an empty line at level 1.
  static void TraceProductInfo(const char* szText);
};
