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
    if getNetGameStatus() ~= "1" then text = text .. "  CLOSED" end
    lines[#lines + 1] = {text = text, game = index, title = title, password = password}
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
  if line.password then
    self.notice = "REFUSED: WRONG PASSWORD, OR THE GAME IS FULL"
  else
    self.notice = "REFUSED: THE GAME IS FULL OR GONE"
  end
  -- A refused join starts the network again, which forgets the games found.
  MultiJoinMenu.Scan(self)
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
