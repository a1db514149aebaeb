#pragma once
#include <cstddef>

// Line reads of in-memory members: takes the n bytes just read into buffer (which holds at
// least n + 1 bytes), drops the CR of every CR LF pair, and ends the text with a NUL after the
// first LF, or after all the bytes when none holds an LF. Returns how many of the n bytes the
// line used, so that the caller can put its position just after that LF. A lone CR, or a CR
// that is the last byte read, stays.
size_t CutLine(char* buffer, size_t n);
