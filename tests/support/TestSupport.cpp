/*
 * Gives each test its own installation folder and stands in for the operator. The `TestHome`
 * constructor fills the folder, points `AppDir` at it, sets up texts, connections and key rules,
 * and then replaces the prompt handlers with ones that record what is shown and answer from its
 * members. The handlers are shared by the whole program, so its destructor resets them. `ExecData`
 * and `DataScalar` reach the business database through the connection registered there, so a
 * `TestHome` with databases has to exist first.
 */
#include "TestSupport.h"
#include "SheetFixtures.h"

#include "platform/KeyRules.h"
#include "platform/Prompts.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QWidget>

// Every program that links this file reads .xls through the build's own reader child.
static const bool XlsReaderSet = [] {
    // Runs during static initialisation, before `main`, so it must not depend on the statics of
    // other source files.
    UseBuiltXlsReader();
    return true;
}();

QString DataDbFileName() { return "TP_datacfg" + FormatVersionText(ProgramVersion) + ".db"; }
QString GridDbFileName() { return "TP_gridcfg" + FormatVersionText(ProgramVersion) + ".db"; }
QString UpdateDbFileName() { return "TP_updatecfg" + FormatVersionText(ProgramVersion) + ".db"; }

void ExecData(const QStringList &statements)
{
    DbConnection c(DataConnDefName);
    c.begin();
    for (const QString &s : statements)
        c.exec(s);
    // Reached only when every statement succeeded; one that throws leaves the function before the
    // commit.
    c.commit();
}

QVariant DataScalar(const QString &sql)
{
    DbConnection c(DataConnDefName);
    return c.scalar(sql);
}

TestHome::TestHome(bool withDatabases)
{
    if (withDatabases) {
        const QDir build(QStringLiteral(TERVOLA_SHIPPED_DIR));
        for (const QString &name : {DataDbFileName(), GridDbFileName(), UpdateDbFileName()}) {
            if (!QFile::copy(build.filePath(name), QDir(path()).filePath(name)))
                qFatal("cannot copy shipped database %s", qPrintable(name));
            // `QFile::copy` carries the permissions over, so a read-only shipped file would give a
            // copy the tests cannot write to.
            QFile::setPermissions(QDir(path()).filePath(name),
                                  QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    // Set before the calls below, which prepare the program for this folder.
    AppDir = path();
    InitProgramTexts();
    RegisterProgramConnections();
    InstallKeyRules();

    Prompts::resetHandlers();
    // The handlers capture `this`, so they must not outlive the object. Use one `TestHome` at a
    // time: a second would take over the handlers, and the end of either resets them.
    auto &h = Prompts::handlers();
    h.info = [this](QWidget *, const QString &text, const QString &) { infos << text; };
    h.question = [this](QWidget *, const QString &text, const QString &, Prompts::QuestionButtons buttons,
                        Prompts::Answer byDefault) {
        questions << text;
        questionDefaults << byDefault;
        // Each question uses up one answer, so with a single No queued the first question gets No
        // and the next gets Yes.
        const Prompts::Answer a = answers.isEmpty() ? Prompts::Answer::Yes : answers.takeFirst().answer;
        // A yes/no question has no cancel button, so a queued Cancel becomes No there and stays
        // Cancel for questions that offer it.
        return a == Prompts::Answer::Cancel && buttons == Prompts::QuestionButtons::YesNo
                   ? Prompts::Answer::No
                   : a;
    };
    h.openFile = [this](QWidget *, const QString &, const QString &, const QString &) { return fileAnswer; };
    h.openFiles = [this](QWidget *, const QString &, const QString &) { return filesAnswer; };
    h.saveFile = [this](QWidget *, const QString &, const QString &, const QString &) { return fileAnswer; };
    h.folder = [this](QWidget *, const QString &, const QString &) { return fileAnswer; };
    h.openUrl = [](const QString &) { return true; };
    h.startProgram = [](const QString &, const QStringList &) { return true; };
    // Never the real clock, whatever rights the test runs with.
    h.setClock = [this](const QDateTime &time) {
        clockSets << time;
        return allowClockSet;
    };
}

char *Prompts::toString(Answer answer)
{
    const char *text = answer == Answer::Yes ? "是" : answer == Answer::No ? "否" : "取消";
    // QtTest releases the returned text with `delete[]`, so it has to be a heap copy and not the
    // literal.
    return qstrdup(text);
}

QList<Prompts::Answer> NoByDefault(qsizetype n)
{
    return QList<Prompts::Answer>(n, Prompts::Answer::No);
}

TestHome::~TestHome()
{
    Prompts::resetHandlers();
}

QString TestHome::file(const QString &relative) const
{
    return QDir(path()).filePath(relative);
}

QStringList ReadErrorLogRecords(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    QStringList records;
    // Each record starts with FF FE; split on the mark at even offsets.
    QString current;
    bool inRecord = false;
    // Steps through whole 16-bit units, low byte first, so FF FE across two characters is not
    // taken for a mark. The bytes FF FE 41 00 start a record holding "A". Units before the first
    // mark are dropped, as is an odd last byte.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t u = char16_t(uchar(bytes[i])) | (char16_t(uchar(bytes[i + 1])) << 8);
        if (u == 0xFEFF) {
            if (inRecord)
                records << current;
            current.clear();
            inRecord = true;
            continue;
        }
        current.append(QChar(u));
    }
    // No mark follows the last record, so it is added here; a mark with nothing after it gives an
    // empty record.
    if (inRecord)
        records << current;
    return records;
}

void Screenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("TERVOLA_SCREENSHOTS");
    if (!folder.isEmpty())
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
