-- The network game's first screen: host a LAN game or join one found on the LAN. The network
-- starts when the screen first opens and stops when the player goes back to the main menu. A
-- client whose game ended (its host left, it was dropped, or its connection was lost) comes back
-- here with ServerDropped set, and is told why.
MultiMenu = {}

function MultiMenu.Init(self)
  if GetGlobalVariable("ServerDropped") == 1 then
    -- The network was shut down when the game ended; why stays said until it starts again.
    SetGlobalVariable("ServerDropped", 0)
    SetGlobalVariable("NetworkOn", 0)
    self.notice = NetGameEndText(GetGlobalVariable("NetGameEnd"))
    SetGlobalVariable("NetGameEnd", 0)
  end
  if GetGlobalVariable("NetworkOn") ~= 1 then
    initNetwork()
    SetGlobalVariable("NetworkOn", 1)
  end
  self.menu = Menu.New("MULTIPLAYER", {
    {text = "HOST A LAN GAME", go = "Menu_MultiHost"},
    {text = "JOIN A LAN GAME", go = "Menu_MultiJoin"},
    {text = "BACK", go = "back"},
  })
end

function MultiMenu.Update(self)
  PrintStringAt(40, 60, "PILOT: " .. (GetPlayerName() or ""), "AB16", 16, 185, 200, 215, 255, 185, 200, 215, 255)
  ShowNotice(self.notice)
  Menu.Draw(self.menu, 180, 380)
  local line, key = Menu.Step(self.menu)
  if key == "back" then line = self.menu.lines[#self.menu.lines] end
  if line == nil or (key ~= "enter" and key ~= "back") then return end
  if line.go == "back" then
    LeaveNetwork()
    LoadInterface("menu_intro")
  else
    LoadInterface(line.go)
  end
end

function MultiMenu.End(self)
end
