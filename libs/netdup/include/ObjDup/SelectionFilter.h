#pragma once
#include <cstdint>

#include "ObjDup/DOHandle.h"

class DuplicatedObject;

// Which objects a walk over the store or one of its selections keeps: by handle when only the handle is
// at hand, by object when the object is.
class SelectionFilter {
 public:
  virtual ~SelectionFilter() = default;
  virtual bool AcceptHandle(DOHandle dohDO) const = 0;
  virtual bool AcceptDO(DuplicatedObject* pDO) const;
};

class ClassIDFilter : public SelectionFilter {
 public:
  explicit ClassIDFilter(std::uint32_t ulClassID) : m_ulClassID(ulClassID) {}
  bool AcceptHandle(DOHandle dohDO) const override { return dohDO.GetClassID() == m_ulClassID; }

 private:
  std::uint32_t m_ulClassID;
};

class IsAKindOfFilter : public SelectionFilter {
 public:
  explicit IsAKindOfFilter(std::uint32_t ulClassID) : m_ulClassID(ulClassID) {}
  bool AcceptHandle(DOHandle dohDO) const override { return dohDO.IsAKindOf(m_ulClassID); }

 private:
  std::uint32_t m_ulClassID;
};

class ConstantFilter : public SelectionFilter {
 public:
  explicit ConstantFilter(bool bAnswer) : m_bAnswer(bAnswer) {}
  bool AcceptHandle(DOHandle) const override { return m_bAnswer; }

 private:
  bool m_bAnswer;
};

// The middleware's own classes (IDs below 7), and the program's.
class CoreDOFilter : public SelectionFilter {
 public:
  bool AcceptHandle(DOHandle dohDO) const override { return dohDO.IsCoreDO(); }
};

class UserDOFilter : public SelectionFilter {
 public:
  bool AcceptHandle(DOHandle dohDO) const override { return !dohDO.IsCoreDO(); }
};
