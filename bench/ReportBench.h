// Templates made in code for the report benchmarks.
#pragma once

#include "platform/report/ReportTemplate.h"

// A text 6 mm high with a thin line under it.
inline ReportObject Text(const QString &name, double x, double w, const QString &text,
                         ReportFormatKind kind = ReportFormatKind::None, const QString &format = {})
{
    ReportObject o;
    o.name = name;
    o.rect = QRectF(x, 0, w, 6);
    o.text = text;
    o.formatKind = kind;
    o.format = format;
    o.borders[3] = {0.1, Qt::black};
    return o;
}

inline ReportBand Band(ReportBandKind kind, double height, QList<ReportObject> objects,
                       const QString &dataSet = {})
{
    ReportBand b;
    b.kind = kind;
    b.height = height;
    b.objects = std::move(objects);
    b.dataSet = dataSet;
    return b;
}
