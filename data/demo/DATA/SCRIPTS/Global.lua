-- Started with every interpreter: the race events' names, and the small list that every menu
-- screen of the demo draws and walks with the arrow keys.
TS_POD_NEWLAP = 1
TS_ENTITY_MORT = 2

-- The engine calls this before each track script's Notify of a lap, the track's and the global
-- one's: a count kept here would count every lap twice. The pods' laps are the engine's
-- (GetPodCurrentLap).
function InitPodNewLap(name, seconds)
end

-- The pod that died last: the death's event data, which the tracks' scripts read as they hear of it.
function InitEntityMort(name)
  LastDeadPod = name
end

-- A menu: a title, its lines (each {text, action}) and the line chosen. Keys act once per press;
-- the mouse chooses the line it points at and a click acts as Enter on that line.
Menu = {}

local kLineHeight = 24
local kLineWidth = 420

-- A screen's menu opens with the cursor where the player left it on that screen (kept by the
-- menu's title for the whole run, races included), on the first line the first time.
function Menu.New(title, lines)
  local key = "MenuCursor " .. title
  local chosen = GetGlobalVariable(key)
  if chosen < 1 or chosen > #lines then chosen = 1 end
  return {title = title, lines = lines, chosen = chosen, armed = 0, key = key}
end

-- A screen that lays its menu out itself gives its lines' height, width and lowest bottom
-- (lineHeight, lineWidth, lowest); the others take the list's own.
local function Height(menu)
  return menu.lineHeight or kLineHeight
end

-- The bottom of row i of a menu drawn at (x, y).
local function LineBottom(menu, i)
  return menu.y - 30 - Height(menu) * i
end

-- A menu shows as many lines as fit above the screen's foot (its hints and notices); a longer one
-- scrolls so that the chosen line is always among them.
local kLowestLine = 100
-- Where the marks of more lines stand: right of the lines' texts, within the screen for every menu.
local kMoreAt = 340

local function Rows(menu)
  return math.max(1, math.floor((menu.y - 30 - (menu.lowest or kLowestLine)) / Height(menu)))
end

local function Scroll(menu)
  local rows = Rows(menu)
  local top = menu.top or 1
  if menu.chosen < top then top = menu.chosen end
  if menu.chosen > top + rows - 1 then top = menu.chosen - rows + 1 end
  menu.top = math.max(1, math.min(top, #menu.lines - rows + 1))
  return rows
end

-- Notes where the cursor is, for the screen's next opening; each drawing of a menu does.
function Menu.Keep(menu)
  if menu.key ~= nil then SetGlobalVariable(menu.key, menu.chosen) end
end

function Menu.Draw(menu, x, y)
  menu.x, menu.y = x, y
  Menu.Keep(menu)
  PrintStringAt(x, y, menu.title, "AB16", 32, 255, 255, 70, 255, 255, 255, 70, 255)
  local rows = Scroll(menu)
  local last = math.min(#menu.lines, menu.top + rows - 1)
  for i = menu.top, last do
    local line = menu.lines[i]
    local shade = 150
    if i == menu.chosen then shade = 255 end
    local mark = "  "
    if i == menu.chosen then mark = "> " end
    local bottom = LineBottom(menu, i - menu.top + 1)
    PrintStringAt(x, bottom, mark .. line.text, "AB16", 20, shade, shade, shade, 255, shade, shade, shade, 255)
    -- Lines above or below the shown ones are marked at the edge they lie beyond.
    local more = nil
    if i == menu.top and i > 1 then more = "MORE ^" end
    if i == last and last < #menu.lines then more = "MORE v" end
    if more then PrintStringAt(x + kMoreAt, bottom, more, "AB16", 16, 150, 150, 150, 255, 150, 150, 150, 255) end
  end
end

-- The name of a menu key in the screens' hints, as the device in use calls it: a pad's A is Enter,
-- its B Escape and its Y Tab.
local kPadKeys = {ENTER = "A", ESC = "B", TAB = "Y"}
function Menu.KeyName(key)
  if IsPadInUse() == 1 and kPadKeys[key] ~= nil then return kPadKeys[key] end
  return key
end

-- The player's "go back": Escape, or whatever else the input feeds into it.
function Menu.Back()
  return PushEsc() == 1
end

-- The line under the mouse pointer, or nil; a pointer that moved onto a line chooses it. The first
-- look only notes where the pointer is, so that a pointer left over a line does not choose it as a
-- screen opens.
local function Pointed(menu)
  if menu.x == nil then return nil end
  local x, y = GetMenuPointerX(), GetMenuPointerY()
  local moved = menu.pointerX ~= nil and (x ~= menu.pointerX or y ~= menu.pointerY)
  menu.pointerX, menu.pointerY = x, y
  if x < menu.x or x >= menu.x + (menu.lineWidth or kLineWidth) then return nil end
  local top = menu.top or 1
  for i = top, math.min(#menu.lines, top + Rows(menu) - 1) do
    local bottom = LineBottom(menu, i - top + 1) - 2
    if y >= bottom and y < bottom + Height(menu) then
      if moved then menu.chosen = i end
      return i
    end
  end
  return nil
end

-- The line whose action runs this frame and how it was asked ("enter", "tab" or "back"), or nil.
-- A key held when the screen opened is let go first, so that the Enter that chose a screen does
-- not choose on the next one as well.
function Menu.Step(menu)
  local up, down, enter = PushUp() == 1, PushDown() == 1, PushEnter() == 1
  local tab, back = PushTab() == 1, Menu.Back()
  local pointed = Pointed(menu)
  local click = PushMouseLeft() == 1
  if not (up or down or enter or tab or back or click) then
    menu.armed = 1
    return nil
  end
  if menu.armed == 0 then return nil end
  menu.armed = 0
  if up and menu.chosen > 1 then menu.chosen = menu.chosen - 1 end
  if down and menu.chosen < #menu.lines then menu.chosen = menu.chosen + 1 end
  if click and pointed ~= nil then
    menu.chosen = pointed
    return menu.lines[pointed], "enter"
  end
  if enter then return menu.lines[menu.chosen], "enter" end
  if tab then return menu.lines[menu.chosen], "tab" end
  if back then return menu.lines[menu.chosen], "back" end
  return nil
end

-- A question over the screen, answered NO or YES (NO first, each time it is asked; Escape answers
-- NO); onYes runs on YES.
function Menu.Ask(owner, question, onYes)
  owner.asking = {title = question, lines = {{text = "NO"}, {text = "YES", yes = true}}, chosen = 1, armed = 0}
  owner.onYes = onYes
end

-- While a question is asked, draws it in place of the screen's menu, takes its answer and gives
-- true; false when none is asked.
function Menu.Asking(owner, x, y)
  local asking = owner.asking
  if asking == nil then return false end
  Menu.Draw(asking, x, y)
  local line, key = Menu.Step(asking)
  if line == nil or (key ~= "enter" and key ~= "back") then return true end
  owner.asking = nil
  -- The key that answered must not act on the screen as well.
  if owner.menu then owner.menu.armed = 0 end
  if key == "enter" and line.yes then owner.onYes() end
  return true
end

-- The screen's menu this frame: the question asked over it (Menu.Asking), else the menu drawn and,
-- while one of its lines is typed, the typing's step (Entry.Step). True when either took the
-- frame's keys, so that the screen's own step waits.
function Menu.Show(owner, x, y)
  if Menu.Asking(owner, x, y) then return true end
  Menu.Draw(owner.menu, x, y)
  if owner.editing == nil then return false end
  Entry.Step(owner)
  return true
end

-- Left or Right on the chosen line, once per press: -1, 1, or nil.
function Menu.Side(menu)
  local left, right = PushLeft() == 1, PushRight() == 1
  if not (left or right) then
    menu.sideArmed = 1
    return nil
  end
  if menu.sideArmed ~= 1 then return nil end
  menu.sideArmed = 0
  if left then return -1 end
  return 1
end

-- The record of the demo track's bests for a race alone (1) or against opponents: the engine keeps
-- a race alone's under the track's name followed by " ALONE".
function TrackBestRecord(alone)
  if alone == 1 then return "Demo ALONE" end
  return "Demo"
end

-- The saved data are read once per run, before the first screen shows, with the profile the player
-- last made or loaded, so that PLAY goes straight on with it.
function LoadSavedDataOnce()
  if GetGlobalVariable("SavedDataRead") == 1 then return end
  SetGlobalVariable("SavedDataRead", 1)
  LoadGameData()
  local last = GetLastGameName()
  if last == nil or last == "" then return end
  SetLoadMode()
  if LoadPlayerGame(last) ~= 1 then ResetLastGameName() end
end

-- A menu line whose value the player types: {label, value, secret}. Enter on the line starts the
-- typing (Entry.Start); Enter keeps the text, Esc drops it; the screen's Notify hands the end to
-- Entry.Finish, which gives back the line and whether its value was kept. Neither the Enter nor the
-- Escape that ended the typing acts on the screen.
Entry = {}

function Entry.Start(owner, line, maximum)
  if StartTextGrab(maximum) == 1 then owner.editing = line end
end

-- While typing: an Enter or a back that the typing does not read (a pad's A or B; the keyboard's
-- keys reach the typing alone) keeps or drops the text as the keyboard's keys do.
function Entry.Step(owner)
  if owner.editing == nil then return end
  if PushEnter() == 1 then
    owner.keepTyped = true
    StopTextGrab()
  elseif Menu.Back() then
    StopTextGrab()
  end
end

function Entry.Finish(owner)
  local line = owner.editing
  local keep = owner.keepTyped
  owner.keepTyped = nil
  if line == nil then return nil, false end
  owner.editing = nil
  if owner.menu then owner.menu.armed = 0 end
  if IsGrabbedTextCanceled() ~= 0 and not keep then return line, false end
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

-- What a player whose network game ended is told, by the NetGameEnd the game set.
local kNetGameEnds = {"THE HOST HAS LEFT THE GAME", "CONNECTION LOST: THE HOST DOES NOT ANSWER",
                      "CONNECTION LOST: THE HOST GOT NO ANSWER FROM THIS STATION", "CONNECTION LOST: THE TRACK TOOK OVER 90 S TO LOAD",
                      "CONNECTION LOST: NO ANSWER FOR 15 S"}
function NetGameEndText(code)
  return kNetGameEnds[code] or kNetGameEnds[1]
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

-- A line of news at the foot of a screen, in the screen's warning colour. The menus' glyphs are
-- three quarters as wide as they are high: a line too long for the screen between its margins is
-- printed smaller, so that the player reads why to its end.
function ShowNotice(text)
  if text ~= nil then
    local size = math.min(16, math.floor((640 - 2 * 40) / (0.75 * #text)))
    PrintStringAt(40, 84, text, "AB16", size, 255, 150, 70, 255, 255, 150, 70, 255)
  end
end
