// "升级日志": the update history of this version, shown read-only in a child window of the
// main window with its headings coloured and its web addresses as links.
#pragma once

#include "shell/ChildWindow.h"

#include <QColor>
#include <QList>
#include <QString>

class QTextBrowser;

inline const QString UpdateLogCaption = QStringLiteral("升级日志");

// AppDir + "/TP_updatelog6.3.txt".
QString UpdateLogFilePath();

// The text of a file: UTF-8 when it is valid UTF-8, else GBK; line breaks made "\n" (so
// offsets count a break as one character, as the view's positions do). False, with the
// reason in *error, when the file is missing or cannot be read.
bool ReadUpdateLogText(const QString &path, QString *text, QString *error);

// One coloured run of the text.
struct UpdateLogMark {
    int start = 0;
    int length = 0;
    QColor colour;
    bool bold = false;
    bool operator==(const UpdateLogMark &) const = default;
};

// The colouring of a text, in the order applied: the 83 characters from offset 171 green
// (cut at the end of the text); then for each line holding "升级内容：" the 13 characters
// from the first whole-word occurrence of that line in the text red and bold, or else, for
// a line holding "正式版发布！", 14 characters dark red and bold.
QList<UpdateLogMark> UpdateLogColouring(const QString &text);

// Web addresses of a text as (start, length) pairs: "http://", "https://" or "www." and the
// characters an address holds, without trailing punctuation.
QList<std::pair<int, int>> WebAddressRuns(const QString &text);

class TFrm_Clt_UpdateLog : public TChildForm
{
    Q_OBJECT
public:
    // Shows the text (already read) in RichEdit1.
    explicit TFrm_Clt_UpdateLog(const QString &text, QWidget *parent = nullptr);

    // Reads the file of this version and makes the window; on a failure shows the reason in
    // the information box and answers nullptr.
    static TFrm_Clt_UpdateLog *Create(QWidget *parent = nullptr);

    QTextBrowser *RichEdit1 = nullptr;

    // Colours the headings, then puts the focus in the view with the caret at the start.
    void ColourUpdateLog();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_coloured = false;
};
