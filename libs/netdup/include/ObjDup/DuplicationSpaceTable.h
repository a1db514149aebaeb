#pragma once
#include <cstdint>
#include <map>

#include "Utility/ControlInterface.h"
#include "Utility/CriticalSection.h"

class DuplicatedObject;
class DuplicationSpace;
class MultipleIteratorsIterator;

// The duplication spaces of a context by ID (not owned), and the walk over every station of an object's
// spaces. A walk holds the duplication-set lock for reading from GetStationIterator to its release, so a
// change of duplication sets made inside a duplication-set operation waits for the walks under way.
class DuplicationSpaceTable : public ControlInterface {
 public:
  // The current context's table, made on first use and kept for the life of the process.
  static DuplicationSpaceTable* GetInstance();

  // A second registration under one ID replaces the first.
  void Register(std::uint32_t ulID, DuplicationSpace* pSpace);
  // Waits for the walks under way. An ID that is not registered is a failed check.
  void Unregister(std::uint32_t ulID);
  // The space, or null after a failed check.
  DuplicationSpace* Get(std::uint32_t ulID);
  // The space, or null without a report.
  DuplicationSpace* Find(std::uint32_t ulID);

  // The merged stations of the object's spaces. Must be released on the same thread, before that thread
  // changes any duplication set.
  MultipleIteratorsIterator* GetStationIterator(DuplicatedObject* pDO);
  void ReleaseStationIterator(MultipleIteratorsIterator* pIterator);

 private:
  DuplicationSpaceTable();
  ~DuplicationSpaceTable() override;

  CriticalSection m_cs;
  std::map<std::uint32_t, DuplicationSpace*> m_mapDS;
};
