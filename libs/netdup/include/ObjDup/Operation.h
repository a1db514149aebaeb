#pragma once
#include <cstdint>

#include "ObjDup/DOHandle.h"

class DuplicatedObject;
class ReadWriteLock;

// The kinds of change that bracket an object's state. Each kind but the refresh has one process-wide lock:
// an operation holds its kind's lock for writing from construction to destruction, so two changes of one
// kind never overlap, and code that must not run during such changes takes the lock for reading.
enum OperationType : std::uint32_t {
  OPERATION_REFRESH = 0,
  OPERATION_ROLE_CHANGE = 2,
  OPERATION_MASTER_ID_CHANGE = 3,
  OPERATION_FAULT_RECOVERY = 4,
  OPERATION_ADD_TO_STORE = 5,
  OPERATION_DUPLICATION_SET_UPDATE = 7,
};

enum OperationEvent : std::uint32_t {
  OPERATION_BEGIN = 0,
  OPERATION_END = 1,
  OPERATION_BEGIN_DENIAL = 2,
  OPERATION_END_DENIAL = 3,
};

class Operation {
 public:
  virtual ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  virtual void Trace(std::uint32_t ulEvent) const = 0;
  std::uint32_t GetType() const { return m_ulType; }

  // The kind's lock; the refresh has none, and asking for it is a failed check answered with the lock of
  // the duplication-set changes.
  static ReadWriteLock& GetLock(std::uint32_t ulType);
  // "begin operation" and the others; an unknown event is a failed check and reads "invalid event".
  static const char* GetEventText(std::uint32_t ulEvent);

 protected:
  // Takes the kind's lock for writing, except for a refresh.
  explicit Operation(std::uint32_t ulType);

 private:
  const std::uint32_t m_ulType;
  ReadWriteLock* m_pLock = nullptr;
};

// A change of one object: its role, its master, its recovery after a fault, its arrival in the store.
// Attach calls the object's OperationBegin; the destruction calls its OperationEnd, then frees the lock.
class DOOperation : public Operation {
 public:
  // ulFirst and ulSecond: old and new master of a master change; the promotion flag (1) of a role change;
  // the master flag (1: added as master, 0: as duplica) of an addition to the store.
  DOOperation(std::uint32_t ulType, DOHandle dohDO, std::uint32_t ulFirst = 0, std::uint32_t ulSecond = 0);
  ~DOOperation() override;

  void Attach(DuplicatedObject* pDO);
  void Trace(std::uint32_t ulEvent) const override;

  bool IsPromotion() const { return m_ulFirst != 0; }
  bool IsMaster() const { return m_ulFirst != 0; }

 private:
  bool m_bAttached = false;
  DOHandle m_dohDO;
  DuplicatedObject* m_pDO = nullptr;
  std::uint32_t m_ulFirst;
  std::uint32_t m_ulSecond;
};

// The refresh of one dataset of an object on a duplica: no lock; the dataset's own hooks see it.
class RefreshOperation : public Operation {
 public:
  RefreshOperation(DOHandle dohDO, std::uint8_t ucDataSet, bool bInitial)
      : Operation(OPERATION_REFRESH), m_dohDO(dohDO), m_ucDataSet(ucDataSet), m_bInitial(bInitial) {}
  void Trace(std::uint32_t ulEvent) const override;
  bool IsInitial() const { return m_bInitial; }

 private:
  DOHandle m_dohDO;
  std::uint8_t m_ucDataSet;
  bool m_bInitial;
};

// A change of duplication sets (who holds duplicas of what): it waits for the fan-outs under way and holds
// new ones back while it lasts, and the core, then the user control interface hear of its begin (the end
// in the reverse order).
class DuplicationSetUpdateOperation : public Operation {
 public:
  DuplicationSetUpdateOperation();
  ~DuplicationSetUpdateOperation() override;
  void Trace(std::uint32_t ulEvent) const override;
};
