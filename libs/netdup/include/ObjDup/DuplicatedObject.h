#pragma once
#include <atomic>
#include <cstdint>

#include "ObjDup/DOHandle.h"

class Counter;
class DOClass;
class Message;

// The base of every duplicated object. It has no virtual functions: whatever depends on the class goes
// through the class's descriptor, found from the handle's class ID.
class DuplicatedObject {
 public:
  static constexpr std::uint32_t ROOT_CLASSID = 1;

  DuplicatedObject() : m_dohHandle(DOHandle::Make(ROOT_CLASSID, 0)) {}
  DuplicatedObject(const DuplicatedObject&) = delete;
  DuplicatedObject& operator=(const DuplicatedObject&) = delete;

  // An object without an object ID has no handle yet: "invalid operation" and INVALID_DOHANDLE.
  DOHandle GetHandle() const;
  DOHandle& GetHandleRef() { return m_dohHandle; }
  std::uint32_t GetClassID() const { return m_dohHandle.GetClassID(); }
  const DOClass* GetClass() const;

  // Written by master changes and recovery on the middleware's threads while others read it.
  std::uint32_t GetMasterStation() const { return m_ulMasterStation; }
  void SetMasterStation(std::uint32_t ulStation) { m_ulMasterStation = ulStation; }
  // The failed station whose object this station's recovery gave the master recorded now (0 when the
  // master came otherwise): that station may still have handed the object over before it failed.
  std::uint32_t GetRecoveredFrom() const { return m_ulRecoveredFrom; }
  void SetRecoveredFrom(std::uint32_t ulStation) { m_ulRecoveredFrom = ulStation; }
  // The station this master asked to take it over, until the master changes (0 when none).
  std::uint32_t GetEmigratingTo() const { return m_ulEmigratingTo; }
  void SetEmigratingTo(std::uint32_t ulStation) { m_ulEmigratingTo = ulStation; }
  // A copy without a master station is neither master nor duplica. While the station is in no session
  // (local station ID 0) every copy with a master is its own master.
  bool IsADuplicationMaster() const { return IsADuplicationMasterOn(s_ulLocalStationID); }
  // The same on the station of that ID (0: one in no session).
  bool IsADuplicationMasterOn(std::uint32_t ulStation) const;
  // Whether the store holds it marked for deletion (everywhere or here only); false for an object
  // without its ID yet.
  bool IsMarkedForDeletion() const;
  bool IsADuplica() const;

  // The object's values of the store's properties (its role, its deletion mark), kept by the station's
  // store. Gives the object a value of a property it has none of; false with the store's error.
  bool SetProperty(std::uint32_t ulProperty, std::uint32_t ulValue);
  // Moves the object from the previous value (PROPERTY_UNKNOWN: its current one) to the new one, the class
  // told before and after as asked. Equal values move nothing and still tell the class. False, with the
  // class not told after, when the store refuses (a previous value that does not hold, or none).
  bool ChangeProperty(std::uint32_t ulProperty, std::uint32_t ulPrevious, std::uint32_t ulNew, bool bCallWillChange,
                      bool bCallHasChanged);
  // The class's property callbacks, traced first.
  void PropertyWillChange(std::uint32_t ulProperty, std::uint32_t ulOld, std::uint32_t ulNew);
  void PropertyHasChanged(std::uint32_t ulProperty, std::uint32_t ulOld, std::uint32_t ulNew);
  bool IsAKindOf(std::uint32_t ulClassID) const { return m_dohHandle.IsAKindOf(ulClassID); }
  bool IsCoreDO() const { return m_dohHandle.IsCoreDO(); }
  bool IsWellKnown() const { return m_dohHandle.IsWellKnown(); }

  // Applies a received update: dataset indexes, each followed by that dataset's fields, up to a byte 0.
  // Each index counts once on the counter, refused or not. False when an index is refused or the bytes end
  // before the closing 0.
  // Each dataset is read inside its refresh operation, with the class's dataset hooks around it.
  bool ProcessUpdateMessage(Message& oMessage, Counter* pUpdateCounter);
  // The initial refresh of every dataset from a discovery; false when they do not read whole.
  bool ExtractAllDataSetsFromMessage(Message& oMessage);
  // Runs a received call through the class; false when the class has no such method or its arguments are
  // not all in the message.
  bool DispatchMethodCall(std::uint32_t ulMethodID, Message& oMessage);
  // On a duplica, every dataset is asked whether it wants a refresh; true (refused on the master).
  bool NeedsRefresh();
  // On the master, one dataset's answer (1-based); false with "invalid parameter" when it wants none or
  // the class has no such dataset (refused on a duplica).
  bool NeedsRefresh(std::uint8_t ucDataSet);

  std::uint32_t AddRef() { return ++m_ulRefCount; }
  std::uint32_t Release() { return --m_ulRefCount; }
  std::uint32_t GetRefCount() const { return m_ulRefCount; }

  // The station this process speaks for, set by the store when its node joins a session and 0 again once
  // the store that set it is gone with the session.
  static void SetLocalStationID(std::uint32_t ulStation) { s_ulLocalStationID = ulStation; }
  static std::uint32_t GetLocalStationID() { return s_ulLocalStationID; }

 private:
  void TellPropertyChange(bool bWill, std::uint32_t ulProperty, std::uint32_t ulOld, std::uint32_t ulNew);
  template <class F>
  void Refresh(const DOClass& oClass, std::uint8_t ucIndex, bool bInitial, F&& fRead);

  std::atomic<std::uint32_t> m_ulRefCount{0};
  DOHandle m_dohHandle;
  std::atomic<std::uint32_t> m_ulMasterStation{0};
  std::atomic<std::uint32_t> m_ulRecoveredFrom{0};
  std::atomic<std::uint32_t> m_ulEmigratingTo{0};
  static std::atomic<std::uint32_t> s_ulLocalStationID;
};
