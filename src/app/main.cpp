// The executable: wires the windows of the higher folders into the shell, then runs the
// shell's start-up sequence.
#include "organisation/OrganisationOpeners.h"
#include "partners/GoodsOpeners.h"
#include "shell/SettingsDialogs.h"
#include "shell/ShellOpeners.h"
#include "shell/Startup.h"
#include "shell/WindowOpeners.h"

#include <QApplication>

namespace {
// The windows of the higher folders, registered with the shell by class name so that the
// main window's commands can open them.
void RegisterWindowOpeners()
{
    RegisterShellOpeners();
    RegisterSettingsDialogs();
    RegisterOrganisationOpeners();
    RegisterGoodsOpeners();
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    RegisterWindowOpeners();
    return RunStartup(app, app.arguments());
}
