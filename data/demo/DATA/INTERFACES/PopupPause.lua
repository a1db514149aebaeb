-- The race's pause popup: "PAUSE" over the frozen race until the player presses Enter or the
-- pause key again. The key that opened the popup has to be let go first.
PopupPause = {}

function PopupPause.Init(self)
  self.armed = 0
end

function PopupPause.Update(self)
  if PrintStringAt then
    PrintStringAt(290, 240, "PAUSE", "AB16", 32, 255, 255, 255, 255, 255, 255, 255, 255)
  end
  local pressed = PushEnter() == 1 or PushEsc() == 1
  if not pressed then
    self.armed = 1
  elseif self.armed == 1 then
    StopEnter()
    StopEsc()
    ExitPopup(0)
  end
end
