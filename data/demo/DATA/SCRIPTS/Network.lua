-- A network race on the demo track: every station races its own pod for three laps. A station
-- whose pod has run them stops racing; once every station has stopped, each ends the race and
-- shares its results, which every station ranks alike.
Network = {}

function Network.Init(self)
  SetGlobalVariable("RaceWon", 0)
  SetGlobalVariable("AllStopped", 0)
  StartRace("Demo")
end

function Network.Update(self)
  if GetGlobalVariable("RaceWon") == 0 and GetPodCurrentLap("Player1") >= 3 then
    SetGlobalVariable("RaceWon", 1)
    StopRace()
  end
  -- AllStopped: every station has stopped racing (the track's race event 4).
  if GetGlobalVariable("RaceWon") == 1 and GetGlobalVariable("AllStopped") == 1 then
    SetGlobalVariable("RaceWon", 2)
    WinRace()
  end
end

function Network.End(self)
end
