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

-- A menu line whose value the player types: {label, value, secret}. Enter on the line starts the
-- typing (Entry.Start); Enter keeps the text, Esc drops it; the screen's Notify hands the end to
-- Entry.Finish, which gives back the line and whether its value was kept.
Entry = {}

function Entry.Start(owner, line, maximum)
  if StartTextGrab(maximum) == 1 then owner.editing = line end
end

function Entry.Finish(owner)
  local line = owner.editing
  if line == nil then return nil, false end
  owner.editing = nil
  -- The Enter that ended the typing must not choose a line as well.
  if owner.menu then owner.menu.armed = 0 end
  if IsGrabbedTextCanceled() ~= 0 then return line, false end
  line.value = GetGrabbedText() or ""
  return line, true
end

-- The line's text as shown: a secret value as stars, the value being typed with a cursor.
function Entry.Text(owner, line)
  local value = line.value or ""
  local typing = owner.editing == line
  if typing then value = GetGrabbedText() or "" end
  if line.secret then value = string.rep("*", #value) end
  if typing then value = value .. "_" end
  return line.label .. value
end

-- Leaves the network game and stops the network: the host ends its game for every station (its
-- clients are told), a client leaves the host's session.
function LeaveNetwork()
  if GetGlobalVariable("NetworkOn") ~= 1 then return end
  if isGameMaster() == 1 then
    leaveNetGame()
  else
    terminateNetworkGame()
  end
  terminateNetwork()
  SetGlobalVariable("NetworkOn", 0)
end

-- A line of news at the foot of a screen, in the screen's warning colour.
function ShowNotice(text)
  if text ~= nil then
    PrintStringAt(40, 84, text, "AB16", 16, 255, 150, 70, 255, 255, 150, 70, 255)
  end
end
