#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvo_ipd {

// Every lobby frame: u16 payload length, u16 type, then the payload, little-endian, built in and
// received into a buffer of this size.
constexpr size_t kFrameBufferSize = 256;
constexpr size_t kFrameHeaderSize = 4;
// The largest payload a game server or client takes (length + 4 below 256), and the one the
// game-list retrieval takes (length + 4 up to 256).
constexpr size_t kMaxPeerPayload = kFrameBufferSize - kFrameHeaderSize - 1;
constexpr size_t kMaxListPayload = kFrameBufferSize - kFrameHeaderSize;

// String fields are their bytes and a NUL; names and texts are cut to these lengths.
constexpr size_t kNameLimit = 8;
constexpr size_t kTextLimit = 127;

constexpr int kMaxServerPlayers = 8;

// Frames from a game client to its server.
enum ClientFrameType : uint16_t { kFrameLogin = 0, kFrameClientText = 1, kFramePlayerListRequest = 2, kFrameStartRequest = 3 };
// Frames from a game server to its clients.
enum ServerFrameType : uint16_t {
  kFrameLoginReply = 0,
  kFrameServerText = 1,
  kFramePlayerJoined = 2,
  kFramePlayerLeft = 3,
  kFramePlayerList = 4,
  kFrameFirstPlayer = 5,
  kFrameStart = 6,
};
// Frames from the meta server to the game-list retrieval.
enum MetaFrameType : uint16_t { kFrameGreeting = 0, kFrameGameList = 1, kFrameEndOfList = 2 };
// The one frame of an announce datagram.
constexpr uint16_t kFrameAnnounce = 0;

enum LoginResult : uint8_t { kLoginAccepted = 0, kLoginWrongPassword = 1, kLoginServerFull = 2 };

// A frame's payload as received.
using PayloadView = std::span<const uint8_t>;

// One frame as built: its header and payload in `bytes`, `size` of them in use.
struct LobbyFrame {
  std::array<uint8_t, kFrameBufferSize> bytes{};
  uint16_t size = 0;

  std::span<const uint8_t> Bytes() const { return {bytes.data(), size}; }
};

// Appends a frame's payload field by field and writes its header. Fields that would pass the
// buffer are left out and mark the frame as overflowed (no frame the lobby builds comes near).
class LobbyFrameWriter {
 public:
  explicit LobbyFrameWriter(uint16_t type);

  LobbyFrameWriter& U8(uint8_t value);
  LobbyFrameWriter& U16(uint16_t value);
  LobbyFrameWriter& I32(int32_t value);
  // An IPv4 address with the dotted form's first number first.
  LobbyFrameWriter& Ipv4(uint32_t address);
  // A string field cut to `limit` characters, then its NUL.
  LobbyFrameWriter& String(std::string_view text, size_t limit);
  LobbyFrameWriter& Name(std::string_view name) { return String(name, kNameLimit); }
  LobbyFrameWriter& Text(std::string_view text) { return String(text, kTextLimit); }

  bool Overflowed() const { return overflowed_; }
  LobbyFrame Finish();

 private:
  bool Room(size_t count);
  LobbyFrame frame_;
  bool overflowed_ = false;
};

// The frames the lobby sends.
namespace frames {
LobbyFrame Login(std::string_view password, std::string_view name);
LobbyFrame ClientText(std::string_view text);
LobbyFrame PlayerListRequest();
LobbyFrame StartRequest();

LobbyFrame LoginReply(LoginResult result, const std::array<int32_t, 4>& values);
LobbyFrame ServerText(std::string_view name, std::string_view text);
LobbyFrame PlayerJoined(std::string_view name);
LobbyFrame PlayerLeft(std::string_view name);
LobbyFrame PlayerList(std::span<const std::string> names);
LobbyFrame FirstPlayer();
LobbyFrame Start();

LobbyFrame Announce(uint16_t port, uint8_t players, bool started, std::string_view gameName);
}  // namespace frames

}  // namespace orvo_ipd
