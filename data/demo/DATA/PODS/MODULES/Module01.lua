-- The demo pod's attack module: each shot launches a homing rocket that lives four seconds.
Module01 = {}

function Module01.Init(self)
  -- The race keeps a pool of rockets ready for it.
  CreatUsedMissileType("Rocket")
  SetModuleValTir(20)
end

function Module01.Update(self)
end

function Module01.Fnc1(self)
  StartMissile("Rocket", 4, "")
end

function Module01.Fnc2(self)
end
