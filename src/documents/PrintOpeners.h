// The printing windows the main window's commands open, registered with the shell by class
// name. The executable calls this once at start-up.
#pragma once

void RegisterPrintOpeners();
