// One copy of the demo game in a process of its own, headless, played from its menus by key
// presses as a player would: through the main menu's MULTIPLAYER to hosting a LAN game with a
// password ("host"), or to the list of LAN games, a wrong password, then the right one ("join").
// In the game's room the joiner says "HI" and the host starts the race once it sees the joiner
// listed by name, ready, and its line; in the race each player quits from the pause menu (the host first), sees
// the result table and leaves the game for the multiplayer screen with LEAVE THE GAME, below BACK
// TO THE ROOM (the joiner first, so that the host's leaving does not drop it from the table). With the roles "host leaves" and "join stays"
// the host leaves the game from its result screen at once while the joiner races on, which
// takes the joiner back to the multiplayer screen, told that its host left; with "host leaves
// room" the host leaves the game from the room instead of starting, with "host closes" it
// ends the program there (as when its window is closed), and with "host dies" it is done there,
// for the test to kill it (SIGKILL: as a crash or a machine switched off, nothing said to the
// others). With the word "arcade" in the role,
// the player goes on from the multiplayer screen back to the main menu and plays an Arcade race
// of the demo track. Three roles play only the menus: "host alone" leaves the game from its room
// once a joiner came in and left again; "join leaves room hosts" joins with the right password at
// once, leaves the game from the room once it lists both players, then hosts a game without a
// password under the host screen's own name (again while that screen refuses it: every copy here
// speaks on the one port, which the first game holds until it ends), and is done once its room
// lists two players; "join open" scans the list (REFRESH) until that game shows, joins it and is
// done once its room lists two players, or once the join is refused. The joiner of "join leaves
// room hosts" leaves the room by Escape and YES on the question it asks. With a word "name=<NAME>"
// the player has a profile of that name, saved before the game showed its first screen, and chooses
// it on the profile screen; else it makes a new one there. With the word "pad" the player has a pad
// and works the game's name, the password and the chat line with it: A chooses the line and keeps
// the text, and a first text typed on each (the joiner's wrong password excepted) is dropped with B.
// With the word "asks" the player, as it comes into the room, presses Escape and answers the
// question the room asks with Escape again. With the word "again" the player goes from its first
// result screen back to the room (BACK TO THE ROOM), where the host starts a second race once the
// joiner is ready; both race it as the first and leave from its result screen. Arguments: the middleware's port and the role. It
// reports, one line each:
//   READY                       at start
//   PROFILE <1>                 the profile of the name given was saved
//   SCREEN <name>               each menu screen shown ("race" in a race)
//   LIST <line>                 the join list's line of the game to join ("join open"), and again
//                               after a refused join
//   JOIN <notice>               the join screen's notice after a refused join
//   LOG <line>                  the network game's log lines of hosting, joining and pods
//   ROOM <player>;<player>...   the room's players as listed, when they change
//   CHAT <line>                 each chat line the room shows
//   QUESTION <title>            the question the room asked at Escape ("asks")
//   STAYED                      the player is still in the room, no question asked, after Escape
//                               on the question ("asks")
//   RACING <local pod>          the race's "go"
//   RESULT <name> <time>        the result screen's rows
//   NOTICE <text>               the multiplayer screen's notice when it comes back there
//   ARCADE <pod>                the player's pod in the Arcade race ("arcade")
//   DONE                        back on the multiplayer screen, in the Arcade race, or at the end of
//                               a role that plays only the menus
// and then waits for "leave" (or the end of its input) to end.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>

#include "core/GameState.h"
#include "frontend/TInterfaceMenu.h"
#include "game/LanNode.h"
#include "game/MenuScreen.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "script/TScriptObject.h"
#include "support/VirtualPad.h"

namespace {

using lannode::Clock;
using lannode::Lua;
using lannode::Keys;
using netduptest::Report;

std::string Screen() {
  if (gGameState != 1) return "race";
  return gTInterfaceMenu ? gTInterfaceMenu->currentInterface : "";
}

// The room's players as the room lists them: the network's player rows.
std::string RoomPlayers() {
  std::string players;
  for (bool found = Lua("getFirstPlayer()") == "1"; found; found = Lua("getNextPlayer()") == "1")
    players += (players.empty() ? "" : ";") + Lua("getPlayerName()");
  return players;
}

// How many players the room lists.
int Listed(const std::string& room) { return room.empty() ? 0 : 1 + static_cast<int>(std::count(room.begin(), room.end(), ';')); }
// The name the host screen gives a game.
const std::string kOpenGame = "DEMO RACE";

// Moves the menu's choice from one line to another with the arrow keys, then chooses it.
void Choose(Keys& keys, int from, int to) {
  for (; from < to; ++from) keys.Tap(SDL_SCANCODE_DOWN);
  for (; from > to; --from) keys.Tap(SDL_SCANCODE_UP);
  keys.Tap(SDL_SCANCODE_RETURN);
}

// What the player does, by the words of the node's role.
struct Role {
  explicit Role(const std::string& words)
      : host(words.rfind("host", 0) == 0),
        leaves(Has(words, "leaves")),
        stays(Has(words, "stays")),
        leavesRoom(Has(words, "room")),
        closes(Has(words, "closes")),
        dies(Has(words, "dies")),
        arcade(Has(words, "arcade")),
        alone(Has(words, "alone")),
        hosts(Has(words, "hosts")),
        open(Has(words, "open")),
        pad(Has(words, "pad")),
        asks(Has(words, "asks")),
        again(Has(words, "again")),
        name(Word(words, "name=")) {}
  static bool Has(const std::string& words, const char* word) { return words.find(word) != std::string::npos; }
  // The rest of the word that starts so, or "".
  static std::string Word(const std::string& words, const char* start) {
    const size_t at = words.find(start);
    if (at == std::string::npos) return "";
    const size_t from = at + std::char_traits<char>::length(start);
    return words.substr(from, words.find(' ', from) - from);
  }
  bool host, leaves, stays, leavesRoom, closes, dies, arcade, alone, hosts, open, pad, asks, again;
  std::string name;
};

bool Interesting(const std::string& line) {
  for (const char* word : {"Game started", "Joining the game", "Wrong password", "LAN Game joined", "Game created", "pod definition", "pod redefinition"})
    if (line.find(word) != std::string::npos) return true;
  return false;
}

int Play(const Role& role, SDL_Joystick* pad) {
  Keys keys(pad);
  // Enter, or the pad's A: a line chosen, a typed text kept.
  const auto enter = [&] { role.pad ? keys.Press(SDL_CONTROLLER_BUTTON_A) : keys.Tap(SDL_SCANCODE_RETURN); };
  // The pad player types a text on the chosen entry line and drops it with B.
  const auto typeAndDrop = [&](const std::string& text) {
    if (!role.pad) return;
    enter();
    keys.Type(text);
    keys.Press(SDL_CONTROLLER_BUTTON_B);
  };
  std::set<std::string> done;  // the screens whose keys were given
  std::string shown, room;
  bool host = role.host;
  int chatLines = 0;
  bool racing = false, refused = false, resultsShown = false, visited = false;
  int results = 0;  // result screens left
  const Clock::time_point end = Clock::now() + std::chrono::seconds(150);
  while (Clock::now() < end) {
    keys.Step();
    lannode::Frame();
    const std::string screen = Screen();
    if (screen != shown) {
      shown = screen;
      Report("SCREEN " + screen);
      // Each race has its start, its "go", its quit and its result screen.
      if (screen == "Menu_MultiResults") racing = resultsShown = false;
    }
    if (screen == "Menu_MultiRoom") {
      const std::string players = RoomPlayers();
      if (players != room) Report("ROOM " + (room = players));
      for (; Lua("GetLastChatLine()") == std::to_string(chatLines); ++chatLines)
        Report("CHAT " + Lua("GetChatLineAt(" + std::to_string(chatLines) + ")"));
    }
    if (screen == "race" && !racing && gNetRacing && gTEntityManager && gTEntityManager->player1 &&
        !static_cast<TEntityPod*>(gTEntityManager->player1)->raceClock.stopped) {
      racing = true;
      Report("RACING " + gTEntityManager->player1->name);
    }
    if (!keys.Idle()) continue;
    const bool first = done.insert(screen).second;
    if (screen == "menu_intro" && first) {
      // A player's profile of that name, saved before: no player is chosen yet.
      if (!role.name.empty())
        Report("PROFILE " + Lua("(function() ClearCurrentPlayerGame() SetPlayerName('" + role.name +
                                "') SetSaveMode() local saved = SavePlayerGame(GetFreeSave()) "
                                "ClearCurrentPlayerGame() return saved end)()"));
      keys.Tap(SDL_SCANCODE_DOWN);  // MULTIPLAYER: no profile chosen yet, so the profile screen first
      keys.Tap(SDL_SCANCODE_RETURN);
    } else if (screen == "menu_profile" && first) {
      if (!role.name.empty()) {
        keys.Tap(SDL_SCANCODE_DOWN);    // the saved profile, below NEW PROFILE
        keys.Tap(SDL_SCANCODE_RETURN);  // then the multiplayer screen
      } else {
        keys.Tap(SDL_SCANCODE_RETURN);  // NEW PROFILE, its name left to the game: "PILOT 1"
        keys.Tap(SDL_SCANCODE_RETURN);  // then the multiplayer screen
      }
    } else if (screen == "Menu_Multi" && first) {
      if (!host) keys.Tap(SDL_SCANCODE_DOWN);  // JOIN A LAN GAME
      keys.Tap(SDL_SCANCODE_RETURN);           // or HOST A LAN GAME
    } else if (screen == "Menu_Multi" && role.hosts && !host && done.count("Menu_MultiRoom")) {
      host = true;
      keys.Tap(SDL_SCANCODE_UP);      // HOST A LAN GAME, above JOIN where the cursor was left
      keys.Tap(SDL_SCANCODE_RETURN);  // the next game
    } else if (screen == "Menu_Multi" && done.count("Menu_MultiRoom") && done.insert("back").second) {
      Report("NOTICE " + Lua(gametest::MenuScreenObject() + ".notice"));
      if (!role.arcade) {
        Report("DONE");
        return 0;
      }
      keys.Tap(SDL_SCANCODE_DOWN);  // BACK to the main menu
      keys.Tap(SDL_SCANCODE_DOWN);
      keys.Tap(SDL_SCANCODE_RETURN);
    } else if (screen == "menu_intro" && done.count("back") && done.insert("play").second) {
      keys.Tap(SDL_SCANCODE_UP);      // PLAY, above MULTIPLAYER where the cursor was left
      keys.Tap(SDL_SCANCODE_RETURN);  // the profile is chosen, so the race screen
    } else if (screen == "menu_track" && first) {
      keys.Tap(SDL_SCANCODE_RETURN);  // ARCADE - DEMO TRACK
    } else if (screen == "race" && done.count("play") && gTEntityManager && gTEntityManager->player1) {
      Report("ARCADE " + gTEntityManager->player1->name);
      Report("DONE");
      return 0;
    } else if (screen == "Menu_MultiHost" && role.hosts) {
      // CREATE THE GAME, below the name and the password; again after "THE GAME CANNOT BE CREATED".
      if (first) {
        keys.Tap(SDL_SCANCODE_DOWN);
        keys.Tap(SDL_SCANCODE_DOWN);
      }
      if (first || Lua(gametest::MenuScreenObject() + ".notice") != "nil") keys.Tap(SDL_SCANCODE_RETURN);
    } else if (screen == "Menu_MultiHost" && first) {
      typeAndDrop("JUNK");  // GAME NAME
      enter();
      keys.Type("NETRACE");
      enter();
      keys.Tap(SDL_SCANCODE_DOWN);  // PASSWORD
      typeAndDrop("PW1");
      enter();
      keys.Type("PW7");
      enter();
      keys.Tap(SDL_SCANCODE_DOWN);  // CREATE THE GAME
      keys.Tap(SDL_SCANCODE_RETURN);
    } else if (screen == "Menu_MultiJoin" && role.open) {
      // The open game once the list shows it, else REFRESH, below the games; a refusal ends the role.
      const std::string object = gametest::MenuScreenObject();
      const std::string lines = object + ".menu.lines[";
      const int games = std::atoi(Lua(object + ".games").c_str());
      const int chosen = std::atoi(Lua(object + ".menu.chosen").c_str());
      int line = games + 1;
      for (int i = 1; i <= games; ++i)
        if (Lua(lines + std::to_string(i) + "].title") == kOpenGame) line = i;
      const std::string listed = line > games ? "" : "LIST " + Lua(lines + std::to_string(line) + "].text");
      const std::string notice = Lua(object + ".notice");
      if (notice != "nil") {
        Report("JOIN " + notice);
        if (!listed.empty()) Report(listed);  // as the list scanned again after the refusal shows it
        Report("DONE");
        return 0;
      }
      if (line > games) {
        Choose(keys, chosen, line);
      } else if (done.insert("open").second) {
        Report(listed);
        Choose(keys, chosen, line);
      }
    } else if (screen == "Menu_MultiJoin") {
      // The game, once the list shows it: first with a wrong password, then the right one (at once
      // for a joiner that hosts the next game).
      const std::string object = gametest::MenuScreenObject();
      const std::string notice = Lua(object + ".notice");
      if (!refused && notice != "nil") {
        refused = true;
        Report("JOIN " + notice);
      }
      const bool right = refused || role.hosts;
      const bool listed = Lua("string.sub(" + object + ".menu.lines[1].text, 1, 7) == 'NETRACE' and 1 or 0") == "1";
      if (listed && Lua(object + ".editing == nil and 1 or 0") == "1" && done.insert(right ? "right" : "wrong").second) {
        if (!right) typeAndDrop("PW9");
        enter();
        keys.Type(right ? "PW7" : "PW8");
        enter();
      }
    } else if (screen == "Menu_MultiRoom" && role.asks && !done.count("stayed")) {
      // Escape, then Escape again on the question the room asks.
      const std::string asking = gametest::MenuScreenObject() + ".asking";
      const std::string question = Lua(asking + " and " + asking + ".title or ''");
      if (done.insert("escape").second) {
        keys.Tap(SDL_SCANCODE_ESCAPE);
      } else if (!question.empty() && done.insert("asked").second) {
        Report("QUESTION " + question);
        keys.Tap(SDL_SCANCODE_ESCAPE);
      } else if (question.empty() && done.count("asked")) {
        done.insert("stayed");
        Report("STAYED");
      }
    } else if (screen == "Menu_MultiRoom" && role.alone) {
      // LEAVE THE GAME, below START THE RACE and SAY, once the joiner who came in has left.
      visited = visited || Listed(room) == 2;
      if (visited && Listed(room) == 1 && done.insert("alone").second) Choose(keys, 1, 3);
    } else if (screen == "Menu_MultiRoom" && !host && role.leavesRoom) {
      // Escape, then YES on the question the room asks (NO is chosen first).
      if (Listed(room) == 2 && done.insert("leave").second) {
        keys.Tap(SDL_SCANCODE_ESCAPE);
        keys.Tap(SDL_SCANCODE_DOWN);
        keys.Tap(SDL_SCANCODE_RETURN);
      }
    } else if (screen == "Menu_MultiRoom" && (role.hosts || role.open)) {
      if (Listed(room) == 2) {
        Report("DONE");
        return 0;
      }
    } else if (screen == "Menu_MultiRoom" && !host && done.insert("say").second) {
      typeAndDrop("NO");  // SAY
      enter();
      keys.Type("HI");
      enter();
    } else if (screen == "Menu_MultiRoom" && host && chatLines > 0 && Listed(room) == 2 &&
               Lua(gametest::MenuScreenObject() + ".menu.lines[1].text") == "START THE RACE" &&
               done.insert("start" + std::to_string(results)).second) {
      if (role.closes) {
        ExitGame();
        Report("DONE");
        return 0;
      }
      if (role.dies) {
        Report("DONE");  // and the test kills it
        return 0;
      }
      if (role.leavesRoom) {
        keys.Tap(SDL_SCANCODE_DOWN);  // LEAVE THE GAME, below SAY
        keys.Tap(SDL_SCANCODE_DOWN);
      }
      keys.Tap(SDL_SCANCODE_RETURN);  // START THE RACE, offered once the joiner is ready
    } else if (screen == "race" && racing && !role.stays &&
               (host || NetStationStopped(1)) && done.insert("quit" + std::to_string(results)).second) {
      // The host quits first; the joiner once the host has stopped racing.
      keys.Tap(SDL_SCANCODE_ESCAPE);  // the pause menu
      keys.Tap(SDL_SCANCODE_DOWN);    // QUIT RACE
      keys.Tap(SDL_SCANCODE_RETURN);
    } else if (screen == "Menu_MultiResults" && !resultsShown &&
               (!host || role.leaves || (role.again && results == 0) || Lua("getNetNbConnectedPlayers()") == "1")) {
      // The table as the screen shows it, then BACK TO THE ROOM after a first race ("again"), else
      // LEAVE THE GAME below it: the joiner first, the host once alone.
      resultsShown = true;
      for (bool found = Lua("getFirstResult()") == "1"; found; found = Lua("getNextResult()") == "1")
        Report("RESULT " + Lua("getResultPlayerName()") + " " + Lua("getResultTime()"));
      Choose(keys, 1, role.again && results == 0 ? 1 : 2);
      ++results;
    }
  }
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (!lannode::SetUpStation(argc, argv, Interesting)) return 2;
  const Role role(argv[2]);
  testsupport::TempDir dir;
  if (!lannode::WriteGame(dir.Path(), "StartInterface 1\nNoVideo 1\nDisplayInfo 0\nCompteARebourd 1\n") ||
      !lannode::StartGame(dir.Path(), true))
    return 2;
  // The pad, plugged in once the game runs, joins its devices at the next frame.
  testsupport::VirtualPad pad;
  if (role.pad && (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0 || !pad.Plug("Menu Pad", 6, 15, 0))) return 2;
  Report("READY");
  const int result = Play(role, pad.handle);
  if (result != 0) Report("FAILED " + std::to_string(result) + " on " + Screen());
  for (std::string line; std::getline(std::cin, line) && line != "leave";) {
  }
  ExitGame();
  os::StopEvents();
  std::_Exit(result);
}
