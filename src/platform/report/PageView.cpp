/*
 * Shows local HTML pages and puts each move to a filter before it happens. Link clicks and program
 * calls meet in navigate, other source changes in doSetSource, and the back and forward keys and
 * buttons in moveInHistory; all three ask mayMove. While navigate runs, m_asked is true, so the
 * doSetSource it causes does not ask a second time. The HTML itself is read and decoded in
 * loadResource.
 */
#include "platform/report/PageView.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QStringDecoder>

TPageView::TPageView(QWidget *parent)
    : QTextBrowser(parent)
{
    // Links come to followLink; the browser itself never moves on a click.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) { followLink(link); });
}

QUrl TPageView::resolved(const QUrl &url) const
{
    return source().isValid() ? source().resolved(url) : url;
}

bool TPageView::mayMove(const QUrl &target) const
{
    // The filter comes before the look at the disk. Addresses that are not local files pass
    // without an existence check.
    if (m_filter && !m_filter(target))
        return false;
    return !target.isLocalFile() || QFile::exists(target.toLocalFile());
}

bool TPageView::navigate(const QUrl &url)
{
    const QUrl target = resolved(url);
    if (!mayMove(target))
        return false;
    // Restores the previous value on every way out of the function, so later moves are asked about
    // again.
    QScopedValueRollback<bool> asked(m_asked, true);
    // Fragments are left out of the comparison, so page.html#a and page.html#b count as the same
    // file.
    if (target.adjusted(QUrl::RemoveFragment) == source().adjusted(QUrl::RemoveFragment)) {
        // The same file: clear the cached pictures and read it again.
        document()->clear();
        reload();
    } else {
        setSource(target);
    }
    return source() == target;
}

void TPageView::doSetSource(const QUrl &name, QTextDocument::ResourceType type)
{
    if (!m_asked && !mayMove(resolved(name)))
        return;
    QTextBrowser::doSetSource(name, type);
}

void TPageView::moveInHistory(int step)
{
    // The browser's own history steps do not pass doSetSource.
    const QUrl target = historyUrl(step);
    // historyUrl gives an empty address past either end of the history, so a step there does
    // nothing.
    if (target.isEmpty() || !mayMove(target))
        return;
    QScopedValueRollback<bool> asked(m_asked, true);
    if (step < 0)
        backward();
    else
        forward();
}

void TPageView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Back) || event->matches(QKeySequence::Forward)) {
        event->accept();
        moveInHistory(event->matches(QKeySequence::Back) ? -1 : 1);
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

void TPageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
        // The press is swallowed and the step waits for the release, so one click makes one move.
        event->accept();
        return;
    }
    QTextBrowser::mousePressEvent(event);
}

void TPageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
        event->accept();
        moveInHistory(event->button() == Qt::BackButton ? -1 : 1);
        return;
    }
    QTextBrowser::mouseReleaseEvent(event);
}

QString TPageView::DecodeHtml(const QByteArray &bytes)
{
    // Browsers read the gb2312 label as GBK, its superset; so does this view.
    static const QRegularExpression gb2312(QStringLiteral("charset\\s*=\\s*[\"']?gb_?2312"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the ASCII declaration can be searched before the
    // encoding is known. Both charset=gb2312 and charset="GB_2312" match.
    const QByteArray head = bytes.left(1024);
    QStringDecoder decoder;
    if (gb2312.match(QString::fromLatin1(head)).hasMatch())
        decoder = QStringDecoder("GBK");
    else
        decoder = QStringDecoder::decoderForHtml(bytes);
    // An unknown charset name, or a codec this Qt build lacks, leaves the decoder invalid; UTF-8
    // then takes over.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

QVariant TPageView::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::HtmlResource) {
        QFile file(name.toLocalFile());
        if (!name.isLocalFile() || !file.open(QIODevice::ReadOnly))
            return {};
        // Returned as a QString, already decoded, so the browser has no encoding left to guess.
        return DecodeHtml(file.readAll());
    }
    return QTextBrowser::loadResource(type, name);
}
