#pragma once
#include <cstdint>
#include <memory>

#include "ObjDup/DOHandle.h"
#include "ObjDup/SelectionFilter.h"
#include "ObjDup/StationIterator.h"
#include "Utility/Iterator.h"
#include "Utility/PtrSelection.h"

class DuplicatedObject;

// A walk in handle order over one selection of the store's objects (all of them, the masters, the
// duplicas, the objects marked for deletion), keeping those whose handle the optional filter accepts. The
// walk reads the selection's handles at each start and never stands on its entries: an object that leaves
// meanwhile is still named, FindAndRef then finds nothing, and no change of the selection waits for a
// walker. The selection must outlive the walk.
class GenericSelectionIterator {
 public:
  // An empty walk.
  GenericSelectionIterator() = default;
  explicit GenericSelectionIterator(PtrSelection<DuplicatedObject>* pSelection,
                                    std::shared_ptr<const SelectionFilter> pFilter = nullptr);
  // The same selection and filter, from the start.
  GenericSelectionIterator(const GenericSelectionIterator& oOther);
  GenericSelectionIterator& operator=(const GenericSelectionIterator&) = delete;
  virtual ~GenericSelectionIterator() = default;

  // At the end: the warning "beyond end" and INVALID_DOHANDLE.
  virtual DOHandle GetCurrent() { return DOHandle(m_itHandles.GetCurrent()); }
  virtual bool EndReached() { return m_itHandles.EndReached(); }
  virtual bool IsSorted() { return true; }
  // To the first handle (reading the selection again), to the end, or to the next handle whatever the
  // filter says. Past the end: "beyond end" and false; any other kind is a failed check and counts as done.
  virtual bool Seek(Iterator<DuplicatedObject>::SeekKind skKind);

  // To the first accepted object.
  void GotoStart();
  // To the next accepted object; with bDoNotMove, to the first accepted one from here. Past the end: the
  // warning "beyond end" and false.
  bool GotoNext(bool bDoNotMove = false);
  void GotoEnd() { Seek(Iterator<DuplicatedObject>::SEEK_TO_END); }
  // The accepted objects, from a fresh start.
  std::uint32_t Count();

 private:
  PtrSelection<DuplicatedObject>* m_pSelection = nullptr;
  std::shared_ptr<const SelectionFilter> m_pFilter;
  // The selection's handles as the walk last started.
  StationListIterator m_itHandles{{}};
};

// The program's objects of the current context's store (through its user control interface): all of
// them, or those of one role (DuplicatedObjectStore::ROLE_MASTER or ROLE_DUPLICA). Without a store the
// walk is empty.
class UserDOIterator : public GenericSelectionIterator {
 public:
  UserDOIterator();
  explicit UserDOIterator(std::uint32_t ulRole);
};
