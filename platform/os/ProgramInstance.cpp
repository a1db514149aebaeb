/*
 * Uses the address of a static byte as the handle.
 */
#include "os/ProgramInstance.h"

namespace os {

void* ProgramInstance() {
  static char program;
  return &program;
}

}  // namespace os
