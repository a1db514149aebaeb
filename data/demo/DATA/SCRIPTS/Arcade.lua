-- The Arcade mode: the demo game goes straight into a race on the demo track.
Arcade = {}

function Arcade.Init(self)
  StartRace("Demo")
end

function Arcade.Update(self)
end

function Arcade.End(self)
end
