-- The demo track's script: a race of three laps.
Demolua = {}

-- The race camera's views, in the pod's axes (its nose along -y, its top along +z): 0 on the
-- pod's back looking ahead, 1 close behind and above, 2 further back; every camera event uses
-- the same places, and the speed module stretches the chase.
function Demolua.Init(self)
  -- The modes end the race on the laps that the track sets.
  SetNbLap(3)
  SetGlobalVariable("RaceLaps", 3)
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
  -- The player's pod: its shadow on the road, its exhaust, its own light, smoke once damaged and
  -- sparks where it scrapes a wall.
  shadow("Player1", "shadow.dff")
  if loadSFX("Player1", "exhaust", "sfx_exhaust") then
    startSFX("exhaust")
  end
  podlight("Player1")
  damages("Player1", "sfx_dmg")
  sparks("Player1", "sfx_sparks")
  -- A streak of light on the mill's blade, and an arrow over the first checkpoint.
  if loadSFX("mill", "millflare", "sfx_millflare") then startSFX("millflare") end
  if loadSFX("check_post", "checkpoint", "sfx_checkpoint") then startSFX("checkpoint") end
  -- Every pod starts with the demo's properties, full of life (message 35 with -1).
  for i = 1, 4 do
    LoadPodProperties("Player" .. i, "PODS\\Pod.ini")
    NotifyToEntity("Player" .. i, 35, -1)
  end
  Demolua.CreateEvents()
  -- In a network race every other pod carries an arrow, red for team 1 in a TEAM or FLAG game,
  -- and FLAG and FOX games point at the flag's holder.
  local netType = getNetGameType()
  if netType ~= nil and netType ~= "" then
    DisplayArrowOnPods()
    if netType == "FLAG" or netType == "FOX" then DisplayFlagPos() end
  end
end

-- The track's events: a push for the pods up the start straight's far end; on the back straight
-- a mill sweeping half the road, rocks dropping once a pod comes near, a jump, a block sliding
-- across the road and a gate that lets pods through every other two seconds.
function Demolua.CreateEvents()
  ForceFieldCreateEvent("Wind", "wind_zone", 30, 0, 0, 0, 0, 1, 1)
  StartEvent("Wind")

  CreateEventRotativeObject("Mill", "mill_pivot", 0, 1, 0)
  RotativeObjectAttachEntity("Mill", "mill", 1.5)
  StartEvent("Mill")

  CreateEventFallingObjects("Rocks", "rock_sky", "rock", "", 4)
  FallingObjectsChangeGravityValue("Rocks", "rock_sky", 10)
  FallingObjectsSetLaunchPptiesLaunchRate("Rocks", 1)
  FallingObjectsSetLaunchPptiesLifeTime("Rocks", 4000)
  ReviveInSimulation("rock", 0)
  EnableCollisionDetection("rock", 0)

  CreateEventJumper("Jump", "jump_zone", "jump.spl", 1500, 0, 1, 1, 300, 200, 300)

  -- Back and forth: each key frame after the first turns the push round.
  CreateEventTranslation("Slider", "slider_rail")
  TranslationAttachEntity("Slider", "slider", 8, 1, 0, 0)
  TranslationAddKeyFrame("Slider", 8, 1, 0, 0, 1, 0)
  for i = 1, 30 do
    TranslationAddKeyFrame("Slider", 8, -1, 0, 0, 2, 0)
    TranslationAddKeyFrame("Slider", 8, 1, 0, 0, 2, 0)
  end
  StartEvent("Slider")
  StartClockTrack(120, 2)

  CreateEventAlternateCollision("Gate", "gate", 2)
  AlternateCollisionAttachEntity("Gate", "gate")
  StartEvent("Gate")
  StartClockTrack(2, 3)
end

function Demolua.Update(self)
  if SelectEntityEnterInTrigger("wind_zone", "ALL_PODS", "") == 1 then ForceFieldCheckSelectedInto("Wind") end
  if SelectEntityLeaveTrigger("wind_zone", "ALL_PODS", "") == 1 then ForceFieldCheckSelectedOutOf("Wind") end
  if SelectEntityEnterInTrigger("jump_zone", "ALL_PODS", "") == 1 then JumperInsertSelected("Jump") end
  JumperUpdate("Jump")
  if SelectEntityEnterInTrigger("rock_trigger", "ALL_PODS", "") == 1 and IsEventActivated("Rocks") == 0 then
    StartEvent("Rocks")
    StartClockTrack(6, 1)
  end
  FallingObjectsUpdate("Rocks")
  AlternateCollisionUpdate("Gate")
end

-- 1: the rocks stop; 2: the slider starts its key frames again; 3: the gate turns.
function Demolua.Clock(self, param)
  if param == 1 then
    StopEvent("Rocks")
  elseif param == 2 then
    TranslationRestart("Slider")
    StartEvent("Slider")
    StartClockTrack(120, 2)
  elseif param == 3 then
    AlternateCollisionSwitchCollisions("Gate")
    StartClockTrack(2, 3)
  end
end

-- The race events; 4: every station of a network race has stopped racing.
function Demolua.Notify(self, event, param)
  if event == 4 then
    SetGlobalVariable("AllStopped", 1)
  end
end

function Demolua.End(self)
end
