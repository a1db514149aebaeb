-- Controls: each of the player's actions with its key and its pad button. Up and Down choose the
-- action, Left and Right the keyboard or the pad, Enter waits for the new key or button (five
-- seconds; Escape keeps the old one). A key another action had swaps with the chosen action's,
-- which the screen says. The choice is kept at once with the game's options.
ControlsMenu = {}

local kWait = 5000
-- Where the keyboard's and the pad's columns start.
local kKeyColumn, kPadColumn = 300, 470

function ControlsMenu.Init(self)
  local lines = {}
  for _, row in ipairs(Controls.rows) do lines[#lines + 1] = {text = row.text, action = row.action} end
  lines[#lines + 1] = {text = "RESET TO DEFAULTS", what = "reset"}
  lines[#lines + 1] = {text = "BACK", what = "back"}
  self.menu = Menu.New("CONTROLS", lines)
  -- Its own layout, which the mouse follows: a line every 22 from 410 down, from x 40 to the pad's
  -- column.
  local menu = self.menu
  menu.x, menu.y, menu.lineHeight, menu.lineWidth, menu.lowest = 40, 440, 22, 560, 60
  self.column = 1
  self.sideArmed = 0
  self.waiting = nil
end

-- The configuration of a column: 1 the keyboard, 2 the pad (nil without a pad).
local function Config(column)
  if column == 1 then return Controls.Keyboard() end
  return Controls.Pad()
end

function ControlsMenu.Draw(self)
  local menu, pad = self.menu, Controls.Pad()
  Menu.Keep(menu)
  PrintStringAt(60, 440, menu.title, "AB16", 32, 255, 255, 70, 255, 255, 255, 70, 255)
  PrintStringAt(kKeyColumn, 410, "KEYBOARD", "AB16", 16, 185, 200, 215, 255, 185, 200, 215, 255)
  PrintStringAt(kPadColumn, 410, pad ~= nil and "PAD" or "NO PAD", "AB16", 16, 185, 200, 215, 255, 185, 200, 215, 255)
  for i, line in ipairs(menu.lines) do
    local y = 410 - 22 * i
    local shade = 150
    if i == menu.chosen then shade = 255 end
    local mark = "  "
    if i == menu.chosen then mark = "> " end
    PrintStringAt(40, y, mark .. line.text, "AB16", 16, shade, shade, shade, 255, shade, shade, shade, 255)
    if line.action ~= nil then
      for column = 1, 2 do
        local name = Controls.Name(Config(column), line.action)
        if i == menu.chosen and column == self.column then name = "[" .. name .. "]" end
        PrintStringAt(column == 1 and kKeyColumn or kPadColumn, y, name, "AB16", 16, shade, shade, shade, 255, shade, shade, shade, 255)
      end
    end
  end
  if self.waiting ~= nil then
    local what = "KEY"
    if self.waiting.column == 2 then what = "PAD BUTTON OR STICK" end
    PrintStringAt(40, 20, "PRESS THE NEW " .. what .. " FOR " .. self.waiting.line.text .. " (ESC KEEPS IT)",
                  "AB16", 16, 255, 150, 70, 255, 255, 150, 70, 255)
  elseif self.notice ~= nil then
    PrintStringAt(40, 20, self.notice, "AB16", 16, 255, 150, 70, 255, 255, 150, 70, 255)
  end
end

-- Left and Right move between the keyboard and the pad, once per press.
function ControlsMenu.StepColumn(self)
  local left, right = PushLeft() == 1, PushRight() == 1
  if not (left or right) then
    self.sideArmed = 1
  elseif self.sideArmed == 1 then
    self.sideArmed = 0
    if left then self.column = 1 else self.column = 2 end
  end
end

function ControlsMenu.Update(self)
  ControlsMenu.Draw(self)
  if self.waiting ~= nil then
    if IsInAcqMode() == 1 then return end
    -- The new key is bound at once and kept with the options; the key that bound it must be let
    -- go before it acts on the menu.
    ControlsMenu.SaySwap(self)
    self.waiting = nil
    AddPlayersControls()
    SaveGameData()
    self.menu.armed = 0
    self.sideArmed = 0
    return
  end
  ControlsMenu.StepColumn(self)
  -- A click on an action's key or pad button also takes that column.
  local click, pointerX = PushMouseLeft() == 1, GetMenuPointerX()
  local line, key = Menu.Step(self.menu)
  if click and line ~= nil and line.action ~= nil then
    if pointerX >= kPadColumn then self.column = 2 elseif pointerX >= kKeyColumn then self.column = 1 end
  end
  if key == "back" then
    LoadInterface("menu_options")
    return
  end
  if line == nil or key ~= "enter" then return end
  self.notice = nil
  if line.what == "back" then
    LoadInterface("menu_options")
  elseif line.what == "reset" then
    SetPadConfig(0)
    SaveGameData()
    self.notice = "EVERY KEY IS BACK TO ITS DEFAULT"
  elseif Config(self.column) == nil then
    self.notice = "NO PAD IS PLUGGED IN"
  elseif SetConfigControl(Config(self.column), line.action, kWait) == 1 then
    local keys = {}
    for _, row in ipairs(Controls.rows) do keys[row.action] = Controls.Name(Config(self.column), row.action) end
    self.waiting = {line = line, column = self.column, keys = keys}
  end
end

-- The action whose key the new one was, and which now has the chosen action's old key, is said.
function ControlsMenu.SaySwap(self)
  local waiting = self.waiting
  local config = Config(waiting.column)
  for _, row in ipairs(Controls.rows) do
    local now = Controls.Name(config, row.action)
    if row.action ~= waiting.line.action and now ~= waiting.keys[row.action] then
      self.notice = row.text .. " TAKES " .. now .. ", THE KEY " .. waiting.line.text .. " HAD"
    end
  end
end

function ControlsMenu.End(self)
end
