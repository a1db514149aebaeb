#pragma once

// Deletes the object of a global pointer, if any, and leaves the pointer null, so that nothing
// deleted is reached through it afterwards.
template <typename T>
void DeleteGlobal(T*& global) {
  delete global;
  global = nullptr;
}
