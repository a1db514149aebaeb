-- The race to run on the demo track: Arcade against three computer pods or alone, with the
-- track's best race time in that mode.
TrackMenu = {}

function TrackMenu.Init(self)
  self.menu = Menu.New("RACE", {
    {text = "ARCADE - DEMO TRACK", mode = 2, alone = 0},
    {text = "ARCADE ALONE - DEMO TRACK", mode = 2, alone = 1},
    {text = "BACK", mode = 0},
  })
end

function TrackMenu.Update(self)
  local line = self.menu.lines[self.menu.chosen]
  if line.mode > 0 then
    -- A track raced by nobody yet has no best race: its record is named by nobody.
    local holder = GetTrackBestName(1, line.mode, "Demo")
    local best = "-"
    if holder ~= nil and holder ~= "" then
      best = (GetTrackBestValue(1, line.mode, "Demo") or "-") .. "  " .. holder
    end
    PrintStringAt(40, 60, "BEST RACE: " .. best, "AB16", 16, 185, 200, 215, 255, 185, 200, 215, 255)
  end
  Controls.Panel(40, 250)
  Menu.Draw(self.menu, 160, 380)
  local chosen, key = Menu.Step(self.menu)
  if key == "back" then
    LoadInterface("menu_intro")
    return
  end
  if chosen == nil or key ~= "enter" then return end
  if chosen.mode == 0 then
    LoadInterface("menu_intro")
  else
    SetGlobalVariable("RaceAlone", chosen.alone)
    StartModeArcade()
  end
end

function TrackMenu.End(self)
end
