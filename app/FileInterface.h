#pragma once
#include <cstdint>

#include "gfx/FileFunctions.h"

// The table of file functions through which the game opens every file. It points at the
// kit's table, so whatever start-up installs there (the archives) serves the game too.
extern gfx::FileFunctions* gFileInterface;

// Length of a file opened through the table; the file is left at its start.
uint32_t GetFileLength(void* handle);
