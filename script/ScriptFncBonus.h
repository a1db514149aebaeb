#pragma once

class TEntityBonus;

// The bonus a script names (GetBonusByName), or null when the name gives no bonus: "CURRENT" and
// "SELECTED" may be entities of any kind.
TEntityBonus* BonusNamed(const char* name);
