-- What every track does with the race events. A destroyed pod explodes and lies crashed, then
-- races on: after a short pause it comes back full of life, put upright on the path a little
-- behind where it fell (where its crash puts it). Its race and lap clocks ran through the wreck:
-- its penalty is the time lost and the ground the others gain meanwhile. In a network race each
-- station rules its own pod, and a destroyed pod is out of that race (every station ranks it after
-- those who finished, and nothing brings it back): its station shows the blast and, after the same
-- pause, ends its race as a player who quits.
GlobalTracks = {}

RESPAWN_PAUSE = 2

function GlobalTracks.Init(self)
  -- The pods destroyed and not yet back, in the order they died: a queue from first to last.
  DeadPods = {first = 1, last = 0}
  Explosions = {}
  ChargeSon("Explosion")
end

-- 1: a pod died.
function GlobalTracks.Notify(self, event, param)
  if event ~= 1 then return end
  local name = LastDeadPod
  if name == nil then return end
  local netType = getNetGameType()
  if netType ~= nil and netType ~= "" then
    -- A network game that ends here (the host gone, this station dropped) takes the pod with it:
    -- that player is told why on the multiplayer screen, not sent to the results.
    if name == GetNamePlayer1() and mustLeaveNetGame() ~= 1 then
      GlobalTracks.Explode(name)
      StartClockTrackGlobal(RESPAWN_PAUSE, 2)
    end
    return
  end
  DeadPods.last = DeadPods.last + 1
  DeadPods[DeadPods.last] = name
  GlobalTracks.Explode(name)
  -- The crash chooses where on the track's path the pod comes back; the wreck itself drifts on
  -- unbraked until then (nothing brakes a dead pod).
  SignalCrash(name)
  StartClockTrackGlobal(RESPAWN_PAUSE, 1)
end

-- The dead pod's blast, its sound, and a word on the screen when it is the player's.
function GlobalTracks.Explode(name)
  if Explosions[name] == nil then
    Explosions[name] = loadSFX(name, name .. "explode", "sfx_explode")
  end
  if Explosions[name] ~= nil then startSFX(Explosions[name]) end
  JoueSon3D("Explosion", name, 0, -1)
  if name == GetNamePlayer1() then
    -- At once, for two seconds, then fading out over one (the display counts whole seconds):
    -- amber, which reads over the sky, the road and the grass, above the pod.
    SetFadeTextIndexIG(405, 40, 255, 200, 40, 255, 0, 2, 1, -1, 300)
  end
end

-- 1: the pod that died first of those waiting comes back, and the crash it died in puts it on
-- the track. 2: the network station whose pod was destroyed quits its race, as the pause menu does.
function GlobalTracks.Clock(self, param)
  if param == 2 and mustLeaveNetGame() ~= 1 then SetGlobalVariable("QuitRace", 1) end
  if param ~= 1 then return end
  if DeadPods.first > DeadPods.last then return end
  local name = DeadPods[DeadPods.first]
  DeadPods[DeadPods.first] = nil
  DeadPods.first = DeadPods.first + 1
  if IsPod(name) ~= 1 then return end
  ResurectEntity(name, 1, 1)
  NotifyToEntity(name, 35, -1)
end
