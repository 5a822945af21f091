// The executable: wires the windows of the higher folders into the shell (WindowRegistry.h),
// then runs the shell's start-up sequence.
#include "app/WindowRegistry.h"
#include "platform/grid/MemTable.h"
#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    KeepFreedHeapForLoads();
    QApplication app(argc, argv);
    RegisterWindowOpeners();
    return RunStartup(app, app.arguments());
}
