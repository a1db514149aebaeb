#include "Utility/RefCountedObject.h"

#include "Utility/SystemCheck.h"

std::uint32_t RefCount::Decrement() {
  std::uint32_t uiCount = m_uiRefCount.load(std::memory_order_relaxed);
  do {
    if (!SYSTEMCHECK(uiCount > 0, "m_uiRefCount>0")) return 0;
  } while (!m_uiRefCount.compare_exchange_weak(uiCount, uiCount - 1, std::memory_order_acq_rel, std::memory_order_relaxed));
  return uiCount;
}

RefCountedObject::~RefCountedObject() {
  // A direct delete is allowed only while the creator is the sole holder.
  if (!m_bDeleting) SYSTEMCHECK(m_oRefCount.GetRefCount() == 1, "m_oRefCount.GetRefCount()==1");
}

void RefCountedObject::Release() {
  if (m_oRefCount.Decrement() != 1) return;
  m_bDeleting = true;
  delete this;
}
