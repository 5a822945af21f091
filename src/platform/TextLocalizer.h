// Replacement texts for the built-in captions of the grid and editor controls, read from a
// localisation file: INI sections named by locale number ("[2052]") holding id=text lines.
// A file without sections, or without the locale's section but with exactly one section,
// gives that one set.
#pragma once

#include <QHash>
#include <QString>

class TextLocalizer
{
public:
    // Reads the file (UTF-8, UTF-16 with byte-order mark, or GBK) and activates the locale's
    // texts; false, and nothing active, when the file cannot be read or holds no text.
    bool loadFile(const QString &path, int locale);
    void clear();

    bool isActive() const { return m_active; }
    int locale() const { return m_locale; }
    QString fileName() const { return m_file; }
    int count() const { return int(m_texts.size()); }
    // The text for an id, or the fallback when there is none (or nothing is active).
    QString text(const QString &id, const QString &fallback = QString()) const;

private:
    QHash<QString, QString> m_texts;
    QString m_file;
    int m_locale = 0;
    bool m_active = false;
};
