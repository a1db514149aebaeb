-- Player profiles: a new one (saved at once under the next free number), the saved ones to
-- load (Enter) or delete (Tab), and the way back. A chosen profile goes on to the race screen, or
-- to the multiplayer screen when the main menu came here for it.
ProfileMenu = {}

function ProfileMenu.Next()
  if GetGlobalVariable("AfterProfile") == 1 then return "Menu_Multi" end
  return "menu_track"
end

function ProfileMenu.Build(self)
  local lines = {{text = "NEW PROFILE", act = "new"}}
  local count = BuildPlayerSaveList(0)
  for i = 0, count - 1 do
    GoToPlayerSaveAt(i)
    lines[#lines + 1] = {text = GetPlayerNamePSI() .. "  (" .. GetPodNumPSI() .. " pods)", act = "load",
                         save = GetPlayerSaveNamePSI()}
  end
  lines[#lines + 1] = {text = "BACK", act = "back"}
  self.menu = Menu.New("PROFILES", lines)
end

function ProfileMenu.Init(self)
  ProfileMenu.Build(self)
end

function ProfileMenu.Update(self)
  PrintStringAt(40, 60, "ENTER: CHOOSE   TAB: DELETE", "AB16", 16, 185, 200, 215, 255, 185, 200, 215, 255)
  Menu.Draw(self.menu, 180, 400)
  local line, key = Menu.Step(self.menu)
  if line == nil then return end
  if line.act == "back" then
    if key == "enter" then LoadInterface("menu_intro") end
  elseif line.act == "new" then
    if key == "enter" then
      local save = GetFreeSave()
      ClearCurrentPlayerGame()
      SetPlayerName("PILOT " .. save)
      SetSaveMode()
      SavePlayerGame(save)
      LoadInterface(ProfileMenu.Next())
    end
  elseif key == "tab" then
    SetDelMode()
    DelPlayerGame(line.save)
    ProfileMenu.Build(self)
  else
    SetLoadMode()
    if LoadPlayerGame(line.save) == 1 then LoadInterface(ProfileMenu.Next()) end
  end
end

function ProfileMenu.End(self)
end
