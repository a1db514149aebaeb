#pragma once
#include <cstddef>

class TScriptManager;

// Runs a script text as one chunk; 0 on success. Errors are written to the debug output. A chunk
// with a syntax error still runs its statements before the faulty line, as a script whose error
// comes at run time does: the definitions made before the error stay.
int RunScriptChunk(TScriptManager& manager, const char* text, size_t length, const char* chunkName);
