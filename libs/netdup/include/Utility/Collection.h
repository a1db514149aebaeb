#pragma once
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <vector>

#include "Utility/CriticalSection.h"
#include "Utility/Iterator.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

template <class T, class Key>
class CollectionIterator;

// Items under ordered keys, walked by iterators that stay valid while other threads change the
// collection: an item on which an iterator stands cannot be removed. Destroying a collection deletes the
// items still in it; its iterators must be gone by then.
template <class T, class Key = std::uint32_t>
class Collection {
 public:
  typedef std::map<Key, T*> Map;

  Collection() = default;
  virtual ~Collection();
  Collection(const Collection&) = delete;
  Collection& operator=(const Collection&) = delete;

  // Refused with the warning SYSTEMERROR_GEN_DUPLICATED_KEY when the key is present.
  bool Insert(const Key& key, T* pItem);
  // Null with the warning SYSTEMERROR_GEN_ITEM_NOT_FOUND when the key is absent.
  T* Find(const Key& key);
  bool Contains(const Key& key);
  std::size_t GetSize();
  // The keys present now, in order.
  std::vector<Key> GetKeys();
  // An item under an iterator is in use: with bWait the call waits until the iterator has moved on,
  // else it fails with the warning SYSTEMERROR_GEN_ITEM_IN_USE. An absent key: SYSTEMERROR_GEN_ITEM_NOT_FOUND.
  bool Remove(const Key& key, bool bWait);

  void AttachIterator(CollectionIterator<T, Key>* pIterator);
  void DetachIterator(CollectionIterator<T, Key>* pIterator);

 protected:
  // Called under the lock for each item that Remove takes out.
  virtual void RemovalHook(const Key&, T*) {}

 private:
  friend class CollectionIterator<T, Key>;
  bool InUse(const Key& key) const;
  // Wakes removers that wait for an iterator to move on.
  void IteratorMoved();

  Map m_map;
  std::list<CollectionIterator<T, Key>*> m_listCurrentIterators;
  CriticalSection m_cs;
  std::mutex m_mutexMoves;
  std::condition_variable m_cvMoved;
  std::uint64_t m_ui64Moves = 0;
};

// A walk in key order over one collection. The collection is locked for each step only.
template <class T, class Key = std::uint32_t>
class CollectionIterator : public Iterator<T> {
 public:
  explicit CollectionIterator(Collection<T, Key>& oCollection) : m_oCollection(oCollection) {
    m_oCollection.AttachIterator(this);
  }
  ~CollectionIterator() override {
    if (m_pmap != nullptr) m_oCollection.DetachIterator(this);
    SYSTEMCHECK(m_pmap == nullptr, "m_pmap==NULL");
  }
  CollectionIterator(const CollectionIterator&) = delete;
  CollectionIterator& operator=(const CollectionIterator&) = delete;

  T* GetCurrent() override {
    ScopedCS lock(m_oCollection.m_cs);
    if (m_pmap == nullptr || m_itPosition == m_pmap->end()) {
      SystemError::SetLast(SYSTEMERROR_GEN_BEYOND_END);
      return nullptr;
    }
    return m_itPosition->second;
  }
  bool EndReached() override {
    ScopedCS lock(m_oCollection.m_cs);
    return m_pmap == nullptr || m_itPosition == m_pmap->end();
  }
  bool IsSorted() override { return true; }
  bool Seek(typename Iterator<T>::SeekKind skKind) override {
    {
      ScopedCS lock(m_oCollection.m_cs);
      if (m_pmap == nullptr) return false;
      if (skKind == Iterator<T>::SEEK_TO_BEGIN) {
        m_itPosition = m_pmap->begin();
      } else if (skKind == Iterator<T>::SEEK_TO_END) {
        m_itPosition = m_pmap->end();
      } else if (m_itPosition == m_pmap->end()) {
        SystemError::SetLast(SYSTEMERROR_GEN_BEYOND_END);
        return false;
      } else {
        ++m_itPosition;
      }
    }
    m_oCollection.IteratorMoved();
    return true;
  }

  typename Collection<T, Key>::Map* GetMap() const { return m_pmap; }

 private:
  friend class Collection<T, Key>;
  // Called under the collection's lock.
  bool StandsOn(const Key& key) const { return m_itPosition != m_pmap->end() && m_itPosition->first == key; }

  Collection<T, Key>& m_oCollection;
  typename Collection<T, Key>::Map::iterator m_itPosition;
  typename Collection<T, Key>::Map* m_pmap = nullptr;
};

template <class T, class Key>
Collection<T, Key>::~Collection() {
  SYSTEMCHECK(m_listCurrentIterators.size() == 0, "m_listCurrentIterators.size()==0");
  for (auto& [key, pItem] : m_map) delete pItem;
}

template <class T, class Key>
bool Collection<T, Key>::Insert(const Key& key, T* pItem) {
  ScopedCS lock(m_cs);
  if (!m_map.emplace(key, pItem).second) {
    SystemError::SetLast(SYSTEMERROR_GEN_DUPLICATED_KEY);
    return false;
  }
  return true;
}

template <class T, class Key>
T* Collection<T, Key>::Find(const Key& key) {
  ScopedCS lock(m_cs);
  auto it = m_map.find(key);
  if (it == m_map.end()) {
    SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
    return nullptr;
  }
  return it->second;
}

template <class T, class Key>
bool Collection<T, Key>::Contains(const Key& key) {
  ScopedCS lock(m_cs);
  return m_map.find(key) != m_map.end();
}

template <class T, class Key>
std::size_t Collection<T, Key>::GetSize() {
  ScopedCS lock(m_cs);
  return m_map.size();
}

template <class T, class Key>
std::vector<Key> Collection<T, Key>::GetKeys() {
  ScopedCS lock(m_cs);
  std::vector<Key> vKeys;
  vKeys.reserve(m_map.size());
  for (const auto& [key, pItem] : m_map) vKeys.push_back(key);
  return vKeys;
}

template <class T, class Key>
bool Collection<T, Key>::InUse(const Key& key) const {
  return std::any_of(m_listCurrentIterators.begin(), m_listCurrentIterators.end(),
                     [&key](const CollectionIterator<T, Key>* pIterator) { return pIterator->StandsOn(key); });
}

template <class T, class Key>
bool Collection<T, Key>::Remove(const Key& key, bool bWait) {
  for (;;) {
    std::uint64_t ui64MovesSeen;
    {
      std::lock_guard lockMoves(m_mutexMoves);
      ui64MovesSeen = m_ui64Moves;
    }
    {
      ScopedCS lock(m_cs);
      if (!InUse(key)) {
        auto it = m_map.find(key);
        if (it == m_map.end()) {
          SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
          return false;
        }
        RemovalHook(key, it->second);
        m_map.erase(it);
        return true;
      }
      if (!bWait) {
        SystemError::SetLast(SYSTEMERROR_GEN_ITEM_IN_USE);
        return false;
      }
    }
    // Sleep until some iterator of this collection moves or leaves, then look again.
    std::unique_lock lockMoves(m_mutexMoves);
    m_cvMoved.wait(lockMoves, [&] { return m_ui64Moves != ui64MovesSeen; });
  }
}

template <class T, class Key>
void Collection<T, Key>::IteratorMoved() {
  {
    std::lock_guard lockMoves(m_mutexMoves);
    ++m_ui64Moves;
  }
  m_cvMoved.notify_all();
}

template <class T, class Key>
void Collection<T, Key>::AttachIterator(CollectionIterator<T, Key>* pIterator) {
  ScopedCS lock(m_cs);
  m_listCurrentIterators.push_back(pIterator);
  pIterator->m_pmap = &m_map;
  pIterator->m_itPosition = m_map.begin();
}

template <class T, class Key>
void Collection<T, Key>::DetachIterator(CollectionIterator<T, Key>* pIterator) {
  {
    ScopedCS lock(m_cs);
    if (pIterator->m_pmap == nullptr) return;
    SYSTEMCHECK(pIterator->GetMap() == &m_map, "pitToDetach->GetMap()==&m_map");
    pIterator->m_pmap = nullptr;
    m_listCurrentIterators.remove(pIterator);
  }
  IteratorMoved();
}
