#pragma once
#include <cstdint>

// The 64-bit name hash by which everything named is found: for every byte of the name,
// terminating zero included, rotate left by 7 and xor the byte in. Case matters.
// Continuing from a non-zero start value hashes a composite key.
uint64_t NameHash64(uint64_t start, const char* name);
inline uint64_t NameHash64(const char* name) { return NameHash64(0, name); }

inline uint32_t HashLow(uint64_t h) { return static_cast<uint32_t>(h); }
inline uint32_t HashHigh(uint64_t h) { return static_cast<uint32_t>(h >> 32); }
