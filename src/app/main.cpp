// The executable: everything it does is the start-up sequence of the shell.
#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return RunStartup(app, app.arguments());
}
