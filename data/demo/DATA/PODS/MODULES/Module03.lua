-- The demo pod's speed module: a third more top speed and acceleration for three seconds.
Module03 = {}

function Module03.Init(self)
  SetModuleType(2)
  SetModuleConso(10, 0, 5, 0, 0)
  SetModuleTime(2, 0, 3)
end

function Module03.Update(self)
end

-- The player sees hyper speed on the lens while the module runs.
function Module03.Fnc1(self)
  AddModuleSpeed("CURRENT", 0.3, 1)
  AddModuleAcceleration("CURRENT", 0.3, 1)
  if IsAPlayer("CURRENT") == 1 then startSFX("camfx_hyper") end
end

function Module03.Fnc2(self)
  RestoreModuleSpeed("CURRENT")
  RestoreModuleAcceleration("CURRENT")
  if IsAPlayer("CURRENT") == 1 then stopSFX("camfx_hyper") end
end
