-- A network race on the demo track: every station races its own pod for three laps; a station
-- whose pod has run them stops racing and shows the results, which every station ranks alike.
Network = {}

function Network.Init(self)
  SetGlobalVariable("RaceWon", 0)
  StartRace("Demo")
end

function Network.Update(self)
  if GetGlobalVariable("RaceWon") == 0 and GetPodCurrentLap("Player1") >= 3 then
    SetGlobalVariable("RaceWon", 1)
    StopRace()
    WinRace()
  end
end

function Network.End(self)
end
