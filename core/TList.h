#pragma once
#include <cstdint>
#include <new>

#include "core/ListLinks.h"

// Doubly linked list of values (pointers, or small inline records), duplicates allowed.
// The list owns its nodes, never what pointer values point to.
template <class V>
class TList {
 public:
  struct Node {
    V value;
    Node* next;
    Node* prev;
  };

  Node* head = nullptr;
  Node* tail = nullptr;
  int32_t count = 0;

  TList() = default;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;
  ~TList() { Clear(); }

  // The new node at the tail, or null when it could not be allocated.
  Node* Append(const V& value) {
    Node* node = new (std::nothrow) Node{value, nullptr, nullptr};
    if (node) LinkAtTail(*this, node);
    return node;
  }

  // Unlinks and frees the node; returns the node that followed it.
  Node* Remove(Node* node) { return UnlinkAndDelete(*this, node); }

  void Clear() { DeleteAllNodes(*this); }

  int Reset() {
    Clear();
    return 1;
  }
};
