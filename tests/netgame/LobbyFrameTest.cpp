/*
 * Pins down the lobby's wire format from both sides: the exact bytes the frames builders produce,
 * and what the Decode functions make of payloads, good and malformed. A decoder gets the payload
 * without its header and gives back either a value or an error text, which is why built frames
 * pass through PayloadOf first. Malformed payloads are put together by hand, since the builders
 * cut long strings to fit. The last test covers the message and code of the error types.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netgame/orvo_ipd/LobbyDecode.h"
#include "netgame/orvo_ipd/LobbyError.h"
#include "netgame/orvo_ipd/LobbyFrame.h"

using namespace orvo_ipd;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes BytesOf(const LobbyFrame& frame) { return Bytes(frame.Bytes().begin(), frame.Bytes().end()); }

// The view owns no bytes, so the frame has to live until the decoder returns. The temporaries
// passed in below last to the end of their full expression, which is long enough.
PayloadView PayloadOf(const LobbyFrame& frame) { return frame.Bytes().subspan(kFrameHeaderSize); }

// Adds no NUL of its own; callers append one where the field should be terminated and leave it out
// to test the missing terminator.
Bytes WithText(Bytes bytes, std::string_view text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

}  // namespace

TEST(LobbyFrame, AnnounceAndLoginHaveTheirExactBytes) {
  // The header is a 16-bit length and a 16-bit type, both low byte first, and the length counts
  // the payload only: 2 for the port, 1 for the players, 1 for the flag and 5 for "Race" with its
  // NUL make 9. Port 2300 is 0x08FC, sent as FC 08.
  EXPECT_EQ(BytesOf(frames::Announce(2300, 3, false, "Race")),
            (Bytes{0x09, 0x00, 0x00, 0x00, 0xFC, 0x08, 0x03, 0x00, 0x52, 0x61, 0x63, 0x65, 0x00}));
  // An empty name still takes its NUL, so the payload is 4 + 1 = 5 bytes.
  EXPECT_EQ(BytesOf(frames::Announce(2300, 1, true, "")), (Bytes{0x05, 0, 0, 0, 0xFC, 0x08, 1, 1, 0}));
  Bytes login{0x09, 0x00, 0x00, 0x00, 'K', 'L', 'A', 'X', 0, 'B', 'o', 'b', 0};
  // The strings go out in argument order. The malformed cases further down call the first one the
  // password and the second the name.
  EXPECT_EQ(BytesOf(frames::Login("KLAX", "Bob")), login);
  // One result byte and four 32-bit values make 17. The values are little-endian two's complement,
  // so -2 becomes FE FF FF FF.
  EXPECT_EQ(BytesOf(frames::LoginReply(kLoginAccepted, {0, 1, -2, 0x01020304})),
            (Bytes{17, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}));
  // A refusal carries the result byte alone; the four values passed in are not sent.
  EXPECT_EQ(BytesOf(frames::LoginReply(kLoginServerFull, {0, 1, 2, 3})), (Bytes{1, 0, 0, 0, 2}));
  EXPECT_EQ(BytesOf(frames::ServerText("Al", "hi")), (Bytes{6, 0, 1, 0, 'A', 'l', 0, 'h', 'i', 0}));
  std::vector<std::string> names{"Al", "", "Bo"};
  // The count byte comes first, and the empty name in the middle keeps its place as a lone NUL: 1
  // + 3 + 1 + 3 = 8.
  EXPECT_EQ(BytesOf(frames::PlayerList(names)), (Bytes{8, 0, 4, 0, 3, 'A', 'l', 0, 0, 'B', 'o', 0}));
  EXPECT_EQ(BytesOf(frames::Start()), (Bytes{0, 0, 6, 0}));
  EXPECT_EQ(BytesOf(frames::StartRequest()), (Bytes{0, 0, 3, 0}));
}

TEST(LobbyFrame, NamesAndTextsAreCutToTheirFields) {
  const std::string longName = "Bartholomew";  // 11 characters
  const std::string longText(200, 'x');
  // The builders cut to what the decoders accept: "Bartholo" passes with its 8 characters, while a
  // ninth would get the whole frame refused.
  const std::string name8 = longName.substr(0, 8);
  const std::string text127(127, 'x');

  EXPECT_EQ(DecodeLogin(PayloadOf(frames::Login(longName, longName))).value->name, name8);
  EXPECT_EQ(DecodeLogin(PayloadOf(frames::Login(longName, longName))).value->password, name8);
  EXPECT_EQ(DecodeServerText(PayloadOf(frames::ServerText(longName, longText))).value->name, name8);
  EXPECT_EQ(DecodeServerText(PayloadOf(frames::ServerText(longName, longText))).value->text, text127);
  EXPECT_EQ(DecodeClientText(PayloadOf(frames::ClientText(longText))).value, text127);
  EXPECT_EQ(DecodePlayerName(PayloadOf(frames::PlayerJoined(longName))).value, name8);
  EXPECT_EQ(DecodePlayerName(PayloadOf(frames::PlayerLeft(longName))).value, name8);
  std::vector<std::string> names{longName, "Al"};
  EXPECT_EQ(DecodePlayerList(PayloadOf(frames::PlayerList(names))).value, (std::vector<std::string>{name8, "Al"}));
  // The longest frame the lobby builds, a relayed text, stays far inside the buffer.
  EXPECT_EQ(frames::ServerText(longName, longText).size, 4 + 9 + 128);
  // The fixed part is port, players and flag, 4 bytes, followed by 127 characters and the NUL.
  EXPECT_EQ(frames::Announce(1, 2, false, longText).size, 4 + 4 + 128);
}

TEST(LobbyFrame, WellFormedFramesDecodeToTheirFields) {
  auto reply = DecodeLoginReply(PayloadOf(frames::LoginReply(kLoginAccepted, {7, 1, 2, 3})));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply.value->result, kLoginAccepted);
  EXPECT_EQ(reply.value->values, (std::array<int32_t, 4>{7, 1, 2, 3}));
  EXPECT_EQ(DecodeLoginReply(PayloadOf(frames::LoginReply(kLoginWrongPassword, {}))).value->result, kLoginWrongPassword);
  // A player list may be empty, unlike a game list, whose count of 0 is refused.
  EXPECT_EQ(DecodePlayerList(Bytes{0}).value, std::vector<std::string>{});
  EXPECT_EQ(DecodePlayerName(Bytes{0}).value, "");  // a connection that never logged in

  // The address is sent high byte first, 127 0 0 1 for 0x7F000001, but the port low byte first.
  Bytes list = WithText({2, 127, 0, 0, 1, 0xFC, 0x08, 3, 7}, "Race");
  list.push_back(0);
  // The braces build the string from single characters, so its zero bytes are kept. 39 30 is port
  // 0x3039, or 12345. With the NUL added next, this entry has the smallest possible size, 9 bytes.
  list = WithText(list, std::string{10, 0, 0, 2, 0x39, 0x30, 8, 0});
  list.push_back(0);
  list.push_back(0xEE);  // fewer than an entry's 9 bytes after the last entry are left alone
  auto games = DecodeGameList(list);
  ASSERT_TRUE(games) << games.error;
  ASSERT_EQ(games.value->size(), 2u);
  const GameEntry& first = (*games.value)[0];
  EXPECT_EQ(first.address, 0x7F000001u);
  EXPECT_EQ(first.port, 2300);
  EXPECT_EQ(first.players, 3);
  EXPECT_EQ(first.state, 7u);
  EXPECT_EQ(first.name, "Race");
  EXPECT_EQ((*games.value)[1].address, 0x0A000002u);
  EXPECT_EQ((*games.value)[1].port, 12345);
  EXPECT_EQ((*games.value)[1].name, "");
}

// Each malformed payload with the reason its receiver logs when it refuses it.
TEST(LobbyFrame, MalformedFramesAreRefusedWithTheirReason) {
  const std::string nine = "ninechars";
  const std::string text128(128, 't');
  Bytes entry{1, 2, 3, 4, 5, 6, 7, 8};  // an entry's fixed part, name to follow
  struct Case {
    const char* what;
    // The decoders return different value types; the lambdas below reduce each to its error text
    // and capture nothing, so they all convert to this one pointer type.
    std::string_view (*decode)(PayloadView);
    Bytes payload;
    std::string_view reason;
  };
  auto login = [](PayloadView p) { return DecodeLogin(p).error; };
  auto clientText = [](PayloadView p) { return DecodeClientText(p).error; };
  auto reply = [](PayloadView p) { return DecodeLoginReply(p).error; };
  auto serverText = [](PayloadView p) { return DecodeServerText(p).error; };
  auto name = [](PayloadView p) { return DecodePlayerName(p).error; };
  auto playerList = [](PayloadView p) { return DecodePlayerList(p).error; };
  auto gameList = [](PayloadView p) { return DecodeGameList(p).error; };
  // Two whole entries of 9 bytes, 8 fixed and an empty name, under a count of 3. One case reuses
  // the bytes with the count set to 1.
  Bytes threeAnnouncedTwoHeld{3};
  for (int i = 0; i < 2; ++i) {
    threeAnnouncedTwoHeld.insert(threeAnnouncedTwoHeld.end(), entry.begin(), entry.end());
    threeAnnouncedTwoHeld.push_back(0);
  }
  // The fixed part is complete and the name runs to the end of the payload, so the refusal is for
  // the missing NUL and not for the count.
  Bytes lastNameWithoutNul{1};
  lastNameWithoutNul.insert(lastNameWithoutNul.end(), entry.begin(), entry.end());
  lastNameWithoutNul = WithText(lastNameWithoutNul, "Race");
  // 128 characters with a proper NUL, one over the limit, so only the length can be at fault.
  Bytes nameTooLong{1};
  nameTooLong.insert(nameTooLong.end(), entry.begin(), entry.end());
  nameTooLong = WithText(nameTooLong, text128);
  nameTooLong.push_back(0);

  // Many payloads miss a limit by the smallest step: 9 characters for 8, 128 for 127, 9 players
  // for 8. In the game list of 1 holding 2, the 9 bytes left over could be another entry and are
  // refused, whereas the single stray byte in the test above is let through. An entry of 8 bytes
  // has no room for even an empty name and counts as a mismatch, not as a missing NUL.
  const Case cases[] = {
      {"login of one byte", login, {0}, "payload too short"},
      {"login without bytes", login, {}, "payload too short"},
      {"login name of 9", login, WithText({'K', 0}, nine + '\0'), "name longer than 8 characters"},
      {"login password of 9", login, WithText(WithText({}, nine + '\0'), std::string("Al\0", 3)), "name longer than 8 characters"},
      {"login name without NUL", login, {'K', 0, 'A', 'l'}, "string without its NUL"},
      {"client text empty", clientText, {}, "string without its NUL"},
      {"client text of 128", clientText, WithText({}, text128 + '\0'), "text longer than 127 characters"},
      {"client text without NUL", clientText, {'h', 'i'}, "string without its NUL"},
      {"login reply empty", reply, {}, "payload too short"},
      {"login reply result 3", reply, {3}, "login result out of range"},
      {"accepted login without its values", reply, {0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0}, "payload too short"},
      {"server text of one byte", serverText, {0}, "string without its NUL"},
      {"server text name of 9", serverText, WithText({}, nine + '\0' + "hi" + '\0'), "name longer than 8 characters"},
      {"server text of 128", serverText, WithText({'A', 0}, text128 + '\0'), "text longer than 127 characters"},
      {"joined without bytes", name, {}, "string without its NUL"},
      {"joined name of 9", name, WithText({}, nine + '\0'), "name longer than 8 characters"},
      {"player list empty", playerList, {}, "payload too short"},
      {"player list of 9", playerList, {9, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "more than 8 players"},
      {"player list short of its count", playerList, {2, 'A', 0}, "string without its NUL"},
      {"player list name of 9", playerList, WithText({1}, nine + '\0'), "name longer than 8 characters"},
      {"game list empty", gameList, {}, "payload too short"},
      {"game list of count 0", gameList, {0, 1, 2, 3, 4, 5, 6, 7, 8, 0}, "empty game list"},
      {"game list of 3 holding 2", gameList, threeAnnouncedTwoHeld, "entries do not match the count"},
      {"game list of 1 holding 2", gameList, [&] { Bytes b = threeAnnouncedTwoHeld; b[0] = 1; return b; }(),
       "entries do not match the count"},
      {"game list entry cut short", gameList, {1, 1, 2, 3, 4, 5, 6, 7, 8}, "entries do not match the count"},
      {"game list name without NUL", gameList, lastNameWithoutNul, "string without its NUL"},
      {"game list name of 128", gameList, nameTooLong, "text longer than 127 characters"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.decode(c.payload), c.reason) << c.what;
}

// A NUL that lies beyond the payload, in what the buffer held before, ends no field.
TEST(LobbyFrame, TheNulSearchStaysInsideThePayload) {
  Bytes buffer{'A', 'l', 'i', 0};
  // The view ends just before the NUL at index 3. The same buffer decodes once the view covers all
  // 4 bytes, so the view's length alone decides.
  EXPECT_FALSE(DecodePlayerName(PayloadView(buffer).first(3)));
  EXPECT_FALSE(DecodeClientText(PayloadView(buffer).first(3)));
  EXPECT_TRUE(DecodePlayerName(PayloadView(buffer)));
}

TEST(LobbyError, MessageCarriesAPositiveCodeOnly) {
  struct Case {
    const char* text;
    int code;
    const char* message;
  } cases[] = {
      {"Cannot connect TCP socket", 10061, "Cannot connect TCP socket (Error code 10061)"},
      {"Read error", 1, "Read error (Error code 1)"},
      {"Connection closed", -1, "Connection closed"},
      {"Protocol error", 0, "Protocol error"},
  };
  for (const Case& c : cases) {
    // Code 1 is the smallest that appears in the message; 0 and -1 leave the text as it is.
    EXPECT_EQ(_internal::ListRetrE(c.text, c.code).message, c.message);
    // The code itself is kept unchanged, also when it is 0 or negative and the message would not
    // show it.
    EXPECT_EQ(GameClientE(c.text, c.code).code, c.code);
  }
}
