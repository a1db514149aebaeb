-- After a network race: every station's player ranked as every station ranks them, with the race
-- time; results that come in late join the table. A player who did not finish (quit, or lost with
-- its station) has no place and no time: "-". BACK TO THE ROOM goes back to the game's room for
-- the next race; LEAVE THE GAME, or Escape, leaves the game for the multiplayer screen.
-- The way out sits under the title, above the rows, so that the game's eight players fit below.
MultiResultsMenu = {}

function MultiResultsMenu.Init(self)
  self.menu = Menu.New("RACE RESULTS", {{text = "BACK TO THE ROOM", act = "room"}, {text = "LEAVE THE GAME"}})
end

function MultiResultsMenu.Update(self)
  local white = 255
  local y = 310
  local rank = 1
  local found = getFirstResult()
  while found == 1 do
    local time = getResultTime() or "-"
    local place = rank .. "."
    if time == "-" then place = "-" end
    PrintStringAt(120, y, place .. "  " .. (getResultPlayerName() or "") .. "   " .. time, "AB16", 16,
                  white, white, white, 255, white, white, white, 255)
    y = y - 22
    rank = rank + 1
    found = getNextResult()
  end
  if mustLeaveNetGame() == 1 then ShowNotice(NetGameEndText(GetGlobalVariable("NetGameEnd"))) end
  Menu.Draw(self.menu, 120, 420)
  local line, key = Menu.Step(self.menu)
  if line ~= nil and key == "enter" and line.act == "room" and mustLeaveNetGame() ~= 1 then
    LoadInterface("Menu_MultiRoom")
  elseif line ~= nil and (key == "enter" or key == "back") then
    LeaveNetwork()
    LoadInterface("Menu_Multi")
  end
end

function MultiResultsMenu.End(self)
end
