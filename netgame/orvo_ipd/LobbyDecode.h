#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "netgame/orvo_ipd/LobbyFrame.h"

namespace orvo_ipd {

// A decoded frame's fields, or why the frame is malformed. Every string field must end with its
// NUL inside the payload and keep to its limit.
template <class T>
struct Decoded {
  std::optional<T> value;
  std::string_view error;  // empty when decoded

  explicit operator bool() const { return value.has_value(); }
};

struct LoginRequest {
  std::string password;
  std::string name;
};

struct LoginReply {
  uint8_t result = 0;
  std::array<int32_t, 4> values{};  // meaningful for an accepted login only
};

struct ChatText {
  std::string name;
  std::string text;
};

// One game of the meta server's list. The address's top byte is the first number of the
// dotted form.
struct GameEntry {
  uint32_t address = 0;
  uint16_t port = 0;
  uint16_t players = 0;
  uint32_t state = 0;
  std::string name;
};


// What a game server reads from its clients.
Decoded<LoginRequest> DecodeLogin(PayloadView payload);
Decoded<std::string> DecodeClientText(PayloadView payload);

// What a game client reads from its server.
Decoded<LoginReply> DecodeLoginReply(PayloadView payload);
Decoded<ChatText> DecodeServerText(PayloadView payload);
Decoded<std::string> DecodePlayerName(PayloadView payload);  // player joined and player left
Decoded<std::vector<std::string>> DecodePlayerList(PayloadView payload);

// What the game-list retrieval reads from the meta server.
Decoded<std::vector<GameEntry>> DecodeGameList(PayloadView payload);

}  // namespace orvo_ipd
