// Small builders for report tests: templates, bands, objects and memory tables made in code.
#pragma once

#include "platform/MemTable.h"
#include "platform/ReportEngine.h"

#include <QList>
#include <QPair>
#include <QStringList>

inline ReportObject TextObject(const QString &name, const QRectF &rect, const QString &text)
{
    ReportObject o;
    o.kind = ReportObject::Kind::Text;
    o.name = name;
    o.rect = rect;
    o.text = text;
    return o;
}

inline ReportBand Band(ReportBandKind kind, double height, const QList<ReportObject> &objects = {},
                       const QString &dataSet = QString())
{
    ReportBand b;
    b.kind = kind;
    b.height = height;
    b.objects = objects;
    b.dataSet = dataSet;
    return b;
}

// A custom sheet of the size with 10 mm margins.
inline ReportTemplate SheetTemplate(double width, double height)
{
    ReportTemplate t;
    t.page.paper = ReportPaper::Custom;
    t.page.width = width;
    t.page.height = height;
    return t;
}

inline void FillTable(MemTable &t, const QList<QPair<QString, MemFieldType>> &fields,
                      const QList<QVariantList> &rows)
{
    t.close();
    t.clearFields();
    for (const auto &f : fields)
        t.addField(f.first, f.second);
    t.open();
    for (const QVariantList &row : rows) {
        t.append();
        for (int i = 0; i < row.size(); ++i)
            t.setValue(i, row[i]);
        t.post();
    }
}

// Items of a prepared page with the name, in page order.
inline QList<PreparedItem> ItemsNamed(const PreparedPage &page, const QString &name)
{
    QList<PreparedItem> out;
    for (const PreparedItem &it : page.items)
        if (it.name == name)
            out.append(it);
    return out;
}

inline QStringList TextsNamed(const PreparedPage &page, const QString &name)
{
    QStringList out;
    for (const PreparedItem &it : ItemsNamed(page, name))
        out.append(it.text);
    return out;
}

// Names of the page's items in order (each band's first object tells which band printed).
inline QStringList ItemNames(const PreparedPage &page)
{
    QStringList out;
    for (const PreparedItem &it : page.items)
        out.append(it.name);
    return out;
}
