/*
 * Checks LobbyPasswordSetting with no ini at all, an ini lacking LOBBY_PASSWORD, and one that sets
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/TIniFile.h"
#include "netgame/LobbySettings.h"

TEST(LobbySettings, ThePasswordComesFromNetworkIniElseItsDefault) {
  EXPECT_EQ(LobbyPasswordSetting(nullptr), "KLAX");
  TIniFile withoutKey;
  // Other keys are present, so the default expected below answers a missing key, not an empty
  // file.
  const char* text = "META_SERVER_IP 10.0.0.1\nMETA_SERVER_PORT 5555\n";
  withoutKey.Parse(text, static_cast<uint32_t>(std::strlen(text)));
  EXPECT_EQ(LobbyPasswordSetting(&withoutKey), "KLAX");
  TIniFile withKey;
  text = "META_SERVER_IP 10.0.0.1\nLOBBY_PASSWORD Secret7\n";
  withKey.Parse(text, static_cast<uint32_t>(std::strlen(text)));
  EXPECT_EQ(LobbyPasswordSetting(&withKey), "Secret7");
}
