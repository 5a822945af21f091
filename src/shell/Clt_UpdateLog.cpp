/*
 * Reads the update text that belongs to the running program version and shows it read-only, with
 * web addresses as links and some runs in colour. Create reads the file first and builds no window
 * when that fails; the constructor sets the text and its links, and the first show adds the
 * colours. Links and colours are both kept as character positions, so nothing may change the
 * length of the text between finding a run and formatting it.
 */
#include "shell/Clt_UpdateLog.h"

#include "platform/Prompts.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QString UpgradeHeading = QStringLiteral("升级内容：");
const QString ReleaseHeading = QStringLiteral("正式版发布！");
constexpr int GreenStart = 171;
constexpr int GreenLength = 83;
constexpr int UpgradeLength = 13;
constexpr int ReleaseLength = 14;

bool IsWordCharacter(QChar c)
{
    // Chinese characters count as letters as well, so a word directly after one does not start a
    // whole word.
    return c.isLetterOrNumber() || c == u'_';
}

// The first occurrence of word that is a whole word (no letter, digit or "_" right before
// or after it); -1 when there is none.
qsizetype FindWholeWord(const QString &text, const QString &word)
{
    if (word.isEmpty())
        return -1;
    // Goes on one character after a refused hit, so overlapping ones are found too. Looking for
    // "ab" in "ab1 ab", position 0 is refused because "1" follows, and 4 is returned.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        const qsizetype end = at + word.size();
        const bool startsWord = at == 0 || !IsWordCharacter(text.at(at - 1));
        const bool endsWord = end >= text.size() || !IsWordCharacter(text.at(end));
        if (startsWord && endsWord)
            return at;
    }
    return -1;
}

// A run cut at the end of the text; nothing when it starts beyond it.
void AddMark(QList<UpdateLogMark> &marks, qsizetype size, qsizetype start, int length,
             const QColor &colour, bool bold)
{
    // With a text of 200 characters, a start of 171 and a length of 83, the end is cut from 254 to
    // 200 and 29 characters are marked. A start at or beyond the end leaves nothing to mark.
    const qsizetype end = qMin(size, start + length);
    if (start < end)
        marks.append({int(start), int(end - start), colour, bold});
}

} // namespace

QString UpdateLogFilePath()
{
    return AppPath("TP_updatelog" + FormatVersionText(ProgramVersion) + ".txt");
}

// On failure the message is in `error` and `text` is left untouched; on success it is the other
// way round.
bool ReadUpdateLogText(const QString &path, QString *text, QString *error)
{
    QFile file(path);
    // Also true for a directory of that name. Testing this first gives a missing file a message of
    // its own, apart from one that cannot be opened.
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("找不到文件“%1”。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    *text = utf8(bytes);
    // Chinese text in GBK seldom forms valid UTF-8, so a decoding error is taken as the sign to
    // read the same bytes again as GBK.
    if (utf8.hasError()) {
        QStringDecoder gbk("GBK");
        *text = gbk(bytes);
    }
    // The pair has to be replaced first; otherwise "\r\n" would become two line breaks. With one
    // character per break, positions in the text match those in the document.
    text->replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return true;
}

// The marks are applied in the order of this list, so where two overlap, the colour of the later
// one stays. The run at a fixed place comes first, which lets a heading line win over it.
QList<UpdateLogMark> UpdateLogColouring(const QString &text)
{
    QList<UpdateLogMark> marks;
    const qsizetype size = text.size();
    AddMark(marks, size, GreenStart, GreenLength, QColor(0, 128, 0), false);
    for (const QString &line : text.split(u'\n')) {
        // A line that holds both headings counts as an upgrade line.
        const bool upgrade = line.contains(UpgradeHeading);
        if (!upgrade && !line.contains(ReleaseHeading))
            continue;
        const qsizetype at = FindWholeWord(text, line);
        if (at < 0)
            continue;
        if (upgrade)
            AddMark(marks, size, at, UpgradeLength, QColor(255, 0, 0), true);
        else
            AddMark(marks, size, at, ReleaseLength, QColor(128, 0, 0), true);
    }
    return marks;
}

QList<std::pair<int, int>> WebAddressRuns(const QString &text)
{
    static const QRegularExpression address(
        QStringLiteral("(?:https?://|www\\.)[A-Za-z0-9\\-._~:/?#\\[\\]@!$&'()*+,;=%]+"),
        QRegularExpression::CaseInsensitiveOption);
    static const QString trailing = QStringLiteral(".,;:!?)]'");
    QList<std::pair<int, int>> runs;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        qsizetype length = m.capturedLength();
        // The pattern accepts punctuation that may stand inside an address, so sentence marks at
        // the end are taken off again: a match ending in ")." becomes two characters shorter.
        while (length > 0 && trailing.contains(text.at(m.capturedStart() + length - 1)))
            --length;
        runs.append({int(m.capturedStart()), int(length)});
    }
    return runs;
}

// ---- The window -------------------------------------------------------------------------------

TFrm_Clt_UpdateLog::TFrm_Clt_UpdateLog(const QString &text, QWidget *parent)
    : TChildForm(UpdateLogCaption, parent)
{
    setObjectName(QStringLiteral("Frm_Clt_UpdateLog"));
    RichEdit1 = new QTextBrowser(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    // The browser must not follow a link itself, as that would replace the text shown. A click
    // only raises anchorClicked, which passes the address on.
    RichEdit1->setOpenLinks(false);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                       | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(RichEdit1, &QTextBrowser::anchorClicked, this,
            [](const QUrl &url) { Prompts::openUrl(url.toString()); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit1);

    // The plain text, with its addresses as links; positions stay those of the text.
    RichEdit1->setPlainText(text);
    QTextCursor cursor(RichEdit1->document());
    for (const auto &[start, length] : WebAddressRuns(text)) {
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        QTextCharFormat link;
        link.setAnchor(true);
        // The scheme is added to the target only. The visible text stays unchanged, so the
        // remaining runs still fit.
        link.setAnchorHref(text.mid(start, length).startsWith(u"www.", Qt::CaseInsensitive)
                               ? "http://" + text.mid(start, length)
                               : text.mid(start, length));
        link.setForeground(QColor(0, 0, 255));
        link.setFontUnderline(true);
        cursor.mergeCharFormat(link);
    }
}

// Returns null when the file could not be read, after telling the user why; callers have to check
// for it.
TFrm_Clt_UpdateLog *TFrm_Clt_UpdateLog::Create(QWidget *parent)
{
    QString text, error;
    if (!ReadUpdateLogText(UpdateLogFilePath(), &text, &error)) {
        ShowInfoBox(error, parent);
        return nullptr;
    }
    return new TFrm_Clt_UpdateLog(text, parent);
}

void TFrm_Clt_UpdateLog::showEvent(QShowEvent *event)
{
    TChildForm::showEvent(event);
    // Colours once, on the first show; a later show leaves the reader's position alone.
    if (!m_coloured) {
        m_coloured = true;
        ColourUpdateLog();
    }
}

void TFrm_Clt_UpdateLog::ColourUpdateLog()
{
    RichEdit1->setUpdatesEnabled(false);
    QTextCursor cursor(RichEdit1->document());
    for (const UpdateLogMark &mark : UpdateLogColouring(RichEdit1->toPlainText())) {
        cursor.setPosition(mark.start);
        cursor.setPosition(mark.start + mark.length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setForeground(mark.colour);
        if (mark.bold)
            format.setFontWeight(QFont::Bold);
        // Merging changes only the colour and, for bold marks, the weight, so a link inside the
        // run keeps its target and underline.
        cursor.mergeCharFormat(format);
    }
    RichEdit1->setUpdatesEnabled(true);
    RichEdit1->setFocus();
    // The formatting used a cursor of its own. This one is the browser's, moved to the start so
    // that the text opens at the top.
    QTextCursor start = RichEdit1->textCursor();
    start.movePosition(QTextCursor::Start);
    RichEdit1->setTextCursor(start);
}
