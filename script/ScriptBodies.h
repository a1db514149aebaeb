#pragma once

// Attaches the bodies of every family of script functions that exists (ScriptBinding.h).
void AttachScriptBodies();
