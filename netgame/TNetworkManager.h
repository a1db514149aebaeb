#pragma once
#include <cstdint>

// The network game, as far as the frame asks it. No network game exists yet: it is never
// initialised, and the frame runs as on a single machine.
class TNetworkManager {
 public:
  static int isInitialized();
  // Applies received events and sends the local ones, once per frame.
  static void update();
  // Sets the network race up at race start.
  static void gameInit();
  // Tells the other stations this one is ready and waits for theirs; nothing outside a network
  // game, which is all there is so far.
  static void readyToPlay(int32_t flag);
};
