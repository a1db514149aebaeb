#pragma once
#include <cstddef>

// The C run-time's allocation, for variable-size buffers; null when it cannot allocate.
void* MemAlloc(size_t size);
void MemFree(void* block);
// A copy of the text in a block of MemAlloc (freed with MemFree); null when it cannot allocate.
char* MemCopyText(const char* text);
