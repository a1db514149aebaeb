#pragma once
#include <cstdint>

#include <memory>

#include "ObjDup/DOHandle.h"
#include "ObjDup/DOSelection.h"
#include "Utility/ControlInterface.h"

class DuplicatedObject;
class DuplicatedObjectStore;
class WKHandle;

// How a layer creates, publishes and finds the objects of its classes in the station's store. The
// user interface serves the program's classes (IDs from 7), the core interface the middleware's own;
// each completes the deletions of its classes only.
class DOCtrlInterface : public ControlInterface {
 public:
  // Unbinds from the store.
  ~DOCtrlInterface() override;

  bool IsValid() const { return IsValidInstance(); }
  // Set once, by the facade; the store then tells the interface of the objects of its kind that arrive.
  void SetDOS(DuplicatedObjectStore* pStore);
  // The store is going: the interface is bound to nothing from now on.
  void ForgetDOS() { m_pStore = nullptr; }
  bool IsCore() const { return !m_bUserClasses; }
  DuplicatedObjectStore* GetDOS() const { return m_pStore; }

  // A new object of a declared class, not yet published.
  DuplicatedObject* CreateDO(std::uint32_t ulClassID);
  // The object of a well-known handle, mastered by the session's creator; once per handle and station
  // (SYSTEMERROR_OBJDUP_WKHANDLE_ALREADY_CREATED).
  DuplicatedObject* CreateWellKnownDO(WKHandle& whHandle);
  // Into the store and out to the peers. An object that is not well known needs a session
  // (SYSTEMERROR_DC_NOT_INITIALIZED).
  bool PublishDO(DuplicatedObject* pDO);
  // Completes the deletion of this interface's objects marked for deletion.
  void DeleteAllDOs();
  // Polls the store every 100 ms; SYSTEMERROR_GEN_TIMEOUT once the time is past. 0xFFFFFFFF waits for good.
  bool WaitForDO(DOHandle dohDO, std::uint32_t ulTimeoutMs);

  // What a layer may hear of: an object discovered here, and the operations that concern no one object.
  virtual void DiscoveryEvent(DOHandle) {}
  virtual void OperationBegin(std::uint32_t /*ulOperationType*/) {}
  virtual void OperationEnd(std::uint32_t /*ulOperationType*/) {}

  // The store's objects of this interface's classes: all, the masters or the duplicas, each further kept
  // by the filter when one is given. Bound to nothing while the interface is.
  DOSelection GetSelection(DOSelection::Kind eKind, std::shared_ptr<const SelectionFilter> pFilter = nullptr) const;
  // This station's point of view, told to every peer (the store's). Without a store, or registering twice,
  // or unregistering nothing: "invalid operation".
  bool RegisterAsObserver(DOHandle dohObserver);
  bool UnregisterAsObserver();
  // Whether this station has registered one, and which (when asked).
  bool IsObserver(DOHandle* pdohObserver = nullptr) const;

  // Whether a class is this interface's.
  bool AcceptsClass(std::uint32_t ulClassID) const { return (ulClassID >= DOHandle::FIRST_USER_CLASSID) == m_bUserClasses; }

 protected:
  DOCtrlInterface(std::uint16_t usInstanceType, bool bUserClasses);

 private:
  // Objects are made through a registered interface bound to its store; otherwise "not initialized".
  bool CanCreate() const;

  DuplicatedObjectStore* m_pStore = nullptr;
  bool m_bUserClasses;
};

// The program's interface (the facade's GetDOCtrlInterface).
class UserDOCtrlInterface : public DOCtrlInterface {
 public:
  UserDOCtrlInterface() : DOCtrlInterface(INSTANCE_USER_DO_CTRL_INTERFACE, true) {}
  static UserDOCtrlInterface* GetInstance();
};

// The middleware's own: the session's objects.
class CoreDOCtrlInterface : public DOCtrlInterface {
 public:
  CoreDOCtrlInterface() : DOCtrlInterface(INSTANCE_CORE_DO_CTRL_INTERFACE, false) {}
  static CoreDOCtrlInterface* GetInstance();
};
