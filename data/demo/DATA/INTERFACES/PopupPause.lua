-- The race's pause popup: "PAUSE" over the race, frozen but in a network game, with the choice of
-- going on (Enter, or the pause key again) or of ending the race for the result screen. The key
-- that opened the popup has to be let go first.
PopupPause = {}

function PopupPause.Init(self)
  self.armed = 0
  self.chosen = 1
end

function PopupPause.Update(self)
  if PrintStringAt then
    PrintStringAt(290, 240, "PAUSE", "AB16", 32, 255, 255, 255, 255, 255, 255, 255, 255)
    local lines = {"CONTINUE", "QUIT RACE"}
    for i, text in ipairs(lines) do
      local shade = 150
      if i == self.chosen then shade = 255 end
      PrintStringAt(280, 220 - 22 * i, text, "AB16", 16, shade, shade, shade, 255, shade, shade, shade, 255)
    end
  end
  local up, down = PushUp() == 1, PushDown() == 1
  local enter, esc = PushEnter() == 1, PushEsc() == 1
  if not (up or down or enter or esc) then
    self.armed = 1
    return
  end
  if self.armed == 0 then return end
  self.armed = 0
  if up then self.chosen = 1 end
  if down then self.chosen = 2 end
  if enter or esc then
    StopEnter()
    StopEsc()
    if enter and self.chosen == 2 then
      -- The track's script ends the race once the race runs again.
      SetGlobalVariable("QuitRace", 1)
    end
    ExitPopup(0)
  end
end

function PopupPause.End(self)
end
