// Test fixture: a fresh installation folder holding copies of the shipped databases, and
// prompt handlers that answer for the operator and remember what was shown.
#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVector>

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
    // What it asked through Prompts::question, in order.
    QStringList questions;
    // Answers to questions, used from the front; an empty list answers yes.
    QVector<bool> answers;
    // Answer to save/open/folder dialogs; empty means cancelled.
    QString fileAnswer;
    // Every time the program tried to set the computer's clock to, in order; the attempts
    // are refused (the clock is never touched) unless allowClockSet is true.
    QList<QDateTime> clockSets;
    bool allowClockSet = false;

private:
    QTemporaryDir m_dir;
};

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
