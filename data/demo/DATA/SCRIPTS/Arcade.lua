-- The Arcade mode: a race on the demo track, against three computer pods ahead of the player on
-- the grid's other column unless the race menu asked for a race alone.
Arcade = {}

function Arcade.Init(self)
  SetGlobalVariable("RaceMode", 2)
  SetGlobalVariable("RaceFinished", 0)
  SetGlobalVariable("QuitRace", 0)
  if GetGlobalVariable("RaceAlone") ~= 1 then
    CreatePodIa("Player2", "vul.dff", "vul", 1, "Module01", "Module02", "Module03", "IA_Neutre", "Moden", 0)
    CreatePodIa("Player3", "vul.dff", "vul", 3, "Module01", "Module02", "Module03", "IA_Neutre", "Moden", 0)
    CreatePodIa("Player4", "vul.dff", "vul", 5, "Module01", "Module02", "Module03", "IA_Neutre", "Moden", 0)
  end
  -- The race menu's clip plays before the race, when videos are on.
  setVideo("menu", "menu")
  StartRace("Demo")
end

-- The race ends once the player's pod has run the track's laps: the engine has then marked it
-- finished at that crossing of the line and stopped its clocks, and this is the next frame. It is
-- won in first place and lost in any other; the pods still racing keep the ranks they hold. A race
-- that the pause menu asked to quit ends as lost, unfinished. The result screen follows.
function Arcade.Update(self)
  if GetGlobalVariable("QuitRace") == 1 then
    SetGlobalVariable("QuitRace", 0)
    LoadInterface("menu_results")
    LooseRace()
  elseif GetGlobalVariable("RaceFinished") == 0 and Arcade.LapsRun() then
    SetGlobalVariable("RaceFinished", 1)
    StopRace()
    LoadInterface("menu_results")
    if GetPodRank("Player1") == 1 then
      WinRace()
    else
      LooseRace()
    end
  end
end

-- Whether the player's pod has run the laps that the track set (none set: the race runs on).
function Arcade.LapsRun()
  local laps = GetGlobalVariable("RaceLaps")
  return laps > 0 and GetPodCurrentLap("Player1") >= laps
end

function Arcade.End(self)
end
