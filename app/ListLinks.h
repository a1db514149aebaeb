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
