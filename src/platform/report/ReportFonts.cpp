/*
 * Turns a family named in a template into one output can use, then builds the Qt font. The fixed
 * lists are tried first and the installed families only afterwards, so a listed Windows name is
 * replaced even on a machine that has it. ReportQFont does no mapping itself; it takes the family
 * as given.
 */
#include "platform/report/ReportFonts.h"

#include <QFontDatabase>
#include <QSet>

namespace {

bool installed(const QString &family)
{
    // Read once: the font database is not changed while the program runs.
    static const QSet<QString> families = [] {
        QSet<QString> set;
        for (const QString &f : QFontDatabase::families())
            set.insert(f.toCaseFolded());
        return set;
    }();
    return families.contains(family.toCaseFolded());
}

} // namespace

QString ReportOutputFamily(const QString &templateFamily)
{
    static const QStringList serif = {QStringLiteral("宋体"), QStringLiteral("SimSun"),
                                      QStringLiteral("新宋体"), QStringLiteral("仿宋"),
                                      QStringLiteral("楷体")};
    static const QStringList sans = {QStringLiteral("黑体"), QStringLiteral("SimHei"),
                                     QStringLiteral("微软雅黑"),
                                     QStringLiteral("Microsoft YaHei"), QStringLiteral("Arial"),
                                     QStringLiteral("Tahoma")};
    const QString family = templateFamily.trimmed();
    // Whole names are compared, not parts: "simsun" matches, "SimSun Bold" does not and goes on to
    // the installed check.
    if (serif.contains(family, Qt::CaseInsensitive))
        return ReportSerifFamily;
    if (sans.contains(family, Qt::CaseInsensitive))
        return ReportSansFamily;
    // Noto CJK is installed for the screen, but a PDF made with it reads back wrong.
    if (family.isEmpty() || !installed(family) || family.contains(QLatin1String("CJK"), Qt::CaseInsensitive))
        return ReportSansFamily;
    return family;
}

QFont ReportQFont(const ReportFontSpec &font, double scale)
{
    QFont f(font.family);
    // Qt accepts only point sizes above zero, hence the floor; 12 pt at scale 0.5 gives 6.
    f.setPointSizeF(std::max(0.1, font.size * scale));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}
