-- A streak of light trailing the mill's blade end as it sweeps.
flare(0, "mill_tip", "", "", 0)
