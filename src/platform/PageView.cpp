#include "platform/PageView.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

TPageView::TPageView(QWidget *parent)
    : QTextBrowser(parent)
{
    // Links come to followLink; the browser itself never moves on a click.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) { followLink(link); });
}

bool TPageView::navigate(const QUrl &url)
{
    const QUrl target = source().isValid() ? source().resolved(url) : url;
    if (m_filter && !m_filter(target))
        return false;
    if (target.isLocalFile() && !QFile::exists(target.toLocalFile()))
        return false;
    if (target.adjusted(QUrl::RemoveFragment) == source().adjusted(QUrl::RemoveFragment)) {
        // The same file: clear the cached pictures and read it again.
        document()->clear();
        reload();
    } else {
        setSource(target);
    }
    return source() == target;
}

QString TPageView::DecodeHtml(const QByteArray &bytes)
{
    // Browsers read the gb2312 label as GBK, its superset; so does this view.
    static const QRegularExpression gb2312(QStringLiteral("charset\\s*=\\s*[\"']?gb_?2312"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QByteArray head = bytes.left(1024);
    QStringDecoder decoder;
    if (gb2312.match(QString::fromLatin1(head)).hasMatch())
        decoder = QStringDecoder("GBK");
    else
        decoder = QStringDecoder::decoderForHtml(bytes);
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
        return DecodeHtml(file.readAll());
    }
    return QTextBrowser::loadResource(type, name);
}
