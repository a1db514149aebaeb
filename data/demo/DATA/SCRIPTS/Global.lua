-- Started with every interpreter: the race events' names, the lap count of each pod, and the
-- small list that every menu screen of the demo draws and walks with the arrow keys.
TS_POD_NEWLAP = 1
TS_ENTITY_MORT = 2

PodLaps = {}

function InitPodNewLap(name, seconds)
  PodLaps[name] = (PodLaps[name] or 0) + 1
end

function InitEntityMort(name)
end

-- A menu: a title, its lines (each {text, action}) and the line chosen. Keys act once per press.
Menu = {}

function Menu.New(title, lines)
  return {title = title, lines = lines, chosen = 1, armed = 0}
end

function Menu.Draw(menu, x, y)
  PrintStringAt(x, y, menu.title, "AB16", 32, 255, 255, 70, 255, 255, 255, 70, 255)
  for i, line in ipairs(menu.lines) do
    local shade = 150
    if i == menu.chosen then shade = 255 end
    local mark = "  "
    if i == menu.chosen then mark = "> " end
    PrintStringAt(x, y - 30 - 24 * i, mark .. line.text, "AB16", 20, shade, shade, shade, 255, shade, shade, shade, 255)
  end
end

-- The line whose action runs this frame, or nil. A key held when the screen opened is let go
-- first, so that the Enter that chose a screen does not choose on the next one as well.
function Menu.Step(menu)
  local up, down, enter = PushUp() == 1, PushDown() == 1, PushEnter() == 1
  local tab = PushTab() == 1
  if not (up or down or enter or tab) then
    menu.armed = 1
    return nil
  end
  if menu.armed == 0 then return nil end
  menu.armed = 0
  if up and menu.chosen > 1 then menu.chosen = menu.chosen - 1 end
  if down and menu.chosen < #menu.lines then menu.chosen = menu.chosen + 1 end
  if enter then return menu.lines[menu.chosen], "enter" end
  if tab then return menu.lines[menu.chosen], "tab" end
  return nil
end

-- The saved data are read once per run, before the first screen shows.
function LoadSavedDataOnce()
  if GetGlobalVariable("SavedDataRead") ~= 1 then
    LoadGameData()
    SetGlobalVariable("SavedDataRead", 1)
  end
end
