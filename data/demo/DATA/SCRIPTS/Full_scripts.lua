-- Run with every interpreter after Global.lua: the player's controls, read from the control
-- configurations themselves, for the screens that show them.
Controls = {}

-- The player's actions (their numbers in a control configuration), each with what it does.
Controls.rows = {
  {action = 7, text = "ACCELERATE"},
  {action = 2, text = "STEER LEFT"},
  {action = 3, text = "STEER RIGHT"},
  {action = 4, text = "AIR BRAKE"},
  {action = 0, text = "NOSE DOWN"},
  {action = 1, text = "NOSE UP"},
  {action = 15, text = "USE BONUS"},
  {action = 10, text = "USE MODULE"},
  {action = 12, text = "MODULE 1"},
  {action = 13, text = "MODULE 2"},
  {action = 14, text = "MODULE 3"},
  {action = 16, text = "NEXT MODULE"},
  {action = 17, text = "CAMERA"},
}

-- The keyboard's configuration, and the pad's that drives beside it (nil without a pad).
function Controls.Keyboard()
  return GetPlayerDefaultConfigIndex(0)
end

function Controls.Pad()
  local pad = GetPlayerConfigIndex(0)
  if pad < 0 then return nil end
  return pad
end

-- The name of an action's key or button in a configuration, "-" when it has none.
function Controls.Name(config, action)
  if config == nil or config < 0 then return "-" end
  local name = GetConfigControl(config, action)
  if name == nil or name == "" then return "-" end
  return name
end

-- What every key does, in two columns from (x, y) down: the keyboard's key, and the pad's beside
-- it when a pad is plugged in.
function Controls.Panel(x, y)
  local keyboard, pad = Controls.Keyboard(), Controls.Pad()
  PrintStringAt(x, y, "CONTROLS", "AB16", 16, 255, 255, 70, 255, 255, 255, 70, 255)
  local rows = {}
  for _, row in ipairs(Controls.rows) do
    local keys = Controls.Name(keyboard, row.action)
    if pad ~= nil then keys = keys .. " / " .. Controls.Name(pad, row.action) end
    if keys ~= "-" and keys ~= "- / -" then rows[#rows + 1] = row.text .. ": " .. keys end
  end
  local pause = "ESC"
  if pad ~= nil then pause = "ESC / START" end
  rows[#rows + 1] = "PAUSE: " .. pause
  -- Each column is 280 wide with a gap of 10 before the next: a line too long for it (a pad's
  -- names beside the keys, or keys bound to long names) makes the whole panel's letters smaller.
  -- AB16's letters are three quarters as wide as they are high.
  local longest = 0
  for _, text in ipairs(rows) do longest = math.max(longest, string.len(text)) end
  local size = math.min(12, math.floor(280 / (0.75 * longest)))
  local half = math.ceil(#rows / 2)
  for i, text in ipairs(rows) do
    local column, line = 0, i
    if i > half then column, line = 1, i - half end
    PrintStringAt(x + 290 * column, y - 18 * line, text, "AB16", size, 185, 200, 215, 255, 185, 200, 215, 255)
  end
end
