/*
 * Builds outgoing lobby frames in a fixed buffer. The constructor writes the type and leaves the
 * two length bytes open, the chained field calls append the payload, and Finish fills in the
 * length, so it must come last. Each function in frames fixes one frame's field order, which has
 * to match the decoder that reads that frame on the other side.
 */
#include "netgame/orvo_ipd/LobbyFrame.h"

namespace orvo_ipd {

LobbyFrameWriter::LobbyFrameWriter(uint16_t type) {
  frame_.bytes[2] = static_cast<uint8_t>(type);
  frame_.bytes[3] = static_cast<uint8_t>(type >> 8);
  frame_.size = kFrameHeaderSize;
}

// Tested for a whole field at once, so a field that does not fit is left out entirely rather than
// cut in the middle.
bool LobbyFrameWriter::Room(size_t count) {
  if (frame_.size + count <= kFrameBufferSize) return true;
  overflowed_ = true;
  return false;
}

LobbyFrameWriter& LobbyFrameWriter::U8(uint8_t value) {
  if (Room(1)) frame_.bytes[frame_.size++] = value;
  return *this;
}

LobbyFrameWriter& LobbyFrameWriter::U16(uint16_t value) {
  if (Room(2)) {
    frame_.bytes[frame_.size++] = static_cast<uint8_t>(value);
    frame_.bytes[frame_.size++] = static_cast<uint8_t>(value >> 8);
  }
  return *this;
}

LobbyFrameWriter& LobbyFrameWriter::I32(int32_t value) {
  auto bits = static_cast<uint32_t>(value);
  // Low byte first, as PayloadReader::I32 expects: 513 goes out as 01 02 00 00.
  if (Room(4))
    for (int shift = 0; shift < 32; shift += 8) frame_.bytes[frame_.size++] = static_cast<uint8_t>(bits >> shift);
  return *this;
}

LobbyFrameWriter& LobbyFrameWriter::Ipv4(uint32_t address) {
  // High byte first, so the bytes follow the dotted form: 0x7F000001 goes out as 127 0 0 1.
  if (Room(4))
    for (int shift = 24; shift >= 0; shift -= 8) frame_.bytes[frame_.size++] = static_cast<uint8_t>(address >> shift);
  return *this;
}

LobbyFrameWriter& LobbyFrameWriter::String(std::string_view text, size_t limit) {
  // Longer text is cut to the limit without an error, since the receiving decoder would refuse the
  // whole frame for it.
  text = text.substr(0, limit);
  if (Room(text.size() + 1)) {
    for (char c : text) frame_.bytes[frame_.size++] = static_cast<uint8_t>(c);
    frame_.bytes[frame_.size++] = 0;
  }
  return *this;
}

LobbyFrame LobbyFrameWriter::Finish() {
  // Counts the payload without the header, low byte first: 300 bytes give 0x2C 0x01, and a frame
  // without fields gives 0.
  auto length = static_cast<uint16_t>(frame_.size - kFrameHeaderSize);
  frame_.bytes[0] = static_cast<uint8_t>(length);
  frame_.bytes[1] = static_cast<uint8_t>(length >> 8);
  return frame_;
}

namespace frames {

LobbyFrame Login(std::string_view password, std::string_view name) {
  return LobbyFrameWriter(kFrameLogin).Name(password).Name(name).Finish();
}

LobbyFrame ClientText(std::string_view text) { return LobbyFrameWriter(kFrameClientText).Text(text).Finish(); }

LobbyFrame PlayerListRequest() { return LobbyFrameWriter(kFramePlayerListRequest).Finish(); }

LobbyFrame StartRequest() { return LobbyFrameWriter(kFrameStartRequest).Finish(); }

LobbyFrame LoginReply(LoginResult result, const std::array<int32_t, 4>& values) {
  LobbyFrameWriter writer(kFrameLoginReply);
  writer.U8(result);
  // For any other result the values are ignored and the payload is the result byte alone, as
  // DecodeLoginReply expects.
  if (result == kLoginAccepted)
    for (int32_t value : values) writer.I32(value);
  return writer.Finish();
}

LobbyFrame ServerText(std::string_view name, std::string_view text) {
  return LobbyFrameWriter(kFrameServerText).Name(name).Text(text).Finish();
}

LobbyFrame PlayerJoined(std::string_view name) { return LobbyFrameWriter(kFramePlayerJoined).Name(name).Finish(); }

LobbyFrame PlayerLeft(std::string_view name) { return LobbyFrameWriter(kFramePlayerLeft).Name(name).Finish(); }

LobbyFrame PlayerList(std::span<const std::string> names) {
  LobbyFrameWriter writer(kFramePlayerList);
  // The count goes ahead of the names; DecodePlayerList refuses one above kMaxServerPlayers.
  writer.U8(static_cast<uint8_t>(names.size()));
  for (const std::string& name : names) writer.Name(name);
  return writer.Finish();
}

LobbyFrame FirstPlayer() { return LobbyFrameWriter(kFrameFirstPlayer).Finish(); }

LobbyFrame Start() { return LobbyFrameWriter(kFrameStart).Finish(); }

LobbyFrame Announce(uint16_t port, uint8_t players, bool started, std::string_view gameName) {
  return LobbyFrameWriter(kFrameAnnounce).U16(port).U8(players).U8(started ? 1 : 0).Text(gameName).Finish();
}

}  // namespace frames
}  // namespace orvo_ipd
