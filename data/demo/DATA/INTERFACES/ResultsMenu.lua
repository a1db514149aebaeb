-- After a race: won or not, the player's place, times and the track's best race time in the
-- mode, kept on disk at once; Enter or Escape goes back to the main menu.
ResultsMenu = {}

-- The pod's place in the last race's finish order, and how many pods raced.
local function FinishPlace(name)
  local place, pods = nil, 0
  for rank = 1, 8 do
    local pod = GetPodAtRank(rank)
    if pod ~= nil then
      pods = pods + 1
      if pod == name then place = rank end
    end
  end
  return place, pods
end

function ResultsMenu.Init(self)
  self.mode = GetGlobalVariable("RaceMode")
  self.record = TrackBestRecord(GetGlobalVariable("RaceAlone"))
  -- Won only in first place; a race run to its end has a race time, one quit has none.
  self.won = PlayerWin() == 1
  self.finished = GetGlobalVariable("RaceFinished") == 1
  self.place, self.pods = FinishPlace("Player1")
  SaveGameData()
  local save = GetLastGameName()
  if save ~= nil and save ~= "" then
    SetSaveMode()
    SavePlayerGame(save)
  end
  -- The won or over heading stands for the screen's title: the menu's line alone sits below the results.
  self.menu = Menu.New("", {{text = "MAIN MENU"}})
end

function ResultsMenu.Update(self)
  local white = 255
  if self.won then
    PrintStringAt(160, 330, "RACE WON", "AB16", 24, 255, 255, 70, 255, 255, 255, 70, 255)
  else
    PrintStringAt(160, 330, "RACE OVER", "AB16", 24, 255, 255, 70, 255, 255, 255, 70, 255)
  end
  if self.place ~= nil then
    PrintStringAt(160, 310, "RANK       " .. self.place .. "/" .. self.pods, "AB16", 16, white, white, white, 255,
                  white, white, white, 255)
  end
  local raceTime = "-"
  if self.finished then raceTime = GetPodStat("Player1", 10) or "-" end
  PrintStringAt(160, 290, "RACE TIME  " .. raceTime, "AB16", 16, white, white, white, 255,
                white, white, white, 255)
  -- No lap run to its end: "-", as for the race time.
  local bestLap = GetPodStat("Player1", 1)
  if bestLap == nil or string.sub(bestLap, 1, 1) == "-" then bestLap = "-" end
  PrintStringAt(160, 266, "BEST LAP   " .. bestLap, "AB16", 16, white, white, white, 255, white, white, white, 255)
  -- The track's best race time once a race was finished there, else its best final rank.
  local slot, label = 1, "TRACK BEST "
  local holder = GetTrackBestName(1, self.mode, self.record)
  if holder == nil or holder == "" then slot, label = 4, "TRACK BEST RANK " end
  local best = GetTrackBestValue(slot, self.mode, self.record)
  if best ~= nil then
    PrintStringAt(160, 230, label .. best .. "  " .. GetTrackBestName(slot, self.mode, self.record), "AB16", 16,
                  185, 200, 215, 255, 185, 200, 215, 255)
  end
  Menu.Draw(self.menu, 160, 180)
  local line, key = Menu.Step(self.menu)
  if line ~= nil and (key == "enter" or key == "back") then LoadInterface("menu_intro") end
end

function ResultsMenu.End(self)
end
