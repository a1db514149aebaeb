#pragma once
#include <string>

namespace orvo_ipd {

// The message of a lobby failure: the text alone for a code of 0 or less (a failure the lobby
// found itself), else the text and " (Error code N)" with the socket layer's error.
std::string LobbyErrorMessage(const char* text, int code);

// The failure each lobby thread throws inside itself and reports to its listener. One type per
// component, none derived from another, so a thread catches only its own.
template <class Component>
struct LobbyException {
  LobbyException(const char* text, int code) : code(code), message(LobbyErrorMessage(text, code)) {}
  int code;
  std::string message;
};

// A failure the lobby detects itself carries this code.
constexpr int kLobbyOwnError = -1;

class GameServer;
class GameClient;
class ListRetr;
using GameServerE = LobbyException<GameServer>;
using GameClientE = LobbyException<GameClient>;
namespace _internal {
using ListRetrE = LobbyException<ListRetr>;
}

}  // namespace orvo_ipd
