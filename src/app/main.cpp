// The executable: resolves the installation folder, checks the shipped databases and starts.
#include "platform/Prompts.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include <QApplication>
#include <QFileInfo>

namespace {
// The three shipped files, with the message shown when one is missing.
bool DatabaseFilesPresent()
{
    const QString ver = FormatVersionText(ProgramVersion);
    const struct { QString file; QString missing; } files[] = {
        {"TP_datacfg" + ver + ".db", QStringLiteral("数据文件丢失！")},
        {"TP_gridcfg" + ver + ".db", QStringLiteral("表格文件丢失！")},
        {"TP_updatecfg" + ver + ".db", QStringLiteral("更新文件丢失！")},
    };
    for (const auto &f : files) {
        if (!QFileInfo::exists(AppPath(f.file))) {
            ShowInfoBox(f.missing);
            return false;
        }
    }
    return true;
}

// The windows of the higher folders, registered with the shell by class name so that the
// main window's commands can open them.
void RegisterWindowOpeners()
{
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    AppDir = ResolveAppDir(app.arguments());
    InitProgramTexts();
    app.setApplicationName(ApplicationTitle());

    // --check: test the installation folder and end; messages go to stderr, not to boxes.
    const bool checkOnly = app.arguments().contains(QStringLiteral("--check"));
    if (checkOnly) {
        Prompts::handlers().info = [](QWidget *, const QString &text, const QString &) {
            fprintf(stderr, "%s\n", text.toUtf8().constData());
        };
    }

    if (!DatabaseFilesPresent())
        return 1;
    if (checkOnly)
        return 0;

    RegisterWindowOpeners();
    TFrm_Main window;
    window.showMaximized();
    return app.exec();
}
