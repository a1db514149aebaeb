-- The Arcade mode: a race on the demo track, against three computer pods ahead of the player on
-- the grid's other column unless the race menu asked for a race alone.
Arcade = {}

function Arcade.Init(self)
  SetGlobalVariable("RaceMode", 2)
  SetGlobalVariable("RaceWon", 0)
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

-- The race ends as won once the player's pod has run the track's laps, or as lost when the pause
-- menu asked to quit; the result screen follows.
function Arcade.Update(self)
  if GetGlobalVariable("QuitRace") == 1 then
    SetGlobalVariable("QuitRace", 0)
    LoadInterface("menu_results")
    LooseRace()
  elseif GetGlobalVariable("RaceWon") == 0 and (PodLaps["Player1"] or 0) >= 3 then
    SetGlobalVariable("RaceWon", 1)
    LoadInterface("menu_results")
    WinRace()
  end
end

function Arcade.End(self)
end
