#pragma once
#include <cstdint>

// Shared node linking of the program's two list templates: nodes carry next and prev, the
// list carries head, tail and count.
template <class List, class Node>
void LinkAtTail(List& list, Node* node) {
  node->next = nullptr;
  node->prev = list.tail;
  if (list.tail) {
    list.tail->next = node;
  } else {
    list.head = node;
  }
  list.tail = node;
  ++list.count;
}

// Unlinks and frees the node; returns the node that followed it.
template <class List, class Node>
Node* UnlinkAndDelete(List& list, Node* node) {
  Node* next = node->next;
  Node* prev = node->prev;
  if (node == list.head) list.head = next;
  if (node == list.tail) list.tail = prev;
  if (prev) prev->next = next;
  if (next) next->prev = prev;
  delete node;
  --list.count;
  return next;
}

// Unlinks and frees every node that holds the value.
template <class List, class V>
void RemoveEveryNodeOf(List& list, const V& value) {
  for (auto* n = list.head; n;) n = n->value == value ? UnlinkAndDelete(list, n) : n->next;
}

template <class List>
void DeleteAllNodes(List& list) {
  for (auto* n = list.head; n;) {
    auto* next = n->next;
    delete n;
    n = next;
  }
  list.head = list.tail = nullptr;
  list.count = 0;
}
