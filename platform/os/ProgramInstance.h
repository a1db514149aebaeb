#pragma once

namespace os {

// The handle that stands for the running program, which libraries are initialised with beside
// its window. Never null; the same for the program's whole life.
void* ProgramInstance();

}  // namespace os
