-- The demo track's script: a race of three laps.
Demolua = {}

-- The race camera's views, in the pod's axes (its nose along -y, its top along +z): 0 on the
-- pod's back looking ahead, 1 close behind and above, 2 further back; every camera event uses
-- the same places, and the speed module stretches the chase.
function Demolua.Init(self)
  SetNbLap(3)
  setCameraPositionInMode(0, 0.4, 0.9, 0)
  setCameraTargetInMode(0, -5, 0.3, 0)
  setCameraPositionInMode(0, 5, 2, 1)
  setCameraAmortiInMode(0.9, 1)
  setCameraPositionInMode(0, 9, 3.5, 2)
  setCameraAmortiInMode(0.6, 2)
  for event = 1, 7 do
    cloneCameraConfig(0, event)
  end
  setCamEffectOnTurbo(1)
  -- Every pod starts with the demo's properties, full of life (message 35 with -1).
  for i = 1, 4 do
    LoadPodProperties("Player" .. i, "PODS\\Pod.ini")
    NotifyToEntity("Player" .. i, 35, -1)
  end
end

function Demolua.Update(self)
end

function Demolua.Notify(self, event, param)
end

function Demolua.End(self)
end
