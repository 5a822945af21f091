// What the report designer edits, apart from its window: the template, the selection, the
// layout of the bands on the design sheet, and undo and redo of every change. All positions
// here are millimetres; the window only maps them to pixels.
#pragma once

#include "platform/report/ReportExpression.h"
#include "platform/report/ReportTemplate.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <cmath>
#include <functional>

// A data set a template may print from, and its fields; handed in by the caller.
struct ReportDesignDataSet
{
    QString name;
    QStringList fields;
};

// What the templates of one caller may refer to: its data sets and the functions its report
// registers (their declarations, categories and descriptions are shown to the operator).
struct ReportDesignSources
{
    QList<ReportDesignDataSet> dataSets;
    QList<ReportFunction> functions;
};

// References of the template's texts that the sources do not know: data sets, fields and
// functions, each once, as "未知字段：…" lines in the order met. Empty sources know
// everything (no check).
QStringList UnknownReportReferences(const ReportTemplate &t, const ReportDesignSources &sources);

struct ReportObjectRef
{
    int band = -1;
    int object = -1;
    bool isValid() const { return band >= 0 && object >= 0; }
    bool operator==(const ReportObjectRef &) const = default;
};

class ReportDesignDocument : public QObject
{
    Q_OBJECT
public:
    // Height of the caption strip above each band on the design sheet.
    static constexpr double CaptionHeight = 5;
    static constexpr double GridStep = 1;

    explicit ReportDesignDocument(QObject *parent = nullptr);

    // Reads the file; one that does not load gives a new template (see newTemplate) and false.
    bool open(const QString &path);
    // A4 portrait, 10 mm margins, Arial, no bands.
    static ReportTemplate newTemplate();
    QString path() const { return m_path; }
    QString loadError() const { return m_loadError; }

    const ReportTemplate &reportTemplate() const { return m_t; }
    bool isModified() const { return !(m_t == m_saved); }
    // Writes the whole file or leaves the old one; false with the reason.
    bool save(QString *error = nullptr);

    // ---- layout on the design sheet (mm from the sheet's top-left corner) -------------------
    // Bands shown, in template order (bands of unknown kinds are kept but not shown).
    QList<int> shownBands() const;
    QRectF bandRect(int band) const;    // the band's printable area
    QRectF captionRect(int band) const; // the strip with its name above it
    double sheetHeight() const;         // at least the paper, longer when the bands need it
    // The band whose area or caption holds the point, or -1.
    int bandAt(const QPointF &sheetMm) const;
    // The band whose lower edge is within `toleranceMm` of the point, or -1.
    int bandEdgeAt(const QPointF &sheetMm, double toleranceMm) const;
    // The topmost object under the point, lines within `toleranceMm`.
    ReportObjectRef objectAt(const QPointF &sheetMm, double toleranceMm) const;
    // An object's outline on the sheet (a line's box around its end points).
    QRectF objectSheetRect(const ReportObjectRef &ref) const;
    QPointF bandOrigin(int band) const { return bandRect(band).topLeft(); }

    const ReportObject *object(const ReportObjectRef &ref) const;
    // Every kind but objects of kinds this model does not know, which are kept as they are.
    static bool editable(const ReportObject &object);
    const ReportBand *band(int index) const;
    static QString bandCaption(ReportBandKind kind);

    // ---- selection ------------------------------------------------------------------------
    const QList<ReportObjectRef> &selection() const { return m_selection; }
    ReportObjectRef current() const { return m_selection.isEmpty() ? ReportObjectRef() : m_selection.first(); }
    // The band the operator works in: the current object's, or the one last clicked; -1 for
    // the page.
    int currentBand() const { return m_band; }
    void select(const QList<ReportObjectRef> &refs);
    void toggle(const ReportObjectRef &ref);
    void selectBand(int band); // clears the object selection; -1 selects the page
    // Objects whose outline meets the frame.
    QList<ReportObjectRef> objectsIn(const QRectF &sheetMm) const;
    // Tab and Shift+Tab: the next or previous object of the current band, round.
    void selectNextInBand(bool backward);

    // ---- changes (each one step of undo unless merged) -------------------------------------
    // A change whose key equals the previous change's key joins that step (typing in a field,
    // one mouse drag). An empty key never joins.
    // A text object is given `text` in the same step.
    ReportObjectRef insertObject(int band, ReportObject::Kind kind, const QPointF &bandMm,
                                 const QString &text = {});
    // A text object holding `text` at the first free place of the band's top row.
    ReportObjectRef insertTextInBand(int band, const QString &text);
    // The text object "Title" across the report title band (added when missing); false when
    // an object of that name exists.
    bool addTitleObject();
    void setObject(const ReportObjectRef &ref, const ReportObject &object, const QString &key = {});
    void setObjects(const QList<ReportObjectRef> &refs, const QList<ReportObject> &objects,
                    const QString &key);
    // False (nothing changed) when the name is empty or another object has it.
    bool renameObject(const ReportObjectRef &ref, const QString &name);
    void nudgeSelection(double dx, double dy);
    // Puts the objects into another band where they stand on the sheet; they stay selected.
    void moveToBand(const QList<ReportObjectRef> &refs, int band, const QString &key = {});
    void deleteSelection();
    void copySelection();
    bool canPaste() const { return !m_clipboard.isEmpty(); }
    // Pastes into the current band (or the copied objects' own band) with new unique names.
    void paste();
    void setBand(int band, const ReportBand &value, const QString &key = {});
    void setPage(const ReportPage &page, const QString &key = {});
    // One band of each kind; a group header and footer come and go together. The new band
    // takes its place in print order. Returns the band's index, or -1 when there is one.
    int addBand(ReportBandKind kind);
    void removeBand(int band);
    bool canAddBand(ReportBandKind kind) const;

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    void undo();
    void redo();

    // A name no object of the template has: the base (its trailing digits dropped) and the
    // first free number from 1.
    QString uniqueName(const QString &base) const;
    bool nameTaken(const QString &name, const ReportObjectRef &except = {}) const;
    static double snap(double mm) { return std::round(mm / GridStep) * GridStep; }
    // Moves an object by the distance: a line's end points, another's rectangle.
    static void moveObject(ReportObject &object, const QPointF &by);

signals:
    void changed();          // the template changed
    void selectionChanged(); // the selection or the current band changed

private:
    struct State
    {
        ReportTemplate t;
        QList<ReportObjectRef> selection;
        int band = -1;
    };
    State state() const { return {m_t, m_selection, m_band}; }
    void restore(const State &s);
    void edit(const QString &key, const std::function<void(ReportTemplate &)> &change);
    void setSelection(const QList<ReportObjectRef> &refs, int band);

    QString m_path;
    QString m_loadError;
    ReportTemplate m_t;
    ReportTemplate m_saved;
    QList<ReportObjectRef> m_selection;
    int m_band = -1;
    QList<State> m_undo, m_redo;
    QString m_lastKey;
    QList<ReportObject> m_clipboard;
    ReportBandKind m_clipboardKind = ReportBandKind::Unknown; // the band copied from
};
