// Writes the import's template workbooks into the folder given: one per kind, its first row
// the captions of the kind's mapping rows, so that a template pre-fills every row.
//   make_import_templates DIR
#include "partners/ImportData.h"
#include "platform/sheets/Biff8Writer.h"
#include "platform/sheets/SheetData.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_import_templates DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    for (int kind = 0; kind < ImportKindCount; ++kind) {
        SheetData sheet;
        sheet.headerRows = 1;
        QList<SheetCell> header;
        for (const ImportField &f : ImportFields(kind)) {
            header << SheetCell::ofText(f.caption, true);
            sheet.columnWidths << 100;
        }
        sheet.rows << header;
        QString error;
        const QByteArray bytes = SheetToXls(sheet, &error);
        QFile file(dir.filePath(ImportKindOf(kind).templateFile));
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file.fileName()), qPrintable(error));
            return 1;
        }
    }
    return 0;
}
