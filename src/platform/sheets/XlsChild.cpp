/*
 * Carries an .xls read across a process boundary as a QDataStream answer: a mark, a success flag,
 * then an error text or the names or cells, then a closing mark. XlsChildSource turns the reader's
 * calls into ReadSheetNames and ReadSheet; both start a new child through RunChild, then check and
 * decode its bytes. ChildMain is the other end, where the source from NewXlsSource does the
 * reading and WriteCells encodes what ReadSheet decodes, so those two must change together. The
 * program path and the limits are process-wide settings behind one mutex.
 */
#include "platform/sheets/XlsChild.h"
#include "platform/sheets/WorkbookSource.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace XlsChild {

namespace {

// Begins and ends every answer: a child that stops halfway leaves no closing mark.
constexpr quint32 AnswerMark = 0x54585231; // "TXR1"
constexpr quint32 EndMark = 0x454E4421;    // "END!"
// Fixes how strings are encoded: the two ends are separate programs, so both must set the same
// version before the first value.
constexpr auto StreamVersion = QDataStream::Qt_6_0;
// The largest answer taken from a child: a full .xls sheet of texts stays well below.
constexpr qint64 MaxAnswerBytes = 1024LL * 1024 * 1024;

// Function-local, so that a test program may set them from a static initialiser.
struct Settings
{
    QMutex lock;
    QString program;
    Limits limits;
};
// One object for the process, built on first use. The functions below take its lock and hand out
// copies, so a read already running keeps the limits it started with.
Settings &settings()
{
    static Settings s;
    return s;
}

// ---- the child ----------------------------------------------------------------------

void ApplyLimits(int seconds, qint64 memoryBytes)
{
    // With 60 seconds the kernel sends SIGXCPU at 60 and SIGKILL at 61, so a child that survives
    // the first signal still ends. This counts processor time only; the parent's deadline covers a
    // child that merely waits.
    rlimit cpu{rlim_t(seconds), rlim_t(seconds) + 1};
    setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__) && !defined(TERVOLA_SANITIZED)
    // The address sanitizer reserves terabytes of address space: there the parent watches
    // the resident size instead.
    rlimit memory{rlim_t(memoryBytes), rlim_t(memoryBytes)};
    setrlimit(RLIMIT_AS, &memory);
#else
    Q_UNUSED(memoryBytes);
#endif
}

// Row count, then for each row its cell count and cells. An empty cell costs its kind byte alone,
// a text or error cell adds a string and the others a number; ReadSheet follows the same rule and
// would lose its place if one side changed.
void WriteCells(QDataStream &out, const SheetData &sheet)
{
    out << qint32(sheet.rows.size());
    for (const QList<SheetCell> &row : sheet.rows) {
        out << qint32(row.size());
        for (const SheetCell &cell : row) {
            out << qint8(cell.kind);
            if (cell.kind == SheetCell::Text || cell.kind == SheetCell::Error)
                out << cell.text;
            else if (cell.kind != SheetCell::Empty)
                out << cell.number;
        }
    }
}

// write() may take fewer bytes than it is offered, so the loop carries on from what was taken;
// zero or an error gives up.
bool WriteAll(const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// ---- the parent ---------------------------------------------------------------------

qint64 ResidentBytes(qint64 pid)
{
    // The second field of statm is the resident size in pages: 1000 pages of 4096 bytes make
    // 4096000. A process that has gone gives 0, which trips no limit.
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Runs the child and answers its standard output; false with the error text when it could
// not start, crashed, ran past a limit or ended in failure.
bool RunChild(const QStringList &arguments, QByteArray *answer, QString *error)
{
    const QString program = Program();
    const Limits l = CurrentLimits();
    QProcess child;
    child.setProgram(program);
    // The limits travel as the child's first two arguments, memory in whole megabytes: the
    // defaults give 60 and 2048.
    child.setArguments(QStringList{QString::number(l.seconds), QString::number(l.memoryBytes / (1024 * 1024))}
                       + arguments);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(10000)) {
        *error = WorkbookError::cannotRead(QStringLiteral("无法启动 %1（%2）").arg(program, child.errorString()));
        return false;
    }
    const qint64 pid = child.processId();
    const QDeadlineTimer deadline(qint64(l.seconds) * 1000);
    bool overrun = false;
    answer->clear();
    // Waking every 20 ms lets the loop collect output and test the limits while the child runs.
    // waitForFinished also answers false for a process that has already ended, hence the state
    // check.
    while (!child.waitForFinished(20)) {
        if (child.state() == QProcess::NotRunning)
            break;
        *answer += child.readAllStandardOutput();
        if (deadline.hasExpired() || answer->size() > MaxAnswerBytes || ResidentBytes(pid) > l.memoryBytes) {
            overrun = true;
            child.kill();
            child.waitForFinished(5000);
            break;
        }
    }
    *answer += child.readAllStandardOutput();
    // A signal, such as one from the limits the child set itself, shows as an exit status other
    // than NormalExit. Output gathered up to then is not decoded.
    if (overrun || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        *error = WorkbookError::damaged();
        return false;
    }
    return true;
}

// Reads the answer's head: true when the child read the file, else the child's error text
// (or the damaged-file text for an answer that is no answer).
bool AnswerHead(QDataStream &in, QString *error)
{
    quint32 mark = 0;
    bool ok = false;
    in >> mark >> ok;
    if (in.status() != QDataStream::Ok || mark != AnswerMark) {
        *error = WorkbookError::damaged();
        return false;
    }
    if (!ok) {
        in >> *error;
        if (in.status() != QDataStream::Ok || error->isEmpty())
            *error = WorkbookError::damaged();
        return false;
    }
    return true;
}

bool AnswerEnd(QDataStream &in, QString *error)
{
    quint32 mark = 0;
    in >> mark;
    // The stream keeps its first failure, so an answer that broke off inside the callers' loops is
    // caught here; atEnd() refuses bytes after the closing mark.
    if (in.status() != QDataStream::Ok || mark != EndMark || !in.atEnd()) {
        *error = WorkbookError::damaged();
        return false;
    }
    return true;
}

} // namespace

QString Program()
{
    Settings &s = settings();
    QMutexLocker lock(&s.lock);
    if (!s.program.isEmpty())
        return s.program;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(ProgramName));
}

void SetProgram(const QString &path)
{
    Settings &s = settings();
    QMutexLocker lock(&s.lock);
    s.program = path;
}

Limits CurrentLimits()
{
    Settings &s = settings();
    QMutexLocker lock(&s.lock);
    return s.limits;
}

void SetLimits(const Limits &l)
{
    Settings &s = settings();
    QMutexLocker lock(&s.lock);
    s.limits = l;
}

bool ReadSheetNames(const QString &path, QStringList *sheets, QString *error)
{
    QByteArray answer;
    if (!RunChild({path}, &answer, error))
        return false;
    QDataStream in(answer);
    in.setVersion(StreamVersion);
    if (!AnswerHead(in, error))
        return false;
    qint32 count = 0;
    in >> count;
    if (count < 0 || count > 65536) {
        *error = WorkbookError::damaged();
        return false;
    }
    QStringList names;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString name;
        in >> name;
        names << name;
    }
    if (!AnswerEnd(in, error))
        return false;
    *sheets = names;
    return true;
}

bool ReadSheet(const QString &path, int index, SheetData *sheet, QString *error)
{
    QByteArray answer;
    if (!RunChild({path, QString::number(index)}, &answer, error))
        return false;
    QDataStream in(answer);
    in.setVersion(StreamVersion);
    if (!AnswerHead(in, error))
        return false;
    qint32 rowCount = 0;
    in >> rowCount;
    if (rowCount < 0 || rowCount > WorkbookLimits::MaxRows) {
        *error = WorkbookError::damaged();
        return false;
    }
    QList<QList<SheetCell>> rows;
    SheetRowsBuilder builder(&rows);
    for (qint32 r = 0; r < rowCount && in.status() == QDataStream::Ok; ++r) {
        qint32 cellCount = 0;
        in >> cellCount;
        if (cellCount < 0 || cellCount > WorkbookLimits::MaxColumns) {
            *error = WorkbookError::damaged();
            return false;
        }
        for (qint32 c = 0; c < cellCount && in.status() == QDataStream::Ok; ++c) {
            qint8 kind = 0;
            in >> kind;
            SheetCell cell;
            cell.kind = SheetCell::Kind(kind);
            switch (cell.kind) {
            // Nothing is put, but the column still advances, so a later cell lands in its right
            // place.
            case SheetCell::Empty:
                continue;
            case SheetCell::Text:
            case SheetCell::Error:
                in >> cell.text;
                break;
            case SheetCell::Number:
            case SheetCell::Logical:
            case SheetCell::Date:
            case SheetCell::DateTime:
            case SheetCell::Time:
                in >> cell.number;
                break;
            default:
                *error = WorkbookError::damaged();
                return false;
            }
            if (!builder.put(r, c, std::move(cell))) {
                *error = WorkbookError::tooLarge();
                return false;
            }
        }
    }
    if (!AnswerEnd(in, error))
        return false;
    // The caller's sheet is touched only after the closing mark has been checked.
    sheet->rows = std::move(rows);
    return true;
}

int ChildMain(int argc, char **argv, const std::function<void(const QString &path)> &beforeRead)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SECONDS MEMORY_MB PATH [SHEET]\n", argv[0]);
        return 2;
    }
    // atoi gives 0 for text that is no number, so the floors of one second and 64 MB keep the
    // limits usable. They are set before the file is touched.
    ApplyLimits(std::max(1, atoi(argv[1])), qint64(std::max(64, atoi(argv[2]))) * 1024 * 1024);
    const QString path = QFile::decodeName(argv[3]);
    const int index = argc > 4 ? atoi(argv[4]) : -1;
    if (beforeRead)
        beforeRead(path);

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    out << AnswerMark;
    std::unique_ptr<WorkbookSource> source = NewXlsSource();
    QStringList sheets;
    QString error;
    bool ok = source->open(path, &sheets, &error);
    SheetData sheet;
    if (ok && index >= 0) {
        if (index >= sheets.size())
            error = WorkbookError::damaged();
        ok = index < sheets.size() && source->readSheet(index, &sheet, &error);
    }
    // A file that cannot be read is still a complete answer with exit code 0: RunChild drops the
    // output of a failing child, and the error text would be lost with it.
    out << ok;
    if (!ok)
        out << error;
    else if (index < 0) {
        out << qint32(sheets.size());
        for (const QString &name : std::as_const(sheets))
            out << name;
    } else
        WriteCells(out, sheet);
    out << EndMark;
    // FreeXL's handle is closed before the answer leaves, so a fault on closing counts too.
    source.reset();
    return WriteAll(bytes) ? 0 : 1;
}

} // namespace XlsChild

namespace {

// Keeps nothing but the path: both calls start a child that opens and checks the file anew, so
// reading three sheets after open() takes four runs.
class XlsChildSource final : public WorkbookSource
{
public:
    bool open(const QString &path, QStringList *sheets, QString *error) override
    {
        m_path = path;
        return XlsChild::ReadSheetNames(path, sheets, error);
    }
    bool readSheet(int index, SheetData *sheet, QString *error) override
    {
        return XlsChild::ReadSheet(m_path, index, sheet, error);
    }

private:
    QString m_path;
};

} // namespace

std::unique_ptr<WorkbookSource> NewXlsChildSource()
{
    return std::make_unique<XlsChildSource>();
}
