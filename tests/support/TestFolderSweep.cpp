// Linked into every test program: the folders of test processes that ended without removing
// theirs go as the program starts (an earlier program that crashed or was killed) and as it ends
// (its own node processes, killed or ended by _exit).
#include "support/TempDir.h"

namespace {

struct TestFolderSweep {
  TestFolderSweep() { testsupport::RemoveFoldersOfEndedProcesses(); }
  ~TestFolderSweep() { testsupport::RemoveFoldersOfEndedProcesses(); }
};

const TestFolderSweep gTestFolderSweep;

}  // namespace
