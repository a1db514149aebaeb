/*
 * Turns the payload of a received lobby frame into a typed value or a reason for refusing it. Each
 * decoder reads its fields in wire order through a PayloadReader and closes with Result, which
 * checks for failure once for all the reads. Decoders can therefore read on without testing every
 * field, since a failed reader yields zeros and empty strings that Result discards. Refuse covers
 * rules about the values themselves, such as counts and ranges.
 */
#include "netgame/orvo_ipd/LobbyDecode.h"

#include <algorithm>

#include "netgame/orvo_ipd/LobbyFrame.h"

namespace orvo_ipd {
namespace {

// Literals, so the views in Decoded::error stay valid after the reader is gone.
constexpr std::string_view kTooShort = "payload too short";
constexpr std::string_view kNoNul = "string without its NUL";
constexpr std::string_view kNameTooLong = "name longer than 8 characters";
constexpr std::string_view kTextTooLong = "text longer than 127 characters";

// Reads a payload front to back; the first failure sticks and every later read fails.
class PayloadReader {
 public:
  explicit PayloadReader(PayloadView payload) : payload_(payload) {}

  // Cannot wrap below zero: offset_ only moves past bytes already found to be inside the payload.
  size_t Remaining() const { return payload_.size() - offset_; }
  std::string_view Error() const { return error_; }
  bool Failed() const { return !error_.empty(); }

  uint8_t U8() { return Need(1) ? payload_[offset_++] : 0; }

  uint16_t U16() {
    if (!Need(2)) return 0;
    // Low byte first: 0x34 0x12 reads as 0x1234.
    uint16_t value = static_cast<uint16_t>(payload_[offset_] | payload_[offset_ + 1] << 8);
    offset_ += 2;
    return value;
  }

  int32_t I32() {
    if (!Need(4)) return 0;
    uint32_t bits = 0;
    // Goes from the last byte to the first because the low byte comes first on the wire: 01 02 00
    // 00 gives 0x00000201, or 513.
    for (int i = 3; i >= 0; --i) bits = bits << 8 | payload_[offset_ + i];
    offset_ += 4;
    return static_cast<int32_t>(bits);
  }

  uint32_t Ipv4() {
    if (!Need(4)) return 0;
    uint32_t address = 0;
    // Unlike the other numbers, an address comes high byte first: 127 0 0 1 gives 0x7F000001.
    for (int i = 0; i < 4; ++i) address = address << 8 | payload_[offset_ + i];
    offset_ += 4;
    return address;
  }

  // The NUL is looked for up to the payload's end only: bytes beyond it are a previous
  // frame's leftovers, not this one's.
  std::string String(size_t limit, std::string_view tooLong) {
    if (Failed()) return {};
    auto begin = payload_.begin() + static_cast<std::ptrdiff_t>(offset_);
    auto nul = std::find(begin, payload_.end(), uint8_t{0});
    if (nul == payload_.end()) return Fail(kNoNul), std::string();
    auto length = static_cast<size_t>(nul - begin);
    // The limit leaves out the NUL, so a string exactly at the limit passes.
    if (length > limit) return Fail(tooLong), std::string();
    // Steps over the NUL too: "ab" moves the offset by 3.
    offset_ += length + 1;
    return std::string(begin, nul);
  }
  std::string Name() { return String(kNameLimit, kNameTooLong); }
  std::string Text() { return String(kTextLimit, kTextTooLong); }

  void Fail(std::string_view error) {
    if (!Failed()) error_ = error;
  }

 private:
  // Checks before anything is consumed, so a read that does not fit leaves the offset where it
  // was.
  bool Need(size_t count) {
    if (Failed()) return false;
    if (Remaining() >= count) return true;
    Fail(kTooShort);
    return false;
  }

  PayloadView payload_;
  size_t offset_ = 0;
  std::string_view error_;
};

template <class T>
Decoded<T> Result(const PayloadReader& reader, T value) {
  if (reader.Failed()) return {std::nullopt, reader.Error()};
  return {std::move(value), {}};
}

template <class T>
Decoded<T> Refuse(std::string_view error) {
  return {std::nullopt, error};
}

}  // namespace

Decoded<LoginRequest> DecodeLogin(PayloadView payload) {
  // Two empty strings still take two NULs, so a shorter payload is reported as too short rather
  // than as lacking a NUL.
  if (payload.size() < 2) return Refuse<LoginRequest>(kTooShort);
  PayloadReader reader(payload);
  LoginRequest login;
  login.password = reader.Name();
  login.name = reader.Name();
  return Result(reader, std::move(login));
}

Decoded<std::string> DecodeClientText(PayloadView payload) {
  PayloadReader reader(payload);
  std::string text = reader.Text();
  return Result(reader, std::move(text));
}

Decoded<LoginReply> DecodeLoginReply(PayloadView payload) {
  PayloadReader reader(payload);
  LoginReply reply;
  reply.result = reader.U8();
  // The Failed test keeps a missing result byte reported as too short. kLoginServerFull is the
  // highest result let through.
  if (!reader.Failed() && reply.result > kLoginServerFull) return Refuse<LoginReply>("login result out of range");
  // The four values are on the wire only for an accepted login, so other results must not try to
  // read them.
  if (reply.result == kLoginAccepted)
    for (int32_t& value : reply.values) value = reader.I32();
  return Result(reader, reply);
}

Decoded<ChatText> DecodeServerText(PayloadView payload) {
  PayloadReader reader(payload);
  ChatText chat;
  chat.name = reader.Name();
  chat.text = reader.Text();
  return Result(reader, std::move(chat));
}

Decoded<std::string> DecodePlayerName(PayloadView payload) {
  PayloadReader reader(payload);
  std::string name = reader.Name();
  return Result(reader, std::move(name));
}

Decoded<std::vector<std::string>> DecodePlayerList(PayloadView payload) {
  PayloadReader reader(payload);
  uint8_t count = reader.U8();
  // A missing count byte reads as 0, passes this test and skips the loop, and Result then reports
  // the failure.
  if (count > kMaxServerPlayers) return Refuse<std::vector<std::string>>("more than 8 players");
  std::vector<std::string> names;
  for (int i = 0; i < count && !reader.Failed(); ++i) names.push_back(reader.Name());
  return Result(reader, std::move(names));
}

Decoded<std::vector<GameEntry>> DecodeGameList(PayloadView payload) {
  // An entry is at least its 8 fixed bytes and an empty name's NUL.
  constexpr size_t kSmallestEntry = 9;
  PayloadReader reader(payload);
  uint8_t count = reader.U8();
  if (reader.Failed()) return Refuse<std::vector<GameEntry>>(kTooShort);
  if (count == 0) return Refuse<std::vector<GameEntry>>("empty game list");
  std::vector<GameEntry> games;
  // The <= lets one entry beyond the count be read, so that a surplus shows: with a count of 2 and
  // three entries, the loop stops at size 3 and the comparison below refuses the frame. Too few
  // bytes for another entry also end it, so a count of 3 with two entries is refused as well.
  while (reader.Remaining() >= kSmallestEntry && games.size() <= count && !reader.Failed()) {
    GameEntry entry;
    entry.address = reader.Ipv4();
    entry.port = reader.U16();
    entry.players = reader.U8();
    entry.state = reader.U8();
    entry.name = reader.Text();
    games.push_back(std::move(entry));
  }
  // A reader failure is left to Result, which gives its more exact reason.
  if (!reader.Failed() && games.size() != count) return Refuse<std::vector<GameEntry>>("entries do not match the count");
  return Result(reader, std::move(games));
}

}  // namespace orvo_ipd
