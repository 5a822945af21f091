// The report: a template, the data sets it reads, the functions it may call, and the pages it
// prepares. Preparation is apart from painting: `prepare` turns the template and its data into
// device-independent pages (PreparedReport.h) that the painter draws on any device.
//
// Bands: the report title opens a document's first page above the page header; page header
// and footer print on every page (the footer at the bottom margin); the column header prints
// above the first row of the innermost data band and again on every page that continues it;
// the master data band prints once per row of its data set, the detail band every row of its
// set under each master row; one group header and footer over the master rows, keyed by the
// header's expression; the summary after the last row. A band that does not fit starts a new
// page; a band taller than the printable height gets a page of its own and is clipped.
//
// Nothing in a template or its data stops a preparation: a bad expression prints as written,
// an unknown name as the empty text.
//
// Threading: one report belongs to one thread at a time; its data sets must not change while
// it prepares.
#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportTemplate.h"

#include <QList>
#include <QPair>
#include <QString>

class MemTable;
class QPaintDevice;

class ReportEngine
{
public:
    ReportEngine() = default;

    // ---- template ---------------------------------------------------------------------------
    // Empties the report and reads the file; false (the template empty, loaded() false) when
    // it did not load.
    bool loadFromFile(const QString &path);
    void setTemplate(const ReportTemplate &t) { m_template = t; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    ReportTemplate &reportTemplate() { return m_template; }

    // The object named "Title" becomes visible and shows the text as it stands (no bracket in
    // it is evaluated). False, and nothing changed, when the report has no such object.
    bool setTitle(const QString &text);

    // ---- data -------------------------------------------------------------------------------
    // A read-only table offered to templates under a name (letter case ignored); null removes
    // it. The report reads rows without moving the table's cursor.
    void setDataSet(const QString &name, const MemTable *table);
    const MemTable *dataSet(const QString &name) const;

    // ---- functions --------------------------------------------------------------------------
    // Adds a function, or replaces the one of the same name (letter case ignored).
    void addFunction(const ReportFunction &function);
    const QList<ReportFunction> &functions() const { return m_functions; }
    const ReportFunction *findFunction(const QString &name) const;

    // ---- preparation ------------------------------------------------------------------------
    // Prepares the template over the data sets: without `append` the pages replace those
    // prepared before, with it they follow them as a further document whose Page and Pages
    // count its own pages. A document always has at least one page.
    void prepare(bool append = false);
    const PreparedReport &prepared() const { return m_prepared; }
    void clearPrepared() { m_prepared = PreparedReport(); }

    // A text as a text object would print it, with each data set on its first row; `format`
    // supplies the display format, hide-zeros and expressions flags.
    QString evaluateText(const QString &text, const ReportObject &format = ReportObject()) const;

    // How an object shows one value: null empty, numbers in the general form unless the object
    // has a number format, date formats on values that read as a stored date or time.
    static QString formatValue(const QVariant &value, const ReportObject &object);

    // Growing texts are measured at this one resolution, so pages break alike on every output.
    static constexpr double LayoutDpi = 720;
    // Space between a text and its rectangle's edge, in mm.
    static constexpr double TextPadding = 0.5;
    // The device growing texts are measured on, at LayoutDpi, one per thread.
    static QPaintDevice &layoutDevice();
    // Height in mm a text needs in a rectangle of the width, at LayoutDpi, padding included.
    static double measureTextHeight(const QString &text, const ReportFontSpec &font,
                                    double widthMm, bool wordWrap);

private:
    friend class ReportPreparer;
    ReportTemplate m_template;
    QList<QPair<QString, const MemTable *>> m_dataSets;
    QList<ReportFunction> m_functions;
    PreparedReport m_prepared;
};
