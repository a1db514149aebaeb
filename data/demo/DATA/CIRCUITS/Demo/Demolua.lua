-- The demo track's script: a race of three laps.
Demolua = {}

function Demolua.Init(self)
  SetNbLap(3)
end

function Demolua.Update(self)
end

function Demolua.Notify(self, event, param)
end

function Demolua.End(self)
end
