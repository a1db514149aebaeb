#pragma once
#include <cstddef>

// The C run-time's allocation, for variable-size buffers; null when it cannot allocate.
void* MemAlloc(size_t size);
void MemFree(void* block);
