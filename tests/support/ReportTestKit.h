// Small builders for report tests: templates, bands, objects and memory tables made in code.
#pragma once

#include "platform/grid/MemTable.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportOutput.h"

#include <QList>
#include <QPair>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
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

// Runs a command-line tool and answers its standard output as UTF-8; empty when the tool is
// not installed or failed (`ok` tells which).
inline QString RunTool(const QString &program, const QStringList &args, bool *ok = nullptr)
{
    if (ok)
        *ok = false;
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty())
        return QString();
    QProcess p;
    p.start(exe, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    if (ok)
        *ok = true;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of one page of a PDF (from 1) as poppler reads it, laid out as printed.
inline QString PdfPageText(const QString &pdf, int page)
{
    const QString n = QString::number(page);
    return RunTool("pdftotext", {"-layout", "-enc", "UTF-8", "-f", n, "-l", n, pdf, "-"});
}

// Whether the texts occur in the text in that order.
inline bool InOrder(const QString &text, const QStringList &parts)
{
    qsizetype at = 0;
    for (const QString &part : parts) {
        at = text.indexOf(part, at);
        if (at < 0)
            return false;
        at += part.size();
    }
    return true;
}

// A printer hook handing in a printer that writes the PDF file, as silent printing sees it.
inline std::function<std::unique_ptr<QPrinter>()> PdfPrinter(const QString &path)
{
    return [path] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return printer;
    };
}
