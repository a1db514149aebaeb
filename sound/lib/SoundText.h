#pragma once

// A copy of a text in memory of the run-time allocator (MemFree frees it); null when out of memory.
char* CopyText(const char* text);
