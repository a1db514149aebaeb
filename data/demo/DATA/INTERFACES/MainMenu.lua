-- The demo's main menu: play alone or race other machines on the LAN (each through the profile
-- screen when no player is chosen yet), the profiles, the options, and quitting the game (Escape
-- asks first).
MainMenu = {}

function MainMenu.Init(self)
  LoadSavedDataOnce()
  self.menu = Menu.New("SKYVOLTA DEMO", {
    {text = "PLAY", go = "play"},
    {text = "MULTIPLAYER", go = "multi"},
    {text = "PROFILE", go = "menu_profile"},
    {text = "OPTIONS", go = "menu_options"},
    {text = "QUIT", go = "quit"},
  })
end

function MainMenu.Update(self)
  local player = GetPlayerName()
  if player ~= nil and player ~= "" then
    PrintStringAt(40, 60, "PILOT: " .. player, "AB16", 16, 185, 200, 215, 255, 185, 200, 215, 255)
  end
  if Menu.Asking(self, 220, 380) then return end
  Menu.Draw(self.menu, 220, 380)
  local line, key = Menu.Step(self.menu)
  if key == "back" then
    Menu.Ask(self, "QUIT THE GAME?", QuitGame)
    return
  end
  if line == nil or key ~= "enter" then return end
  if line.go == "quit" then
    QuitGame()
  elseif line.go == "play" or line.go == "multi" then
    -- The profile screen goes on to the screen chosen here once a player is chosen.
    local screen = "menu_track"
    if line.go == "multi" then screen = "Menu_Multi" end
    SetGlobalVariable("AfterProfile", (screen == "Menu_Multi") and 1 or 0)
    if player == nil or player == "" then LoadInterface("menu_profile") else LoadInterface(screen) end
  else
    SetGlobalVariable("AfterProfile", 0)
    LoadInterface(line.go)
  end
end

function MainMenu.End(self)
end
