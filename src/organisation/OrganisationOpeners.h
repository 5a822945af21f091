// The windows of this folder that the main window's commands open, registered with the
// shell by class name, and the editors the shared pickers open. The executable calls this
// once at start-up.
#pragma once

void RegisterOrganisationOpeners();
