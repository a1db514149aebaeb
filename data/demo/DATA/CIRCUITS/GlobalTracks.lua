-- What every track does: for now only listen to the race events.
GlobalTracks = {}

function GlobalTracks.Init(self)
end

function GlobalTracks.Notify(self, event, param)
end
