// The font families report output uses. Templates name Windows families; output maps them to
// two TrueType CJK fonts whose text reads back exactly from a PDF, so output does not depend on
// the machine's font order.
#pragma once

#include <QFont>
#include <QString>

#include "platform/report/ReportTemplate.h"

inline const QString ReportSerifFamily = QStringLiteral("AR PL UMing CN");
inline const QString ReportSansFamily = QStringLiteral("WenQuanYi Micro Hei");

// The family output uses for a family a template names (letter case ignored).
QString ReportOutputFamily(const QString &templateFamily);

// A font as described, at a point size scaled by `scale`, unhinted so that text measures the
// same at every resolution.
QFont ReportQFont(const ReportFontSpec &font, double scale = 1.0);
