// The .xls reader's child with the faults a damaged file can cause in the library: a marker
// in the file makes it abort ("XLS-FAULT:abort"), hang ("XLS-FAULT:hang") or take memory
// until it is stopped ("XLS-FAULT:memory"). Any other file it reads as the real one does.
#include "platform/sheets/XlsChild.h"

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv)
{
    return XlsChild::ChildMain(argc, argv, [](const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        if (bytes.contains("XLS-FAULT:abort"))
            std::abort();
        if (bytes.contains("XLS-FAULT:hang"))
            for (;;)
                pause();
        if (bytes.contains("XLS-FAULT:memory")) {
            static std::vector<char *> held;
            for (;;) {
                const size_t chunk = 16u << 20;
                char *p = static_cast<char *>(std::malloc(chunk));
                if (!p)
                    std::abort();
                std::memset(p, 1, chunk);
                held.push_back(p);
            }
        }
    });
}
