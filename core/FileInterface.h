#pragma once
#include <cstdint>
#include <string>

#include "gfx/FileFunctions.h"

// The table of file functions through which the game opens every file. It points at the
// kit's table, so whatever start-up installs there (the archives) serves the game too.
extern gfx::FileFunctions* gFileInterface;

// Length of a file opened through the table: an archive member's size, or the measured length
// of any other file, which is then left at its start.
uint32_t GetFileLength(void* handle);

// Whether the file opens for reading through the table.
bool FileOpens(const std::string& path);
