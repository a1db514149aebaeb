#pragma once
#include <cstdint>
#include <vector>

class DuplicatedObject;
class Message;
class Operation;
class RefreshOperation;
class StationLink;

// The descriptor of one class of duplicated objects: every class-specific behaviour the middleware needs is
// reached through it, so the objects themselves carry no virtual table of the middleware's. Its declaration
// registers it in the class table (DOClassesTable::Register), which owns it from then on.
class DOClass {
 public:
  virtual ~DOClass() = default;
  DOClass(const DOClass&) = delete;
  DOClass& operator=(const DOClass&) = delete;

  std::uint32_t GetClassID() const { return m_ulClassID; }

  virtual DuplicatedObject* CreateInstance() const = 0;
  virtual void DeleteInstance(DuplicatedObject* pDO) const = 0;
  // The class's own ID, or one of its bases'.
  virtual bool IsAKindOf(std::uint32_t ulClassID) const = 0;
  bool MatchesClass(std::uint32_t ulClassID) const { return IsAKindOf(ulClassID); }

  // Datasets are numbered from 1 in declaration order. The full form (discovery) carries every dataset in
  // order without indexes; the regular refresh names one dataset by its index.
  virtual void AddAllDataSetsToMessage(DuplicatedObject* pDO, Message& oMessage) const;
  virtual bool ExtractAllDataSetsFromMessage(DuplicatedObject* pDO, Message& oMessage) const;
  virtual bool ExtractDataSet(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const;
  virtual std::uint8_t GetNbDataSets() const { return 0; }
  // Writes one dataset's fields (an update's body); false for an index the class does not have, or when
  // the dataset needs no update now (nothing is sent then).
  virtual bool AddDataSetToMessage(DuplicatedObject*, Message&, std::uint8_t) const { return false; }
  // After a dataset's update has gone out.
  virtual void AfterUpdate(DuplicatedObject*, std::uint8_t) const {}
  // The name of a dataset's class, which names its counters; null for a dataset without counters.
  virtual const char* GetDataSetName(std::uint8_t) const { return nullptr; }
  // Around the refresh of one dataset on a duplica (from an update, or from its discovery), and after it.
  virtual void DataSetOperationBegin(DuplicatedObject*, std::uint8_t, const RefreshOperation&) const {}
  virtual void DataSetOperationEnd(DuplicatedObject*, std::uint8_t, const RefreshOperation&) const {}
  virtual void DataSetRefreshed(DuplicatedObject*, std::uint8_t) const {}
  // Whether a dataset wants a refresh. Index 0 asks every dataset and answers true; a dataset's index
  // gives that dataset's answer (none wants one unless its class says so); any other index: false.
  virtual bool NeedsRefresh(DuplicatedObject*, std::uint8_t ucIndex) const { return ucIndex == 0; }

  // Runs the method whose ID this is with the arguments read from the message; false when the class
  // declares no such method or the arguments are not all there (nothing runs then).
  virtual bool DispatchMethodCall(DuplicatedObject* pDO, std::uint32_t ulMethodID, Message& oMessage) const;

  virtual bool HasUserCallback(std::uint32_t) const { return false; }
  virtual bool InvokeUserCallback(DuplicatedObject*, std::uint32_t, std::uint32_t, std::uint32_t&) const;

  // The duplication spaces the object lives in: every class is in space 0 unless it says more. The IDs are
  // written from the index on, which advances past them.
  virtual void GetDuplicationSpaces(DuplicatedObject*, std::uint32_t* pulIDs, std::uint32_t& uiIndex) const {
    pulIDs[uiIndex++] = 0;
  }
  virtual std::uint32_t GetNbDuplicationSpaces(DuplicatedObject*) const { return 1; }
  // The link to the station an object of this class stands for; null for every class but the station's.
  virtual StationLink* GetStationLink(DuplicatedObject*) const { return nullptr; }

  // Around each change of the object's role, master or store membership (the operation says which).
  virtual void OperationBegin(DuplicatedObject*, const Operation&) const {}
  virtual void OperationEnd(DuplicatedObject*, const Operation&) const {}
  // Around a change of one of the store's properties of the object (0 role, 1 deletion mark).
  virtual void PropertyWillChange(DuplicatedObject*, std::uint32_t, std::uint32_t, std::uint32_t) const {}
  virtual void PropertyHasChanged(DuplicatedObject*, std::uint32_t, std::uint32_t, std::uint32_t) const {}

  virtual bool ApproveEmigration(DuplicatedObject*, std::uint32_t) const { return false; }
  virtual bool ApproveFaultRecovery(DuplicatedObject*) const { return false; }
  virtual void InitDO(DuplicatedObject*) const {}
  virtual double ComputeDistance(DuplicatedObject*, DuplicatedObject*) const { return -1.0; }

  // The remote methods' IDs in declaration order.
  const std::vector<std::uint32_t>& GetMethodIDs() const { return m_vMethodIDs; }

 protected:
  // Registers the class and assigns its methods' IDs, in order.
  DOClass(std::uint32_t ulClassID, std::initializer_list<const char*> lMethodNames = {});
  // The declaration index (0-based) of a method ID of this class, or -1.
  int FindMethod(std::uint32_t ulMethodID) const;

 private:
  std::uint32_t m_ulClassID;
  std::vector<std::uint32_t> m_vMethodIDs;
};
