#pragma once

// The end of a text entry told to the scripts of the menu screen's entities and of the open
// popup's (their Notify with 1), so that they take the typed text. The game installs it as the
// input manager's end-of-grab hook.
void NotifyScriptsOfTextGrabEnd();
