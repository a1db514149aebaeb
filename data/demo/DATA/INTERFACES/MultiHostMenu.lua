-- Hosting a LAN game: its name and, when the player types one, its password; then the game's
-- room. The game is a SOLO race of up to eight stations on the demo track.
MultiHostMenu = {}

function MultiHostMenu.Init(self)
  self.title = {label = "GAME NAME: ", value = "DEMO RACE"}
  self.password = {label = "PASSWORD: ", value = "", secret = true}
  self.menu = Menu.New("HOST A LAN GAME", {
    {text = "", entry = self.title, length = 15},
    {text = "", entry = self.password, length = 9},
    {text = "CREATE THE GAME", act = "create"},
    {text = "BACK", act = "back"},
  })
end

function MultiHostMenu.Update(self)
  for _, line in ipairs(self.menu.lines) do
    if line.entry then line.text = Entry.Text(self, line.entry) end
  end
  PrintStringAt(40, 108, "ENTER: TYPE, ENTER AGAIN: KEEP, ESC: DROP", "AB16", 16, 185, 200, 215, 255,
                185, 200, 215, 255)
  ShowNotice(self.notice)
  if Menu.Show(self, 160, 380) then return end
  local line, key = Menu.Step(self.menu)
  if key == "back" then
    LoadInterface("Menu_Multi")
    return
  end
  if line == nil or key ~= "enter" then return end
  if line.entry then
    Entry.Start(self, line.entry, line.length)
  elseif line.act == "back" then
    LoadInterface("Menu_Multi")
  elseif self.title.value == "" then
    self.notice = "THE GAME NEEDS A NAME"
  elseif createGame(self.title.value, "8", self.password.value, "ARCADE", "SOLO", "LAN", "0", "0", "0", "1") == 1 then
    LoadInterface("Menu_MultiRoom")
  else
    self.notice = "THE GAME CANNOT BE CREATED"
  end
end

function MultiHostMenu.Notify(self, code)
  Entry.Finish(self)
end

function MultiHostMenu.End(self)
end
