-- Options: sound and music volumes and the commentator's voice, changed with Left and Right and
-- kept in the game file as they change and as the screen is left, so that it may be left any way
-- (Escape, BACK, the window closed).
OptionsMenu = {}

function OptionsMenu.Init(self)
  self.menu = Menu.New("OPTIONS", {
    {text = "", what = "sound"},
    {text = "", what = "music"},
    {text = "", what = "voice"},
    {text = "VIDEO", what = "none", go = "menu_video"},
    {text = "CONTROLS", what = "controls"},
    {text = "BACK", what = "back"},
  })
end

function OptionsMenu.Update(self)
  local lines = self.menu.lines
  lines[1].text = "SOUND VOLUME  " .. GetVolumeSon()
  lines[2].text = "MUSIC VOLUME  " .. GetVolumeMusique()
  if IsVoiceOn() == 1 then lines[3].text = "VOICE  ON" else lines[3].text = "VOICE  OFF" end
  Menu.Draw(self.menu, 160, 400)
  local side = Menu.Side(self.menu)
  if side then
    local step = 10 * side
    local what = lines[self.menu.chosen].what
    if what == "sound" then VolumeSon(math.max(0, math.min(100, GetVolumeSon() + step))) end
    if what == "music" then VolumeMusique(math.max(0, math.min(100, GetVolumeMusique() + step))) end
    if what == "voice" then SetVoice(1 - IsVoiceOn()) end
    if what == "sound" or what == "music" or what == "voice" then SaveGameData() end
  end
  local line, key = Menu.Step(self.menu)
  if line ~= nil and key == "enter" and line.what == "controls" then LoadInterface("menu_controls") end
  if key == "back" or (line ~= nil and key == "enter" and line.what == "back") then
    SaveGameData()
    LoadInterface("menu_intro")
  elseif line ~= nil and key == "enter" and line.go then
    SaveGameData()
    LoadInterface(line.go)
  end
end

function OptionsMenu.End(self)
end
