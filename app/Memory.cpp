/*
 * Thin wrappers over malloc and free; freeing null does nothing.
 */
#include "app/Memory.h"

#include <cstdlib>

void* MemAlloc(size_t size) { return std::malloc(size); }
void MemFree(void* block) { std::free(block); }
