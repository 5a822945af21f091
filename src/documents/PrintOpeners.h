// The printing windows the main window's commands open, registered with the shell by class
// name, and the report designer that design mode of a print opens. The executable calls this
// once at start-up.
#pragma once

void RegisterPrintOpeners();
