#include "Utility/RefCountedObject.h"

#include "Utility/SystemCheck.h"

void RefCount::Decrement() {
  if (SYSTEMCHECK(m_uiRefCount > 0)) --m_uiRefCount;
}

RefCountedObject::~RefCountedObject() {
  ScopedCS lock(m_cs);
  // A direct delete is allowed only while the creator is the sole holder.
  if (!m_bDeleting) SYSTEMCHECK(m_oRefCount.GetRefCount() == 1);
  m_oRefCount.Decrement();
}

void RefCountedObject::AddRef() {
  ScopedCS lock(m_cs);
  m_oRefCount.Increment();
}

void RefCountedObject::Release() {
  {
    ScopedCS lock(m_cs);
    if (m_oRefCount.GetRefCount() != 1) {
      m_oRefCount.Decrement();
      return;
    }
    m_bDeleting = true;
  }
  delete this;
}

std::uint32_t RefCountedObject::GetRefCount() {
  ScopedCS lock(m_cs);
  return m_oRefCount.GetRefCount();
}
