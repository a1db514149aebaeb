// Every lobby frame decoder on arbitrary payloads. The payload is handed over in a buffer of
// exactly its size, so a decoder that looks past the payload's end trips AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "netgame/orvo_ipd/LobbyDecode.h"
#include "netgame/orvo_ipd/LobbyFrame.h"

using namespace orvo_ipd;

namespace {

// A decoded name or text never exceeds its field.
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string Payload(const LobbyFrame& frame) {
  return {reinterpret_cast<const char*>(frame.bytes.data()) + kFrameHeaderSize, frame.size - kFrameHeaderSize};
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  const std::string names[] = {"Ann", "Bob"};
  return {Payload(frames::Login("secret", "Ann")), Payload(frames::ServerText("Bob", "hello")),
          Payload(frames::LoginReply(kLoginAccepted, {1, 2, 3, 4})), Payload(frames::PlayerJoined("Ann")),
          Payload(frames::PlayerList(names))};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxListPayload) return 0;
  std::vector<uint8_t> copy(data, data + size);
  PayloadView payload(copy.data(), copy.size());

  if (auto login = DecodeLogin(payload)) Check(login.value->name.size() <= kNameLimit && login.value->password.size() <= kNameLimit);
  if (auto text = DecodeClientText(payload)) Check(text.value->size() <= kTextLimit);
  if (auto reply = DecodeLoginReply(payload)) Check(reply.value->result <= kLoginServerFull);
  if (auto chat = DecodeServerText(payload)) Check(chat.value->name.size() <= kNameLimit && chat.value->text.size() <= kTextLimit);
  if (auto name = DecodePlayerName(payload)) Check(name.value->size() <= kNameLimit);
  if (auto list = DecodePlayerList(payload)) Check(list.value->size() <= kMaxServerPlayers);
  if (auto games = DecodeGameList(payload)) {
    Check(!games.value->empty() && games.value->size() == size_t{copy[0]});
    for (const GameEntry& game : *games.value) Check(game.name.size() <= kTextLimit);
  }
  return 0;
}
