-- The LAN games found by the scan: their names, players and whether they ask for a password.
-- Enter joins the chosen game (after the password, for a game that has one); the list is scanned
-- again on REFRESH, and every few seconds while it is empty (a scan holds the screen for half a
-- second).
MultiJoinMenu = {}

-- Each listed game remembers its place in the games list, which joining asks for.
function MultiJoinMenu.Scan(self)
  local lines = {}
  local index = 0
  local found = getFirstGame("ALL", "ALL", "LAN", 0)
  while found == 1 do
    local title = getNetGameTitle()
    local text = title .. "  " .. getNetNbPlayers() .. "/" .. getNetNbMaxPlayers()
    local password = isPasswordGame() == 1
    if password then text = text .. "  PASSWORD" end
    -- A game takes players in its room (status 1); from its race start to the room's return a race
    -- is on (0); any other status is a game its host has closed.
    local status = getNetGameStatus()
    local full = (tonumber(getNetNbPlayers()) or 0) >= (tonumber(getNetNbMaxPlayers()) or 0)
    if status == "0" then
      text = text .. "  RACE ON"
    elseif status ~= "1" then
      text = text .. "  CLOSED"
    elseif full then
      text = text .. "  FULL"
    end
    lines[#lines + 1] = {text = text, game = index, title = title, password = password, status = status, full = full}
    index = index + 1
    found = getNextGame("ALL", "ALL")
  end
  self.games = #lines
  lines[#lines + 1] = {text = "REFRESH", act = "refresh"}
  lines[#lines + 1] = {text = "BACK", act = "back"}
  local chosen = 1
  if self.menu then chosen = math.min(self.menu.chosen, #lines) end
  self.menu = Menu.New("LAN GAMES", lines)
  self.menu.chosen = chosen
  self.frames = 0
end

function MultiJoinMenu.Init(self)
  self.password = {label = "", value = "", secret = true}
  MultiJoinMenu.Scan(self)
end

function MultiJoinMenu.Join(self, line, password)
  local joined = joinGame(line.game, GetPlayerName() or "", password, "")
  if joined == 1 then
    LoadInterface("Menu_MultiRoom")
    return
  end
  -- A refused join starts the network again, which forgets the games found.
  MultiJoinMenu.Scan(self)
  self.notice = MultiJoinMenu.Refusal(self, line.title, line.password)
end

-- Why a join was refused, from the game as the list found it again: a race on, the game full, or
-- else the password typed for a game that asks one; a game no longer listed has ended.
function MultiJoinMenu.Refusal(self, title, password)
  for _, found in ipairs(self.menu.lines) do
    if found.title == title then
      if found.status == "0" then return "REFUSED: A RACE IS ON, JOIN WHEN IT IS OVER" end
      if found.status ~= "1" then return "REFUSED: THE GAME IS CLOSED" end
      if found.full then return "REFUSED: THE GAME IS FULL" end
      if password then return "REFUSED: WRONG PASSWORD" end
      return "REFUSED BY THE HOST"
    end
  end
  return "REFUSED: THE GAME IS GONE"
end

function MultiJoinMenu.Update(self)
  if self.editing then
    self.password.label = "PASSWORD FOR " .. self.joining.title .. ": "
    PrintStringAt(40, 108, Entry.Text(self, self.password), "AB16", 16, 255, 255, 255, 255, 255, 255, 255, 255)
  elseif self.games == 0 then
    PrintStringAt(40, 108, "NO GAME FOUND YET", "AB16", 16, 185, 200, 215, 255, 185, 200, 215, 255)
    self.frames = self.frames + 1
    if self.frames >= 300 then MultiJoinMenu.Scan(self) end
  end
  ShowNotice(self.notice)
  if Menu.Show(self, 120, 400) then return end
  local line, key = Menu.Step(self.menu)
  if key == "back" then
    LoadInterface("Menu_Multi")
    return
  end
  if line == nil or key ~= "enter" then return end
  self.notice = nil
  if line.act == "back" then
    LoadInterface("Menu_Multi")
  elseif line.act == "refresh" then
    MultiJoinMenu.Scan(self)
  elseif line.password then
    self.joining = line
    self.password.value = ""
    Entry.Start(self, self.password, 9)
  else
    MultiJoinMenu.Join(self, line, "")
  end
end

function MultiJoinMenu.Notify(self, code)
  local _, kept = Entry.Finish(self)
  if kept then MultiJoinMenu.Join(self, self.joining, self.password.value) end
end

function MultiJoinMenu.End(self)
end
