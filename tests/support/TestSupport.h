// Test fixture: a fresh installation folder holding copies of the shipped databases, and
// prompt handlers that answer for the operator and remember what was shown.
#pragma once

#include "platform/Prompts.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <QVector>

class QWidget;

// One answer to a question: yes or no as a bool, or any answer of a question's buttons.
struct TestAnswer
{
    TestAnswer(bool yes) : answer(yes ? Prompts::Answer::Yes : Prompts::Answer::No) {}
    TestAnswer(Prompts::Answer a) : answer(a) {}
    Prompts::Answer answer;
};

namespace Prompts {
// An answer in QCOMPARE's messages: 是, 否 or 取消.
char *toString(Answer answer);
} // namespace Prompts
Q_DECLARE_METATYPE(Prompts::Answer)

class TestHome
{
public:
    // Copies the three shipped databases and resources into a fresh folder, makes it AppDir,
    // runs InitProgramTexts and registers the three connection definitions for it.
    // withDatabases false gives an empty folder.
    explicit TestHome(bool withDatabases = true);
    ~TestHome();

    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const;

    // What the program showed through Prompts::info, in order.
    QStringList infos;
    // What it asked through Prompts::question, in order, and the default answer of each (what
    // Enter would have answered).
    QStringList questions;
    QList<Prompts::Answer> questionDefaults;
    // Forgets the questions asked so far, with their defaults.
    void clearQuestions()
    {
        questions.clear();
        questionDefaults.clear();
    }
    // Answers to questions, used from the front; an empty list answers yes. Cancel answers a
    // yes/no question with no.
    QVector<TestAnswer> answers;
    // Answer to save/open/folder dialogs; empty means cancelled.
    QString fileAnswer;
    // Answer to the open dialog of several files; empty means cancelled.
    QStringList filesAnswer;
    // Every time the program tried to set the computer's clock to, in order; the attempts
    // are refused (the clock is never touched) unless allowClockSet is true.
    QList<QDateTime> clockSets;
    bool allowClockSet = false;

private:
    QTemporaryDir m_dir;
};

// The defaults of n questions whose yes would drop the operator's work: 否 each, so Enter keeps it.
QList<Prompts::Answer> NoByDefault(qsizetype n);

// Reads an error-log file back as its record texts.
QStringList ReadErrorLogRecords(const QString &path);

// Shipped database file names.
QString DataDbFileName();
QString GridDbFileName();
QString UpdateDbFileName();

// Runs the statements on the business database in one transaction; throws DbError.
void ExecData(const QStringList &statements);
// First column of the first row of a query on the business database (null when no row).
QVariant DataScalar(const QString &sql);

// Saves a picture of the widget as name.png when TERVOLA_SCREENSHOTS names a folder (run the
// test under Xvfb for the pictures).
void Screenshot(QWidget *widget, const QString &name);

// True in the build with the address and undefined-behaviour sanitizers (TERVOLA_SANITIZE).
#ifdef TERVOLA_SANITIZED
inline constexpr bool SanitizedBuild = true;
#else
inline constexpr bool SanitizedBuild = false;
#endif

// How long QTRY_* wait for a condition: the sanitized build runs several times slower, and a
// loaded machine slows both; a condition that holds ends the wait at once.
inline constexpr int TestWaitMs = SanitizedBuild ? 30000 : 10000;
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, TestWaitMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, TestWaitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, TestWaitMs)

// Why the .xlsx writes are skipped in the sanitized build: libxlsxwriter is opened at run time
// with RTLD_DEEPBIND (platform/sheets/XlsxWriter.cpp), which the address sanitizer's runtime refuses.
#define XLSX_WRITER_UNDER_SANITIZER                                                               \
    "libxlsxwriter is loaded at run time with RTLD_DEEPBIND, which the address sanitizer refuses"

// Skips the current test (or data row) in the sanitized build only, giving the reason.
#define SKIP_UNDER_SANITIZER(reason)                                                              \
    do {                                                                                          \
        if (SanitizedBuild)                                                                       \
            QSKIP(reason);                                                                        \
    } while (false)
