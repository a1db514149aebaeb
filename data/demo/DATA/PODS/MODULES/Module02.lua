-- The demo pod's defence module: a shield of 50 points for three seconds.
Module02 = {}

function Module02.Init(self)
  SetModuleType(1)
  SetModuleConso(10, 0, 5, 0, 0)
  SetModuleTime(2, 0, 3)
  SetModuleMaxLifePointsShield(50)
end

function Module02.Update(self)
end

function Module02.Fnc1(self)
end

function Module02.Fnc2(self)
end
