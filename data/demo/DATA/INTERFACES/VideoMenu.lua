-- Video: a window or full screen (over the desktop, or in one of the display's own modes), the
-- vertical retrace, a frame cap and the render scale, changed with Left and Right. Every change is
-- kept in the player's config.ini at once; the window and full-screen choice is used from the next
-- start (F11 or Alt+Enter switch full screen at any time).
VideoMenu = {}

-- The display's rate, caps from low to high, and no cap at all (-1) last.
local kCaps = {0, 30, 60, 75, 120, 144, 240, -1}

function VideoMenu.Init(self)
  self.menu = Menu.New("VIDEO", {
    {text = "", what = "display"},
    {text = "", what = "vsync"},
    {text = "", what = "cap"},
    {text = "", what = "scale"},
    {text = "DISPLAY: FROM THE NEXT START", what = "none"},
    {text = "BACK", what = "back"},
  })
end

-- The display choices in turn: the window, full screen over the desktop, then each of the
-- display's full-screen sizes.
local function DisplayChoices()
  local choices = {{display = 0, text = "WINDOW"}, {display = 1, text = "FULL SCREEN"}}
  for i = 0, GetVideoModeCount() - 1 do
    local w, h = GetVideoModeWidth(i), GetVideoModeHeight(i)
    choices[#choices + 1] = {display = 2, width = w, height = h, text = "FULL SCREEN " .. w .. "X" .. h}
  end
  return choices
end

local function CurrentDisplay(choices)
  local display = GetVideoSetting("Display")
  for i, choice in ipairs(choices) do
    if choice.display == display and (display ~= 2 or (choice.width == GetVideoSetting("ModeWidth") and
        choice.height == GetVideoSetting("ModeHeight"))) then
      return i
    end
  end
  return 1
end

local function CurrentCap()
  local cap = GetVideoSetting("FrameCap")
  if cap < 0 then return #kCaps end
  for i = 1, #kCaps - 1 do
    if kCaps[i] >= cap then return i end
  end
  return #kCaps - 1
end

local function Step(what, step)
  if what == "display" then
    local choices = DisplayChoices()
    local at = (CurrentDisplay(choices) - 1 + step) % #choices + 1
    local choice = choices[at]
    SetVideoSetting("Display", choice.display)
    if choice.display == 2 then
      SetVideoSetting("ModeWidth", choice.width)
      SetVideoSetting("ModeHeight", choice.height)
    end
  elseif what == "vsync" then
    SetVideoSetting("VSync", 1 - GetVideoSetting("VSync"))
  elseif what == "cap" then
    local at = math.max(1, math.min(#kCaps, CurrentCap() + step))
    SetVideoSetting("FrameCap", kCaps[at])
  elseif what == "scale" then
    SetVideoSetting("RenderScale", GetVideoSetting("RenderScale") + 10 * step)
  else
    return
  end
  SaveVideoSettings()
end

function VideoMenu.Update(self)
  local lines = self.menu.lines
  local choices = DisplayChoices()
  lines[1].text = "DISPLAY  " .. choices[CurrentDisplay(choices)].text
  if GetVideoSetting("VSync") == 1 then lines[2].text = "VSYNC  ON" else lines[2].text = "VSYNC  OFF" end
  local cap = GetVideoSetting("FrameCap")
  if cap == 0 then
    lines[3].text = "FRAME CAP  DISPLAY RATE"
  elseif cap < 0 then
    lines[3].text = "FRAME CAP  OFF"
  else
    lines[3].text = "FRAME CAP  " .. cap
  end
  lines[4].text = "RENDER SCALE  " .. GetVideoSetting("RenderScale") .. "%"
  Menu.Draw(self.menu, 160, 400)
  local side = Menu.Side(self.menu)
  if side then Step(lines[self.menu.chosen].what, side) end
  local line, key = Menu.Step(self.menu)
  if key == "back" or (line ~= nil and key == "enter" and line.what == "back") then
    LoadInterface("menu_options")
  end
end

function VideoMenu.End(self)
end
