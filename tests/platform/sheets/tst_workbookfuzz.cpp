// Mutated copies of the fixture workbooks: each opens and reads, or fails with an error text;
// none may crash (.xls through the reader's child process, as the program reads them). The suite runs a few hundred; WORKBOOK_FUZZ_RUNS sets the count and
// WORKBOOK_FUZZ_SEED the seed for a long run (scripts/fuzz-workbooks.sh).
#include "SheetFixtures.h"
#include "ZipFixtures.h"

#include "platform/sheets/WorkbookReader.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// FreeXL 1.0.6 leaks its workbook on a few damaged files it refuses (a handful in thousands);
// the leak is the library's, and is kept out of the leak checker's verdict.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfreexl.so\n";
}

namespace {

int EnvNumber(const char *name, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : fallback;
}

enum Mutation { FlipBytes, Truncate, DamageLocalHeader, DamageCentralRecord, DamageSectors, MutationCount };

QByteArray Mutate(QByteArray bytes, QRandomGenerator &rng, Mutation kind)
{
    if (bytes.isEmpty())
        return bytes;
    auto anyOffset = [&](const QList<qsizetype> &records, int span) -> qsizetype {
        if (records.isEmpty())
            return rng.bounded(int(bytes.size()));
        return records.at(rng.bounded(int(records.size()))) + rng.bounded(span);
    };
    switch (kind) {
    case FlipBytes:
        for (int i = 0, n = 1 + rng.bounded(8); i < n; ++i)
            bytes[rng.bounded(int(bytes.size()))] ^= char(1 << rng.bounded(8));
        break;
    case Truncate:
        bytes.truncate(rng.bounded(int(bytes.size())));
        break;
    case DamageLocalHeader:
    case DamageCentralRecord: {
        // Sizes, offsets, name lengths and methods of one entry set to random or extreme values.
        const auto records = ZipRecordOffsets(bytes, kind == DamageLocalHeader ? "PK\x03\x04" : "PK\x01\x02");
        for (int i = 0, n = 1 + rng.bounded(3); i < n; ++i) {
            const qsizetype at = anyOffset(records, kind == DamageLocalHeader ? 30 : 46);
            if (at + 4 > bytes.size())
                continue;
            const quint32 values[] = {0u, 0xFFFFFFFFu, 0x7FFFFFFFu, rng.generate(), 1u};
            qToLittleEndian<quint32>(values[rng.bounded(5)], bytes.data() + at);
        }
        break;
    }
    case DamageSectors:
        // A compound file's header fields, FAT entries or record lengths set to extreme values.
        for (int i = 0, n = 1 + rng.bounded(4); i < n; ++i) {
            const qsizetype at = rng.bounded(2) ? 44 + 4 * rng.bounded(20) : rng.bounded(int(bytes.size()));
            if (at + 4 > bytes.size())
                continue;
            const quint32 values[] = {0u, 0xFFFFFFFEu, 0xFFFFFFFFu, rng.bounded(64u), rng.generate()};
            qToLittleEndian<quint32>(values[rng.bounded(5)], bytes.data() + at);
        }
        break;
    default:
        break;
    }
    return bytes;
}

} // namespace

class TestWorkbookFuzz : public QObject
{
    Q_OBJECT

private slots:
    void mutatedWorkbooksOpenOrFailCleanly()
    {
        // The .xls files go through the reader's child, as in the program.
        UseBuiltXlsReader();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString error = WriteSheetFixtures(dir.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString xlsError = WriteXlsFixture(dir.filePath("types.xls"));
        QVERIFY2(xlsError.isEmpty(), qPrintable(xlsError));
        QVERIFY(QFile::copy(QStringLiteral(TERVOLA_SOURCE_DIR "/tests/fixtures/workbooks/office.xls"),
                            dir.filePath("office.xls")));
        const QStringList sources = {"types.xlsx", "inline.xlsx", "types.xls", "office.xls"};
        QList<QByteArray> originals;
        for (const QString &name : sources)
            originals << ReadFileBytes(dir.filePath(name));

        const int runs = EnvNumber("WORKBOOK_FUZZ_RUNS", 300);
        const quint32 seed = quint32(EnvNumber("WORKBOOK_FUZZ_SEED", 20261212));
        QRandomGenerator rng(seed);
        const QString target = dir.filePath("mutated");
        int opened = 0, failed = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < runs; ++i) {
            const QByteArray bytes = Mutate(originals.at(i % originals.size()), rng,
                                            Mutation(rng.bounded(int(MutationCount))));
            QVERIFY(WriteFileBytes(target, bytes));
            WorkbookReader reader;
            bool ok = reader.open(target);
            for (int s = 0; ok && s < reader.sheetNames().size(); ++s) {
                SheetData sheet;
                ok = reader.readSheet(s, &sheet);
            }
            if (ok) {
                ++opened;
            } else {
                ++failed;
                QVERIFY2(!reader.errorText().isEmpty(), qPrintable(QStringLiteral("run %1 failed without a text").arg(i)));
            }
        }
        qInfo("%d mutated workbooks (seed %u): %d read, %d refused with an error text, %lld ms",
              runs, seed, opened, failed, timer.elapsed());
    }
};

QTEST_GUILESS_MAIN(TestWorkbookFuzz)
#include "tst_workbookfuzz.moc"
