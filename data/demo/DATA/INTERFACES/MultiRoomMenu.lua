-- A network game's room: the players of every station with their state, the chat, and the way
-- out (Escape, or a pad's B, asks first: LEAVE THE GAME?, NO chosen). The host starts the race once
-- every other station is ready; a client is ready as soon as it comes in, and starts its race when
-- the host's start reaches it. A client whose host leaves the room goes back to the multiplayer
-- screen, told so. The screen is one column, top down: the game's title and its lines (or the
-- question), the players (eight at most), the chat's five lines; a long game name or line runs to
-- the right, into nothing.
MultiRoomMenu = {}

local kStates = {[0] = "JOINED", [1] = "READY", [2] = "HOST"}

-- The network race of the game's type.
local kStarts = {SOLO = "StartModeNetASOLO", TEAM = "StartModeNetATEAM", FLAG = "StartModeNetAFLAG",
                 FOX = "StartModeNetAFOX"}

function MultiRoomMenu.Init(self)
  self.host = isGameMaster() == 1
  -- The demo's pod, which the host deals to this station at the race start.
  CreatePodPlayer("Player1", "vul.dff", "vul", 8, "Module01", "Module02", "Module03")
  if not self.host then clientReadyToPlay() end
  self.chat = {label = "SAY: ", value = ""}
  local lines = {}
  if self.host then lines[#lines + 1] = {text = "START THE RACE", act = "start"} end
  lines[#lines + 1] = {text = "", entry = self.chat}
  lines[#lines + 1] = {text = "LEAVE THE GAME", act = "leave"}
  self.menu = Menu.New("GAME: " .. (getNetGameTitle() or ""), lines)
end

function MultiRoomMenu.Start(self)
  local start = _G[kStarts[getNetGameType() or ""] or "StartModeNetASOLO"]
  start()
end

function MultiRoomMenu.DrawPlayers(self)
  local white = 255
  PrintStringAt(40, 290, "PLAYERS", "AB16", 20, 255, 255, 70, 255, 255, 255, 70, 255)
  local y = 264
  local found = getFirstPlayer()
  local row = 0
  while found == 1 do
    local text = (getPlayerName() or "") .. "  " .. (kStates[getPlayerState()] or "...")
    if row == 0 then text = text .. "  (YOU)" end
    PrintStringAt(40, y, text, "AB16", 16, white, white, white, 255, white, white, white, 255)
    y = y - 20
    row = row + 1
    found = getNextPlayer()
  end
end

function MultiRoomMenu.DrawChat(self)
  local last = GetLastChatLine()
  for i = 0, last do
    local shade = 185
    if IsLocalChatLine(i) == 1 then shade = 255 end
    PrintStringAt(40, 100 - 20 * i, GetChatLineAt(i) or "", "AB16", 16, shade, shade, 150, 255, shade, shade, 150, 255)
  end
end

-- Out of the game, for the multiplayer screen.
function MultiRoomMenu.Leave()
  LeaveNetwork()
  LoadInterface("Menu_Multi")
end

function MultiRoomMenu.Update(self)
  if not self.host and mustLeaveNetGame() == 1 then
    LeaveNetwork()
    SetGlobalVariable("ServerDropped", 1)
    LoadInterface("Menu_Multi")
    return
  end
  local lines = self.menu.lines
  local players, ready = getNetNbConnectedPlayers(), playersReady() == 1
  for _, line in ipairs(lines) do
    if line.entry then line.text = Entry.Text(self, line.entry) end
    if line.act == "start" then
      line.text = "START THE RACE"
      if players < 2 then
        line.text = line.text .. " (WAITING FOR PLAYERS)"
      elseif not ready then
        line.text = line.text .. " (PLAYERS GETTING READY)"
      end
    end
  end
  MultiRoomMenu.DrawPlayers(self)
  MultiRoomMenu.DrawChat(self)
  ShowNotice(self.notice)
  -- The host's start reaches a client whatever it is doing here, a question asked included.
  if not self.host and masterReadyToRegister() == 1 then
    MultiRoomMenu.Start(self)
    return
  end
  if Menu.Show(self, 40, 430) then return end
  local line, key = Menu.Step(self.menu)
  if key == "back" then
    Menu.Ask(self, "LEAVE THE GAME?", MultiRoomMenu.Leave)
    return
  end
  if line == nil or key ~= "enter" then return end
  if line.entry then
    line.entry.value = ""
    Entry.Start(self, line.entry, 60)
  elseif line.act == "leave" then
    MultiRoomMenu.Leave()
  elseif players >= 2 and ready then
    MultiRoomMenu.Start(self)
  end
end

function MultiRoomMenu.Notify(self, code)
  local line, kept = Entry.Finish(self)
  if kept and line.value ~= "" then setChatMessage(line.value) end
  if line then line.value = "" end
end

function MultiRoomMenu.End(self)
end
