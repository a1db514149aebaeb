-- Player profiles: a new one, named as the player types it and saved at once under the next free
-- number, the saved ones in the order they were made, to load (Enter) or delete (Tab, after a
-- question), and the way back (Escape too). The screen opens on the profile in play. A chosen
-- profile goes on to the race screen, or to the multiplayer screen when the main menu came here for
-- it. A save that proves damaged is set aside by the game, which says so, and leaves the list.
ProfileMenu = {}

function ProfileMenu.Next()
  if GetGlobalVariable("AfterProfile") == 1 then return "Menu_Multi" end
  return "menu_track"
end

-- Save a before save b: by number, and by name for names that are no numbers.
function ProfileMenu.Before(a, b)
  local x, y = tonumber(a.save), tonumber(b.save)
  if x and y and x ~= y then return x < y end
  return a.save < b.save
end

function ProfileMenu.Build(self)
  local saves = {}
  local count = BuildPlayerSaveList(0)
  for i = 0, count - 1 do
    GoToPlayerSaveAt(i)
    saves[#saves + 1] = {name = GetPlayerNamePSI() or "", save = GetPlayerSaveNamePSI()}
  end
  -- The folder lists the saves in no order; their numbers are given as they are made. (The
  -- scripts have no table library: a few saves are sorted by insertion.)
  for i = 2, #saves do
    local save, j = saves[i], i - 1
    while j >= 1 and ProfileMenu.Before(save, saves[j]) do
      saves[j + 1] = saves[j]
      j = j - 1
    end
    saves[j + 1] = save
  end
  local lines = {{text = "", entry = self.name, act = "new"}}
  for _, save in ipairs(saves) do
    lines[#lines + 1] = {text = save.name, act = "load", save = save.save, name = save.name}
  end
  lines[#lines + 1] = {text = "BACK", act = "back"}
  local menu = Menu.New("PROFILES", lines)
  if self.menu then
    menu.chosen = math.min(self.menu.chosen, #lines)
  elseif (GetPlayerName() or "") ~= "" then
    for i, line in ipairs(lines) do
      if line.save ~= nil and line.save == GetLastGameName() then menu.chosen = i end
    end
  end
  self.menu = menu
end

function ProfileMenu.Init(self)
  self.name = {label = "NEW PROFILE", value = ""}
  ProfileMenu.Build(self)
end

-- A new profile under the typed name, or "PILOT <number>" when none was typed.
function ProfileMenu.Create(self, name)
  local save = GetFreeSave()
  name = name:match("^%s*(.-)%s*$")
  if name == "" then name = "PILOT " .. save end
  ClearCurrentPlayerGame()
  SetPlayerName(name)
  SetSaveMode()
  SavePlayerGame(save)
  LoadInterface(ProfileMenu.Next())
end

function ProfileMenu.Update(self)
  if self.editing then
    self.name.label = "NAME: "
    PrintStringAt(40, 60, "TYPE THE NAME, ENTER: KEEP, ESC: DROP", "AB16", 16, 185, 200, 215, 255, 185, 200, 215, 255)
  else
    self.name.label = "NEW PROFILE"
    local hint = Menu.KeyName("ENTER") .. ": CHOOSE   " .. Menu.KeyName("TAB") .. ": DELETE   " ..
                 Menu.KeyName("ESC") .. ": BACK"
    PrintStringAt(40, 60, hint, "AB16", 16, 185, 200, 215, 255, 185, 200, 215, 255)
  end
  self.menu.lines[1].text = Entry.Text(self, self.name)
  if Menu.Show(self, 180, 400) then return end
  local line, key = Menu.Step(self.menu)
  if line == nil then return end
  if key == "back" or (line.act == "back" and key == "enter") then
    LoadInterface("menu_intro")
  elseif line.act == "new" then
    if key == "enter" then
      self.name.value = ""
      Entry.Start(self, self.name, 15)
    end
  elseif line.act ~= "load" then
    return
  elseif key == "tab" then
    Menu.Ask(self, "DELETE " .. line.name .. "?", function()
      SetDelMode()
      DelPlayerGame(line.save)
      -- The profile in play goes with its save: a race's end would otherwise write it back.
      if line.save == GetLastGameName() then
        ClearCurrentPlayerGame()
        ResetLastGameName()
        SaveGameData()
      end
      ProfileMenu.Build(self)
    end)
  elseif key == "enter" then
    SetLoadMode()
    if LoadPlayerGame(line.save) == 1 then
      -- The game file names the profile in play for the next start.
      SaveGameData()
      LoadInterface(ProfileMenu.Next())
    else
      ProfileMenu.Build(self)
    end
  end
end

function ProfileMenu.Notify(self, code)
  local line, kept = Entry.Finish(self)
  if kept then ProfileMenu.Create(self, line.value) end
end

function ProfileMenu.End(self)
end
