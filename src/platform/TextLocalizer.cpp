/*
 * Loads the replacement texts of one locale from an INI-like file and looks them up by id.
 * loadFile decodes the bytes, gathers the sections and keeps only the chosen one. It clears the
 * old texts first and sets the active flag last, so a failed load leaves text() returning
 * fallbacks.
 */
#include "platform/TextLocalizer.h"

#include <QFile>
#include <QStringDecoder>

namespace {

QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xEF\xBB\xBF")) {
        auto encoding = QStringConverter::encodingForData(bytes);
        QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
        QString text = decoder.decode(bytes);
        // A mark left in front would keep a first line such as "[2052]" from being seen as a
        // heading.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Files written on a Chinese Windows desktop come in its ANSI code page.
    QStringDecoder gbk("GBK");
    // Without a GBK decoder the faulty UTF-8 reading is returned.
    return gbk.isValid() ? gbk.decode(bytes) : text;
}

} // namespace

bool TextLocalizer::loadFile(const QString &path, int locale)
{
    clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = decodeText(f.readAll());

    QHash<QString, QHash<QString, QString>> sections;
    QString section;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            // Registers the section even if no entry follows, so an empty section for the wanted
            // locale makes the load fail instead of falling through to other texts.
            sections[section];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        // Only the first "=" splits: "a=b=c" gives id "a" and text "b=c". A repeated id keeps its
        // last text, and lines before the first heading go under the empty section name.
        sections[section].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }

    const QString wanted = QString::number(locale);
    if (sections.contains(wanted))
        m_texts = sections.value(wanted);
    else if (sections.contains(QString()) && !sections.value(QString()).isEmpty())
        m_texts = sections.value(QString());
    else if (sections.size() == 1)
        m_texts = sections.begin().value();
    if (m_texts.isEmpty())
        return false;
    m_file = path;
    m_locale = locale;
    m_active = true;
    return true;
}

void TextLocalizer::clear()
{
    m_texts.clear();
    m_file.clear();
    m_locale = 0;
    m_active = false;
}

QString TextLocalizer::text(const QString &id, const QString &fallback) const
{
    if (!m_active)
        return fallback;
    const auto it = m_texts.constFind(id);
    return it == m_texts.constEnd() ? fallback : it.value();
}
