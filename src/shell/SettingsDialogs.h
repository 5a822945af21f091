// The settings dialogs of the shell: system settings, my settings, the password change and
// the company information.
#pragma once

// FollowEnterChain and EnterLink, reached through this header by the dialogs that chain
// their boxes.
#include "platform/EnterChain.h"

// Registers their modal openers (RegisterModalOpener) under their class names.
void RegisterSettingsDialogs();
