-- The race to run on the demo track: Arcade against three computer pods or alone, with the
-- track's best race time and best lap in that mode, a race alone's apart.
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
    local record = TrackBestRecord(line.alone)
    PrintStringAt(40, 60, "BEST RACE: " .. TrackMenu.Best(1, line.mode, record), "AB16", 16, 185, 200, 215, 255,
                  185, 200, 215, 255)
    PrintStringAt(40, 40, "BEST LAP:  " .. TrackMenu.Best(0, line.mode, record), "AB16", 16, 185, 200, 215, 255,
                  185, 200, 215, 255)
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

-- A best time of the track with its holder; "-" while nobody holds it (a track raced by nobody
-- yet, or a lap time before any race was run to its end).
function TrackMenu.Best(slot, mode, record)
  local holder = GetTrackBestName(slot, mode, record)
  if holder == nil or holder == "" then return "-" end
  return (GetTrackBestValue(slot, mode, record) or "-") .. "  " .. holder
end

function TrackMenu.End(self)
end
