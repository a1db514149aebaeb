-- The demo track's script: nothing happens on it yet beyond the race itself.
Demolua = {}

function Demolua.Init(self)
end

function Demolua.Update(self)
end

function Demolua.Notify(self, event, param)
end

function Demolua.End(self)
end
