-- The Arcade mode: the demo game goes straight into a race on the demo track, against three
-- computer pods ahead of the player on the grid's other column.
Arcade = {}

function Arcade.Init(self)
  CreatePodIa("Player2", "vul.dff", "vul", 1, "Module01", "Module02", "Module03", "IA_Neutre", "Moden", 0)
  CreatePodIa("Player3", "vul.dff", "vul", 3, "Module01", "Module02", "Module03", "IA_Neutre", "Moden", 0)
  CreatePodIa("Player4", "vul.dff", "vul", 5, "Module01", "Module02", "Module03", "IA_Neutre", "Moden", 0)
  StartRace("Demo")
end

function Arcade.Update(self)
end

function Arcade.End(self)
end
