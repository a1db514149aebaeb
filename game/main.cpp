// skyvolta3: the game. It runs in its data folder: every path it reads is relative to the
// current directory.
#include "game/WinMain.h"
#include "os/InstanceLock.h"

int main() {
  const bool alone = os::AcquireInstanceLock("skyvolta3");
  return WinMain(alone ? 0 : 1);
}
