-- A network race on the demo track: every station races its own pod for three laps. A station
-- whose pod has run them stops racing; once every station has stopped, each ends the race and
-- shares its results, which every station ranks alike, and shows them. A player who quits from
-- the pause menu stops racing and ends the race at once, as lost.
Network = {}

function Network.Init(self)
  SetGlobalVariable("RaceWon", 0)
  SetGlobalVariable("AllStopped", 0)
  SetGlobalVariable("QuitRace", 0)
  StartRace("Demo")
end

function Network.Update(self)
  local won = GetGlobalVariable("RaceWon")
  if GetGlobalVariable("QuitRace") == 1 and won < 2 then
    SetGlobalVariable("QuitRace", 0)
    SetGlobalVariable("RaceWon", 3)
    if won == 0 then StopRace() end
    LoadInterface("Menu_MultiResults")
    LooseRace()
    return
  end
  if won == 0 and GetPodCurrentLap("Player1") >= 3 then
    SetGlobalVariable("RaceWon", 1)
    StopRace()
  end
  -- AllStopped: every station has stopped racing (the track's race event 4).
  if GetGlobalVariable("RaceWon") == 1 and GetGlobalVariable("AllStopped") == 1 then
    SetGlobalVariable("RaceWon", 2)
    LoadInterface("Menu_MultiResults")
    WinRace()
  end
end

function Network.End(self)
end
