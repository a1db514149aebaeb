#pragma once
#include <cstdint>
#include <new>
#include <type_traits>

#include "core/ListLinks.h"

// The 64-bit key of a keyed list, as the two words of a name hash.
struct TNameKey {
  uint32_t low = 0;
  uint32_t high = 0;
  static TNameKey From(uint64_t h) { return {static_cast<uint32_t>(h), static_cast<uint32_t>(h >> 32)}; }
  friend bool operator==(const TNameKey&, const TNameKey&) = default;
};

// Doubly linked list whose nodes carry a unique key, in insertion order. The list owns its
// nodes, never what pointer values point to. Key is TNameKey, or int16_t for checkpoint lists.
template <class V, class Key = TNameKey>
class TKeyedList {
 public:
  struct Node {
    Key key;
    V value;
    Node* next;
    Node* prev;
  };

  Node* head = nullptr;
  Node* tail = nullptr;
  int32_t count = 0;

  TKeyedList() = default;
  TKeyedList(const TKeyedList&) = delete;
  TKeyedList& operator=(const TKeyedList&) = delete;
  ~TKeyedList() { Clear(); }

  // The new node, or null when the key is present or no node could be allocated
  // (the list is then unchanged).
  Node* InsertUnique(Key key, const V& value) {
    if (Find(key)) return nullptr;
    Node* node = new (std::nothrow) Node{key, value, nullptr, nullptr};
    if (node) LinkAtTail(*this, node);
    return node;
  }

  Node* Find(Key key) const {
    for (Node* n = head; n; n = n->next)
      if (n->key == key) return n;
    return nullptr;
  }

  // Removes the first node with the key; returns the node that followed it, so that a caller
  // iterating the list can go on from there. Null when it was the tail or the key is absent.
  Node* Remove(Key key) {
    Node* node = Find(key);
    return node ? UnlinkAndDelete(*this, node) : nullptr;
  }

  void Clear() { DeleteAllNodes(*this); }

  // Convenience forms keyed by a whole 64-bit hash.
  Node* InsertUnique(uint64_t hash, const V& value)
    requires(std::is_same_v<Key, TNameKey>) { return InsertUnique(TNameKey::From(hash), value); }
  Node* Find(uint64_t hash) const
    requires(std::is_same_v<Key, TNameKey>) { return Find(TNameKey::From(hash)); }
  Node* Remove(uint64_t hash)
    requires(std::is_same_v<Key, TNameKey>) { return Remove(TNameKey::From(hash)); }
};

// The variant keyed by a signed 16-bit number.
template <class V>
using TKeyedList16 = TKeyedList<V, int16_t>;
