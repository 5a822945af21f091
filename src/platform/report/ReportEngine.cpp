/*
 * Turns a report template and a set of named in-memory tables into prepared pages: items with
 * final positions in millimetres, texts evaluated and formatted. The engine holds the template,
 * data sets and functions. For each document, prepare builds a preparer that compiles the texts
 * against those data sets and then walks the rows. Each band is laid out at a running vertical
 * position that spills onto new pages. Expressions read the current rows, page count, line number
 * and running sums back from the preparer, so the order in which that state changes decides what a
 * band prints.
 */
#include "platform/report/ReportEngine.h"

#include "platform/grid/MemTable.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/report/ReportFonts.h"
#include "platform/report/ReportRichText.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QTime>
#include <array>
#include <vector>

namespace {

// Tolerance in millimetres for comparing heights. Band heights are added up as doubles, so a band
// that exactly fills the page could otherwise be pushed to the next one by a rounding error.
constexpr double Eps = 1e-6;

// Where SUM and COUNT add up: the rows of the current group, of the document, of the page.
enum AggScope { GroupScope = 0, DocumentScope = 1, PageScope = 2 };

bool isDataBand(ReportBandKind kind)
{
    return kind == ReportBandKind::MasterData || kind == ReportBandKind::DetailData;
}

// A one-pixel image that exists only to carry a resolution. Fonts measured against it get the same
// size whatever screen the program runs on, so page breaks do not depend on the display. It is
// thread_local, so each thread has its own device.
QImage &layoutDevice()
{
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // QImage wants dots per metre and an inch is 0.0254 m; 600 dots per inch, for example,
        // would give 23622.
        const int dpm = qRound(ReportEngine::LayoutDpi / 0.0254);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    return device;
}

} // namespace

// One preparation of one template over the engine's data sets: compiles the texts once, then
// lays out a document (twice when a text shows Pages, which is known only afterwards).
class ReportPreparer : public ReportScope
{
public:
    // Compiled objects keep pointers into the engine's template, and data sets are held by index,
    // so neither may change while a preparer lives. The one time passed in serves all pages and
    // both layout runs, so Date and Time agree throughout the document.
    ReportPreparer(const ReportEngine &engine, const QDateTime &now)
        : m_engine(engine), m_t(engine.m_template), m_now(now)
    {
        const int n = int(engine.m_dataSets.size());
        m_cur.assign(size_t(n), 0);
        auto first = [this](ReportBandKind kind) { return m_t.findBand(kind); };
        // The data bands are known first: sums compile against them.
        const ReportBand *master = first(ReportBandKind::MasterData);
        const ReportBand *detail = first(ReportBandKind::DetailData);
        // A detail band without a master band takes the outer role, so runData needs only one
        // outer loop with an optional inner one.
        const ReportBand *outer = master ? master : detail;
        const ReportBand *inner = master ? detail : nullptr;
        m_outerSet = outer ? findDataSet(outer->dataSet) : -1;
        m_innerSet = inner ? findDataSet(inner->dataSet) : -1;
        compile(m_title, first(ReportBandKind::ReportTitle));
        compile(m_pageHeader, first(ReportBandKind::PageHeader));
        compile(m_pageFooter, first(ReportBandKind::PageFooter));
        compile(m_columnHeader, first(ReportBandKind::ColumnHeader));
        compile(m_outer, outer);
        compile(m_inner, inner);
        // Groups are made from the rows of the outer band. Without one, both group bands stay null
        // and the later checks on them skip all grouping.
        if (outer) {
            compile(m_groupHeader, first(ReportBandKind::GroupHeader));
            compile(m_groupFooter, first(ReportBandKind::GroupFooter));
            if (m_groupHeader.band) {
                bool pages = false;
                m_groupKey = CompileReportExpression(m_groupHeader.band->condition, *this, &pages);
                m_usesPages = m_usesPages || pages;
            }
        }
        compile(m_summary, first(ReportBandKind::Summary));
    }

    bool usesPages() const { return m_usesPages; }

    // Lays out one document; `totalPages` is what Pages shows (0 while it is not known yet).
    QList<PreparedPage> run(int totalPages)
    {
        m_totalPages = totalPages;
        m_pages.clear();
        // A second run must start from the same state as the first, so rows, sums, line number and
        // flags are reset here, and the rest of the page state in newPage. The compiled texts are
        // kept. Row 0 is current from the start, so bands printed before the data loop read the
        // first record.
        std::fill(m_cur.begin(), m_cur.end(), 0);
        for (Aggregate &a : m_aggs)
            a.sum.fill(0), a.count.fill(0);
        m_line = 0;
        m_inData = m_inGroup = m_columnHeaderShown = false;
        m_page = nullptr;

        // The first page is opened before any data is looked at, so a document has at least one
        // page even when its data sets are empty.
        newPage();
        runData();
        if (m_summary.band)
            emitBand(m_summary, false);
        // Each new page closes the one before it, but nothing follows the last page, so its footer
        // is placed here.
        endPage();
        return m_pages;
    }

    // ---- scope ------------------------------------------------------------------------------
    int findDataSet(const QString &name) const override
    {
        // Names match without regard to case. The index returned is also the index into m_cur; -1
        // means unknown, and rowCount turns that into zero rows.
        const auto &sets = m_engine.m_dataSets;
        for (int i = 0; i < sets.size(); ++i)
            if (sets[i].first.compare(name, Qt::CaseInsensitive) == 0 && sets[i].second)
                return i;
        return -1;
    }
    int findField(int dataSet, const QString &name) const override
    {
        return m_engine.m_dataSets[dataSet].second->fieldIndex(name);
    }
    const ReportFunction *findFunction(const QString &name) const override
    {
        return m_engine.findFunction(name);
    }
    int addAggregate(const ReportExprNode *argument, const QSet<int> &dataSets) override
    {
        Aggregate a;
        a.argument = argument;
        // A sum adds up the rows of the innermost data band its argument reads; a count, or a
        // sum that reads no data set, the rows of the innermost data band.
        const bool inner = m_inner.band
                           && (dataSets.contains(m_innerSet) || !dataSets.contains(m_outerSet));
        a.inner = inner;
        m_aggs.push_back(a);
        return int(m_aggs.size()) - 1;
    }
    QVariant fieldValue(int dataSet, int field) const override
    {
        // A row outside the table gives a null value, which formatValue prints as empty text. This
        // covers an empty table, whose current row is still 0.
        const MemTable *table = m_engine.m_dataSets[dataSet].second;
        const int row = m_cur[size_t(dataSet)];
        if (row < 0 || row >= table->recordCount())
            return QVariant();
        return table->valueAt(row, field);
    }
    QVariant variable(ReportVariable v) const override
    {
        switch (v) {
        // Pages are counted within the current document, so numbering restarts at 1 for each
        // document, also when several are appended to one report. The numbers are passed as
        // doubles because formatValue applies number formats by that type.
        case ReportVariable::Page: return double(m_pages.size());
        case ReportVariable::Pages: return double(m_totalPages);
        case ReportVariable::Line: return double(m_line);
        case ReportVariable::Date: return m_now.date().toString(QStringLiteral("yyyy-MM-dd"));
        case ReportVariable::Time: return m_now.time().toString(QStringLiteral("hh:mm:ss"));
        }
        return QVariant();
    }
    QVariant aggregateValue(int index) const override
    {
        if (index < 0 || index >= int(m_aggs.size()))
            return 0.0;
        const Aggregate &a = m_aggs[size_t(index)];
        // The same sum gives a different total depending on the band being laid out: the page's
        // total in a page footer, the group's in a group footer, the document's in the summary.
        const int scope = aggScope();
        return a.argument ? QVariant(a.sum[size_t(scope)]) : QVariant(double(a.count[size_t(scope)]));
    }

private:
    struct CompiledObject
    {
        const ReportObject *object = nullptr;
        ReportText text;
        ReportFontSpec font;
        std::shared_ptr<ReportExprNode> tick; // check box
        QImage image;                         // picture, decoded once
    };
    struct CompiledBand
    {
        const ReportBand *band = nullptr;
        std::vector<CompiledObject> objects;
    };
    struct Aggregate
    {
        // Only borrowed: the expression tree that contains this node must outlive the sums that
        // evaluate it.
        const ReportExprNode *argument = nullptr; // null: COUNT
        bool inner = false;
        // Both arrays are indexed by AggScope. All three totals run side by side and are zeroed at
        // different moments: group totals when the group key changes, page totals in newPage,
        // document totals in run.
        std::array<double, 3> sum{};
        std::array<qint64, 3> count{};
    };
    // What one data row adds to each aggregate, to move it to the next page's sums.
    struct Contribution
    {
        size_t index;
        double value;
    };

    void compile(CompiledBand &cb, const ReportBand *band)
    {
        cb.band = band;
        if (!band)
            return;
        for (const ReportObject &obj : band->objects) {
            CompiledObject co;
            co.object = &obj;
            switch (obj.kind) {
            case ReportObject::Kind::Text:
            case ReportObject::Kind::RichText:
            case ReportObject::Kind::Barcode:
                co.text = ReportText(obj.text, *this, obj.expressionsOff);
                m_usesPages = m_usesPages || co.text.usesPages();
                // An object without a font of its own takes the template's. The family is replaced
                // here, before layout, so the font measured for growing is the same one the
                // prepared item carries.
                co.font = obj.font.value_or(m_t.font);
                co.font.family = ReportOutputFamily(co.font.family);
                break;
            case ReportObject::Kind::CheckBox: {
                const QString expr = ReportCheckBoxExpression(obj.text);
                bool pages = false;
                if (!expr.isEmpty())
                    co.tick = CompileReportExpression(expr, *this, &pages);
                m_usesPages = m_usesPages || pages;
                break;
            }
            case ReportObject::Kind::Picture:
                co.image = QImage::fromData(obj.imageData);
                break;
            default:
                break;
            }
            cb.objects.push_back(std::move(co));
        }
    }

    // Depends on m_emitting, so that must name the right band before anything is evaluated. Sums
    // in a data row run over the group when the template has groups, otherwise over the whole
    // document.
    int aggScope() const
    {
        switch (m_emitting) {
        case ReportBandKind::GroupHeader:
        case ReportBandKind::GroupFooter:
            return GroupScope;
        case ReportBandKind::PageHeader:
        case ReportBandKind::PageFooter:
        case ReportBandKind::ColumnHeader:
            return PageScope;
        case ReportBandKind::MasterData:
        case ReportBandKind::DetailData:
            return m_groupHeader.band ? GroupScope : DocumentScope;
        default:
            return DocumentScope;
        }
    }

    // Adds the current row to the sums that belong to this loop, outer or inner, in all three
    // scopes, and returns what was added so emitBand can carry it over a page break.
    std::vector<Contribution> accumulate(bool innerRow)
    {
        std::vector<Contribution> added;
        m_emitting = innerRow ? ReportBandKind::DetailData : ReportBandKind::MasterData;
        for (size_t i = 0; i < m_aggs.size(); ++i) {
            Aggregate &a = m_aggs[i];
            if (a.inner != innerRow)
                continue;
            double value = 0;
            // A value that is not a number adds to neither the sum nor the count. COUNT has no
            // argument, so it skips this test and counts the row with a value of 0.
            if (a.argument && !ReportNumber(EvaluateReportExpression(*a.argument, *this), &value))
                continue;
            for (int s = 0; s < 3; ++s) {
                a.sum[size_t(s)] += value;
                ++a.count[size_t(s)];
            }
            added.push_back({i, value});
        }
        return added;
    }

    // ---- pages ------------------------------------------------------------------------------
    double sheetHeight() const { return m_t.page.sheetHeight(); }
    // Reserves the footer's designed height, not a grown one. With a 297 mm sheet, a 10 mm bottom
    // margin and a 10 mm footer, the body ends at 277 mm.
    double bodyBottom() const
    {
        const double footer = m_pageFooter.band ? m_pageFooter.band->height : 0;
        return sheetHeight() - m_t.page.marginBottom - footer;
    }

    void newPage()
    {
        // The old page must be closed before the new one is appended and the page sums are
        // cleared: its footer prints the page number from the size of m_pages and the totals of
        // that page.
        endPage();
        PreparedPage page;
        page.size = QSizeF(m_t.page.sheetWidth(), m_t.page.sheetHeight());
        page.paper = m_t.page.paper;
        page.landscape = m_t.page.landscape;
        m_pages.append(page);
        // Appending can move the list's storage, so the pointer has to be taken again for each
        // page.
        m_page = &m_pages.last();
        m_y = m_t.page.marginTop;
        m_bodyPlaced = false;
        m_pageFull = false;
        for (Aggregate &a : m_aggs)
            a.sum[PageScope] = 0, a.count[PageScope] = 0;
        // While this is set, emitBand neither breaks the page nor marks the body as started.
        // Without it, a tall header could open page after page.
        m_startingPage = true;
        if (m_pages.size() == 1 && m_title.band)
            emitBand(m_title, false);
        if (m_pageHeader.band)
            emitBand(m_pageHeader, false);
        // Only a column header that has already been shown is repeated. While showColumnHeader is
        // emitting it for the first time the flag is still false, so a break at that moment does
        // not print it twice.
        if (m_inData && m_columnHeaderShown && m_columnHeader.band)
            emitBand(m_columnHeader, false);
        if (m_inGroup && m_groupHeader.band && m_groupHeader.band->repeatOnNewPage)
            emitBand(m_groupHeader, false);
        m_startingPage = false;
    }

    void endPage()
    {
        // A null m_page means there is no open page to close, as at the start of a run, when
        // newPage calls this before the first page exists.
        if (!m_page || !m_pageFooter.band)
            return;
        m_emitting = ReportBandKind::PageFooter;
        QList<PreparedItem> items;
        const double h = layout(m_pageFooter, items);
        const double limit = sheetHeight() - m_t.page.marginBottom;
        // The footer is anchored by its designed height above the bottom margin. If its text
        // grows, it extends downwards and is clipped at the margin instead of moving up into the
        // body.
        place(items, limit - m_pageFooter.band->height, h, limit);
        m_page = nullptr;
    }

    // Lays out a band at the current position, starting a new page first when it does not fit.
    void emitBand(const CompiledBand &cb, bool dataRow, bool innerRow = false)
    {
        std::vector<Contribution> added;
        std::vector<std::array<double, 2>> pageBefore;
        if (dataRow) {
            pageBefore.reserve(m_aggs.size());
            for (const Aggregate &a : m_aggs)
                pageBefore.push_back({a.sum[PageScope], double(a.count[PageScope])});
            // The row is added before its band is laid out, so a running sum printed in the row
            // already includes that row.
            added = accumulate(innerRow);
        }
        m_emitting = cb.band->kind;
        QList<PreparedItem> items;
        double h = layout(cb, items);
        // A band with height breaks when it would pass the body's end, but never as the first body
        // band of a page. A band taller than a whole page is therefore placed and clipped instead
        // of opening empty pages without end. With the body ending at 277 mm and the position at
        // 270 mm, a 7 mm band stays and an 8 mm band moves on.
        const bool breaks = !m_startingPage && m_bodyPlaced && h > Eps
                            && (m_pageFull || m_y + h > bodyBottom() + Eps);
        if (breaks) {
            // With rows of 10, 20 and 30 where the third does not fit, the page sum goes from 60
            // back to 30 for the closing footer, to 0 in newPage, and then to 30 for the new page.
            // Group and document sums keep the row throughout.
            if (dataRow) { // the row belongs to the next page's sums, not this one's
                for (size_t i = 0; i < m_aggs.size(); ++i) {
                    m_aggs[i].sum[PageScope] = pageBefore[i][0];
                    m_aggs[i].count[PageScope] = qint64(pageBefore[i][1]);
                }
            }
            newPage();
            for (const Contribution &c : added) {
                m_aggs[c.index].sum[PageScope] += c.value;
                ++m_aggs[c.index].count[PageScope];
            }
            // newPage has laid out footer and header bands and left its own kind in m_emitting.
            // Without setting it again, the second layout could read sums of the wrong scope.
            m_emitting = cb.band->kind;
            h = layout(cb, items); // Page and the page's sums have changed
        }
        const double limit = bodyBottom();
        place(items, m_y, h, limit);
        if (m_y + h > limit + Eps)
            m_pageFull = true;
        m_y += h;
        if (!m_startingPage)
            m_bodyPlaced = true;
    }

    // Evaluates a band's objects into items positioned relative to the band and returns the height
    // the band needs. It changes no sums and no page, so emitBand can call it twice for one band.
    // Hidden objects are left out and do not stretch the band.
    double layout(const CompiledBand &cb, QList<PreparedItem> &items)
    {
        items.clear();
        double h = cb.band->height;
        for (const CompiledObject &co : cb.objects) {
            const ReportObject &o = *co.object;
            if (!o.visible || o.kind == ReportObject::Kind::Unknown)
                continue;
            PreparedItem it;
            it.name = o.name;
            it.rect = o.rect;
            it.p1 = o.p1;
            it.p2 = o.p2;
            it.lineWidth = o.lineWidth;
            it.lineColor = o.lineColor;
            it.dash = o.dash;
            it.fill = o.fill;
            switch (o.kind) {
            case ReportObject::Kind::Text:
                it.kind = PreparedItem::Kind::Text;
                it.text = co.text.evaluate(
                    *this, [&o](const QVariant &v) { return ReportEngine::formatValue(v, o); });
                it.font = co.font;
                it.textColor = o.textColor;
                it.hAlign = o.hAlign;
                it.vAlign = o.vAlign;
                it.wordWrap = o.wordWrap;
                for (int i = 0; i < 4; ++i)
                    it.borders[i] = o.borders[i];
                // Growing changes only the item's copy of the rectangle, so the template keeps its
                // designed size for the next row. Objects below are not moved.
                if (o.canGrow && !it.text.isEmpty())
                    growTo(it, ReportEngine::measureTextHeight(it.text, it.font, o.rect.width(),
                                                               o.wordWrap));
                // Texts can stretch the band; lines, rectangles, pictures, check boxes and
                // barcodes cannot. In a band 6 mm high, a text starting at 1 mm that grows to 12
                // mm makes the band 13 mm.
                h = std::max(h, it.rect.bottom());
                break;
            case ReportObject::Kind::Line:
                it.kind = PreparedItem::Kind::Line;
                break;
            case ReportObject::Kind::Rect:
                it.kind = PreparedItem::Kind::Rect;
                break;
            case ReportObject::Kind::Picture:
                it.kind = PreparedItem::Kind::Picture;
                it.image = co.image;
                it.pictureFit = o.pictureFit;
                it.fill = QColor();
                for (int i = 0; i < 4; ++i)
                    it.borders[i] = o.borders[i];
                break;
            case ReportObject::Kind::CheckBox:
                it.kind = PreparedItem::Kind::CheckBox;
                // A check box with an empty expression has no compiled tick and stays unticked.
                it.checked = co.tick && ticks(EvaluateReportExpression(*co.tick, *this));
                break;
            case ReportObject::Kind::RichText:
                it.kind = PreparedItem::Kind::RichText;
                // Values join the markup as text, never as markup of their own.
                it.text = co.text.evaluate(*this, [&o](const QVariant &v) {
                    return ReportEngine::formatValue(v, o).toHtmlEscaped();
                });
                it.font = co.font;
                it.textColor = o.textColor;
                for (int i = 0; i < 4; ++i)
                    it.borders[i] = o.borders[i];
                if (o.canGrow && !it.text.isEmpty())
                    growTo(it, ReportRichTextHeight(it.text, it.font, o.rect.width()));
                h = std::max(h, it.rect.bottom());
                break;
            case ReportObject::Kind::Barcode:
                it.kind = PreparedItem::Kind::Barcode;
                it.text = co.text.evaluate(*this, [&o](const QVariant &v) {
                    return ReportEngine::formatValue(v, o);
                });
                it.font = co.font;
                it.fill = QColor();
                it.barcode = EncodeReportBarcode(o.barcodeKind, it.text, o.barcodeText);
                break;
            case ReportObject::Kind::Unknown:
                break;
            }
            items.append(std::move(it));
        }
        return h;
    }

    static void growTo(PreparedItem &it, double height)
    {
        if (height > it.rect.height())
            it.rect.setHeight(height);
    }

    // A check box is ticked by a number other than 0 or a text other than "" and "0".
    static bool ticks(const QVariant &raw)
    {
        const QVariant v = NormalizeReportValue(raw);
        if (v.isNull())
            return false;
        if (v.typeId() == QMetaType::Double)
            return v.toDouble() != 0;
        const QString s = v.toString();
        return !s.isEmpty() && s != QLatin1String("0");
    }

    // Moves items from band coordinates to sheet coordinates and hands them to the open page; the
    // list's items are moved out and must not be used afterwards. When the band passes the limit,
    // each of its items gets the same clip, which spans the sheet's width and has no height if the
    // band starts below the limit.
    void place(QList<PreparedItem> &items, double y, double h, double limit)
    {
        const double x = m_t.page.marginLeft;
        const bool clipped = y + h > limit + Eps;
        const QRectF clip(0, y, m_t.page.sheetWidth(), std::max(0.0, limit - y));
        for (PreparedItem &it : items) {
            it.rect.translate(x, y);
            it.p1 += QPointF(x, y);
            it.p2 += QPointF(x, y);
            if (clipped) {
                it.clipped = true;
                it.clip = clip;
            }
            m_page->items.append(std::move(it));
        }
    }

    // ---- data -------------------------------------------------------------------------------
    int rowCount(int dataSet) const
    {
        return dataSet < 0 ? 0 : m_engine.m_dataSets[dataSet].second->recordCount();
    }

    void showColumnHeader()
    {
        // Called before every row; only the first call prints. Later pages get the header from
        // newPage.
        if (m_columnHeaderShown || !m_columnHeader.band)
            return;
        emitBand(m_columnHeader, false);
        m_columnHeaderShown = true;
    }

    void runData()
    {
        if (!m_outer.band)
            return;
        m_inData = true;
        const int rows = rowCount(m_outerSet);
        QString groupKey;
        for (int r = 0; r < rows; ++r) {
            m_cur[size_t(m_outerSet)] = r;
            m_line = r + 1;
            if (m_groupHeader.band) {
                // The group condition is evaluated outside emitBand, so the scope for sums has to
                // be set by hand here.
                m_emitting = ReportBandKind::GroupHeader;
                const QString key = m_groupKey
                    ? ReportPlainText(EvaluateReportExpression(*m_groupKey, *this)) : QString();
                // Only neighbouring rows are compared, so the data must come sorted by the group
                // key: keys A, B, A give three groups, not two. Row 0 always opens a group, even
                // if its key is empty.
                if (r == 0 || key != groupKey) {
                    if (m_inGroup && m_groupFooter.band)
                        emitBand(m_groupFooter, false);
                    // Cleared while the new header is emitted. If the header itself causes a page
                    // break, newPage would otherwise repeat it and it would print twice.
                    m_inGroup = false;
                    for (Aggregate &a : m_aggs)
                        a.sum[GroupScope] = 0, a.count[GroupScope] = 0;
                    if (!m_inner.band)
                        showColumnHeader();
                    m_line = r + 1;
                    emitBand(m_groupHeader, false);
                    m_inGroup = true;
                    groupKey = key;
                }
            }
            if (!m_inner.band)
                showColumnHeader();
            m_line = r + 1;
            emitBand(m_outer, true, false);
            if (m_inner.band) {
                const int details = rowCount(m_innerSet);
                // The inner set runs from its first row under each outer row: 3 outer rows and 4
                // inner rows emit the inner band 12 times. Line restarts at 1 each time.
                for (int d = 0; d < details; ++d) {
                    m_cur[size_t(m_innerSet)] = d;
                    showColumnHeader();
                    m_line = d + 1;
                    emitBand(m_inner, true, true);
                }
            }
        }
        if (m_inGroup && m_groupFooter.band)
            emitBand(m_groupFooter, false);
        // With the group and then the data marked as ended, a summary that moves to a new page
        // does not bring a repeated group header or column header with it.
        m_inGroup = false;
        showColumnHeader(); // no rows: the header still shows the layout
        m_inData = false;
    }

    const ReportEngine &m_engine;
    const ReportTemplate &m_t;
    QDateTime m_now;
    CompiledBand m_title, m_pageHeader, m_pageFooter, m_columnHeader, m_outer, m_inner,
        m_groupHeader, m_groupFooter, m_summary;
    std::shared_ptr<ReportExprNode> m_groupKey;
    int m_outerSet = -1, m_innerSet = -1;
    std::vector<Aggregate> m_aggs;
    bool m_usesPages = false;

    // Layout state of the document being prepared.
    QList<PreparedPage> m_pages;
    PreparedPage *m_page = nullptr;
    std::vector<int> m_cur;
    int m_line = 0;
    int m_totalPages = 0;
    // Distance in millimetres from the top of the sheet to where the next band goes.
    double m_y = 0;
    bool m_bodyPlaced = false, m_pageFull = false, m_startingPage = false;
    bool m_inData = false, m_inGroup = false, m_columnHeaderShown = false;
    // The band being evaluated, which aggScope turns into a scope. Every path that evaluates
    // expressions during layout sets it first.
    ReportBandKind m_emitting = ReportBandKind::ReportTitle;
};

// ---- ReportEngine ---------------------------------------------------------------------------

bool ReportEngine::loadFromFile(const QString &path)
{
    // Replaces the whole template, so a title set earlier is lost; setTitle has to follow loading.
    // Data sets and functions stay.
    m_template = ReportTemplate::loadFile(path);
    return m_template.loaded();
}

// Returns false when the template has no object of that name. The text is taken literally, because
// expressions are switched off for it, and an object hidden in the design is made visible.
bool ReportEngine::setTitle(const QString &text)
{
    ReportObject *title = m_template.findObject(QStringLiteral("Title"));
    if (!title)
        return false;
    title->visible = true;
    title->text = text;
    title->expressionsOff = true;
    return true;
}

// Keeps the pointer, not a copy of the rows, so the table must stay alive until the last prepare
// or evaluateText that uses it. A null table removes the name; a known name in any case replaces
// its table.
void ReportEngine::setDataSet(const QString &name, const MemTable *table)
{
    for (int i = 0; i < m_dataSets.size(); ++i) {
        if (m_dataSets[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            if (table)
                m_dataSets[i].second = table;
            else
                m_dataSets.removeAt(i);
            return;
        }
    }
    if (table)
        m_dataSets.append({name, table});
}

const MemTable *ReportEngine::dataSet(const QString &name) const
{
    for (const auto &ds : m_dataSets)
        if (ds.first.compare(name, Qt::CaseInsensitive) == 0)
            return ds.second;
    return nullptr;
}

// A function whose name differs only in case from an existing one replaces it, so findFunction has
// at most one match. Pointers from findFunction hold only until the list changes.
void ReportEngine::addFunction(const ReportFunction &function)
{
    for (ReportFunction &f : m_functions) {
        if (f.name.compare(function.name, Qt::CaseInsensitive) == 0) {
            f = function;
            return;
        }
    }
    m_functions.append(function);
}

const ReportFunction *ReportEngine::findFunction(const QString &name) const
{
    for (const ReportFunction &f : m_functions)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

void ReportEngine::prepare(bool append)
{
    if (!append)
        m_prepared = PreparedReport();
    ReportPreparer preparer(*this, Prompts::now());
    // The first run learns the page count, and its pages are used as they are unless some text
    // shows Pages. If the first run gives 3 pages, the second lays everything out again with Pages
    // as 3.
    QList<PreparedPage> pages = preparer.run(0);
    if (preparer.usesPages())
        pages = preparer.run(int(pages.size()));
    // Each call numbers its pages with the document count before the increase, so appended
    // documents remain distinguishable within one report.
    const int document = m_prepared.documentCount++;
    for (PreparedPage &page : pages) {
        page.document = document;
        m_prepared.pages.append(std::move(page));
    }
}

QString ReportEngine::evaluateText(const QString &text, const ReportObject &format) const
{
    // Nothing is laid out here, so Page, Pages and Line are 0, sums are 0 and fields read the
    // first row of their data set.
    ReportPreparer scope(*this, Prompts::now());
    const ReportText compiled(text, scope, format.expressionsOff);
    return compiled.evaluate(scope, [&format](const QVariant &v) { return formatValue(v, format); });
}

// Null gives empty text. Numbers use the format only when its kind is Number; with a date format
// they print without one. Texts are formatted if they can be read as the requested kind and
// otherwise come back unchanged, including their outer spaces.
QString ReportEngine::formatValue(const QVariant &raw, const ReportObject &o)
{
    const QVariant v = NormalizeReportValue(raw);
    if (v.isNull())
        return QString();
    double d = 0;
    const bool number = ReportNumber(v, &d);
    // Applies to texts that read as zero as well as to numbers, and comes before any formatting.
    if (o.hideZeros && number && d == 0)
        return QString();
    if (v.typeId() == QMetaType::Double)
        return FormatNumberText(d, o.formatKind == ReportFormatKind::Number ? o.format : QString());
    const QString s = v.toString();
    if (o.formatKind == ReportFormatKind::Number && number && !o.format.isEmpty())
        return FormatNumberText(d, o.format);
    if (o.formatKind == ReportFormatKind::Date) {
        const QString pattern = o.format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : o.format;
        const QString t = s.trimmed();
        QDateTime dt;
        // The length of the trimmed text selects the pattern to parse: 10 for a date, 19 and 16
        // for a date with time, 8 for a time alone.
        if (t.size() == 10)
            dt = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        else if (t.size() == 19)
            dt = QDateTime::fromString(QString(t).replace(10, 1, QLatin1Char(' ')),
                                       QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        else if (t.size() == 16)
            dt = QDateTime::fromString(QString(t).replace(10, 1, QLatin1Char(' ')),
                                       QStringLiteral("yyyy-MM-dd hh:mm"));
        else if (t.size() == 8) {
            // A time has no date part, so it is formatted directly and returned: 08:30:00 with the
            // pattern hh:mm gives 08:30.
            const QTime time = QTime::fromString(t, QStringLiteral("hh:mm:ss"));
            if (time.isValid())
                return time.toString(pattern);
        }
        if (dt.isValid())
            return dt.toString(pattern);
    }
    return s;
}

QPaintDevice &ReportEngine::layoutDevice()
{
    // The leading colons select the function at the top of this file; without them this method
    // would call itself.
    return ::layoutDevice();
}

double ReportEngine::measureTextHeight(const QString &text, const ReportFontSpec &font,
                                       double widthMm, bool wordWrap)
{
    const double pxPerMm = LayoutDpi / 25.4;
    const QFontMetricsF fm(ReportQFont(font), &layoutDevice());
    // The padding is taken off both sides before wrapping. At 10 pixels per millimetre, a 50 mm
    // box with 1 mm padding leaves 480 pixels. The minimum of one pixel keeps the width positive
    // for very narrow boxes.
    const double width = std::max(1.0, (widthMm - 2 * TextPadding) * pxPerMm);
    const int flags = wordWrap ? int(Qt::TextWordWrap) : 0;
    // The rectangle is made far taller than any real text so that only the width limits the
    // layout. The height found is turned back into millimetres, with the padding added above and
    // below.
    const QRectF r = fm.boundingRect(QRectF(0, 0, width, 1e7), flags, text);
    return r.height() / pxPerMm + 2 * TextPadding;
}
