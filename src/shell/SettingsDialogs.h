// The settings dialogs of the shell: system settings, my settings, the password change and
// the company information.
#pragma once

// Registers their modal openers (RegisterModalOpener) under their class names.
void RegisterSettingsDialogs();
