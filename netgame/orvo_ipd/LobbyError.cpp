/*
 * Builds failure messages, adding the error code only when it is positive.
 */
#include "netgame/orvo_ipd/LobbyError.h"

namespace orvo_ipd {

std::string LobbyErrorMessage(const char* text, int code) {
  std::string message(text);
  if (code >= 1) message += " (Error code " + std::to_string(code) + ")";
  return message;
}

}  // namespace orvo_ipd
