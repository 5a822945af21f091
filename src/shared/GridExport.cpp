/*
 * Turns a grid into a file in one of five formats. GridExportSheet has SheetBuilder walk the grid
 * model into a SheetData, ExportGridToFile passes that to the writer of the format and saves the
 * bytes, and ExportGridWithDialog adds the proposed name, the questions and the closing message.
 * Failures travel as text, an empty string meaning success. The format follows from the extension
 * of the chosen path, so the path has to be final before the overwrite question and the write.
 */
#include "shared/GridExport.h"

#include "platform/sheets/Biff8Writer.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/grid/VariantKinds.h"
#include "platform/sheets/XlsxWriter.h"
#include "shared/ErrorLog.h"
#include "shared/TextHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>

namespace {

// Builds the sheet from the grid model, walking it in view order.
class SheetBuilder
{
public:
    // Ticks are copied into one flag per source record, so the walk tests a row by index instead
    // of searching the selection list for each row. Without tick boxes m_pick stays empty and is
    // not consulted.
    SheetBuilder(const GridView *view, SheetData *sheet)
        : m_view(view), m_model(view->gridModel()), m_sheet(sheet)
    {
        m_ticked = view->rowCheckBoxesVisible();
        if (m_ticked) {
            m_pick.assign(size_t(view->table() ? view->table()->recordCount() : 0), 0);
            for (int row : view->selectedSourceRows())
                if (row >= 0 && size_t(row) < m_pick.size())
                    m_pick[size_t(row)] = 1;
        }
    }

    // Fills the sheet from top to bottom: captions, rows, footer. One width is added per heading
    // cell, so columnWidths and the cells share the column index.
    void build()
    {
        const int columns = m_model->columnCount();
        QList<SheetCell> heading;
        for (int c = 0; c < columns; ++c) {
            const GridColumn &col = m_model->column(c);
            heading << SheetCell::ofText(col.caption, true);
            m_sheet->columnWidths << m_view->columnWidth(col.field);
        }
        m_sheet->rows << heading;
        m_sheet->headerRows = 1;
        addChildren(QModelIndex());
        // The footer values come from the grid, not from the rows written here, so they would not
        // match an export of ticked rows alone.
        if (!m_ticked)
            addFooter();
    }

private:
    // The rows under a parent; answers how many data rows went out.
    int addChildren(const QModelIndex &parent)
    {
        // Recursive: a group row calls this again with itself as parent and adds the answer to its
        // own count, so an outer group also learns whether anything below it went out.
        int written = 0;
        const int rows = m_model->rowCount(parent);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex index = m_model->index(r, 0, parent);
            switch (m_model->rowKind(index)) {
            case GridModel::DataRow: {
                const int source = index.data(GridModel::SourceRowRole).toInt();
                // The cast to size_t turns a negative source row into a huge number, so the one
                // comparison rejects it along with rows past the end.
                if (m_ticked && (size_t(source) >= m_pick.size() || !m_pick[size_t(source)]))
                    break;
                addDataRow(source);
                ++written;
                break;
            }
            case GridModel::GroupRow: {
                // The group row goes before its rows, and stays out when none of them does.
                const int at = int(m_sheet->rows.size());
                // The group text is written before it is known whether a row follows; its position
                // is kept so that it can be taken out again.
                m_sheet->rows << QList<SheetCell>{SheetCell::ofText(m_model->groupText(index), true)};
                const int under = addChildren(index);
                // Cuts the sheet back to the position of the group row, which also drops whatever
                // nested groups left behind it.
                if (under == 0)
                    m_sheet->rows.remove(at, m_sheet->rows.size() - at);
                written += under;
                break;
            }
            case GridModel::GroupFooterRow:
                // The footer row is a child of its group, so the group to summarise is parent, not
                // index.
                if (!m_ticked)
                    addGroupFooter(parent);
                break;
            }
        }
        return written;
    }

    // Adds one cell for each column, even an empty one, because a cell's place in the list decides
    // its column.
    void addDataRow(int source)
    {
        QList<SheetCell> cells;
        for (int c = 0; c < m_model->columnCount(); ++c) {
            const GridColumn &col = m_model->column(c);
            const QVariant value = m_model->cellValue(c, source);
            switch (col.kind) {
            case GridEditorKind::CheckBox:
                cells << SheetCell::ofText(value.toBool() ? QStringLiteral("√") : QString());
                continue;
            case GridEditorKind::Image:
                cells << SheetCell();
                continue;
            case GridEditorKind::ImageCombo:
            case GridEditorKind::Combo:
                // Combo columns export the text the grid displays, even where the value behind it
                // is a number.
                cells << SheetCell::ofText(m_model->displayText(c, source));
                continue;
            default:
                break;
            }
            const QString shown = m_model->displayText(c, source);
            // A number cell carries the raw value, the displayed text and a number format. A null
            // value goes out as text, so it does not turn into 0.
            if (!value.isNull() && IsNumberValue(value))
                cells << SheetCell::ofNumber(value.toDouble(), shown,
                                             SpreadsheetNumberFormat(col.displayFormat, col.decimals));
            else
                cells << SheetCell::ofText(shown);
        }
        m_sheet->rows << cells;
    }

    SheetCell summaryCell(int column, const GridSummary &summary, const QVariant &value,
                          const QString &shown) const
    {
        if (!summary.enabled || summary.kind == GridSummaryKind::None)
            return {};
        // A format without digit placeholders, such as a plain word, is a label: its text is
        // exported even when the value behind it is numeric.
        const bool label = !summary.format.isEmpty() && !FormatHasDigitPlaceholders(summary.format);
        if (!label && !value.isNull() && IsNumberValue(value)) {
            const GridColumn &col = m_model->column(column);
            // The summary's own format wins; without one, the format and decimals of the column
            // apply.
            const QString format = summary.format.isEmpty()
                                       ? SpreadsheetNumberFormat(col.displayFormat, col.decimals)
                                       : SpreadsheetNumberFormat(summary.format);
            return SheetCell::ofNumber(value.toDouble(), shown, format, true);
        }
        return shown.isEmpty() ? SheetCell() : SheetCell::ofText(shown, true);
    }

    void addGroupFooter(const QModelIndex &group)
    {
        QList<SheetCell> cells;
        bool any = false;
        for (int c = 0; c < m_model->columnCount(); ++c) {
            const GridSummary &s = m_model->column(c).groupSummary;
            // A summary placed elsewhere than in the footer still takes an empty cell, which keeps
            // the later columns aligned.
            if (s.position != GridSummaryPosition::Footer) {
                cells << SheetCell();
                continue;
            }
            const QVariant value = m_model->groupSummaryValue(group, c);
            cells << summaryCell(c, s, value, m_model->summaryText(c, s, value));
            any = any || cells.last().kind != SheetCell::Empty;
        }
        // A footer in which no column has content is left out instead of adding a blank row.
        if (any)
            m_sheet->rows << cells;
    }

    void addFooter()
    {
        if (!m_view->isFooterVisible())
            return;
        QList<SheetCell> cells;
        bool any = false;
        for (int c = 0; c < m_model->columnCount(); ++c) {
            cells << summaryCell(c, m_model->column(c).footerSummary, m_model->footerValue(c),
                                 m_model->footerText(c));
            any = any || cells.last().kind != SheetCell::Empty;
        }
        if (any)
            m_sheet->rows << cells;
    }

    const GridView *m_view;
    const GridModel *m_model;
    SheetData *m_sheet;
    bool m_ticked = false;
    std::vector<char> m_pick;
};

// Resets the wait cursor in its destructor, so the cursor comes back however the block is left.
struct Restore
{
    ~Restore() { QApplication::restoreOverrideCursor(); }
};

} // namespace

QString GridExportFilter()
{
    return QStringLiteral("Excel2007 文件(*.xlsx);;Excel2003 文件(*.xls);;文本文件(*.txt);;"
                          "HTML文件(*.html);;XML文件(*.xml)");
}

QString GridExportExtension(GridExportFormat format)
{
    switch (format) {
    case GridExportFormat::Xlsx: return QStringLiteral("xlsx");
    case GridExportFormat::Xls: return QStringLiteral("xls");
    case GridExportFormat::Text: return QStringLiteral("txt");
    case GridExportFormat::Html: return QStringLiteral("html");
    case GridExportFormat::Xml: return QStringLiteral("xml");
    }
    return {};
}

bool GridExportFormatOf(const QString &fileName, GridExportFormat *format)
{
    // suffix() takes the part after the last dot: "list.2022.XLSX" gives "xlsx".
    const QString ext = QFileInfo(fileName).suffix().toLower();
    for (GridExportFormat f : {GridExportFormat::Xlsx, GridExportFormat::Xls, GridExportFormat::Text,
                               GridExportFormat::Html, GridExportFormat::Xml}) {
        if (ext == GridExportExtension(f)) {
            // The output is written on a match only; ExportGridWithDialog relies on this to keep
            // its preset Xlsx for an unknown extension.
            if (format)
                *format = f;
            return true;
        }
    }
    return false;
}

QString GridExportDefaultName(const QString &caption, const QDateTime &time)
{
    const QString stamp = time.toString(QStringLiteral("yyyyMMddhhmmss"));
    return caption.isEmpty() ? stamp : caption + QLatin1Char('_') + stamp;
}

QString GridExportCaption(const QWidget *captionControl)
{
    if (!captionControl)
        return {};
    if (auto *label = qobject_cast<const QLabel *>(captionControl))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(captionControl))
        return button->text();
    return captionControl->windowTitle();
}

// Without a display format, decimals decides: 2 gives "0.00", 0 gives "0", and a negative count
// gives the general form. Otherwise the format is scanned once: for ",0.00" the comma before the
// point sets thousands, the digits after the point collect "00", and the result is "#,##0.00".
// Digits before the point are not carried over, so "000.0" gives "0.0".
QString SpreadsheetNumberFormat(const QString &displayFormat, int decimals)
{
    if (displayFormat.isEmpty()) {
        if (decimals < 0)
            return {};
        return decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
    }
    if (!FormatHasDigitPlaceholders(displayFormat))
        return {};
    // The first section's digits: thousands separators, and the decimals shown always ("0")
    // and when they matter ("#").
    bool thousands = false, point = false;
    QString fraction;
    QChar quote;
    for (const QChar ch : displayFormat) {
        // Inside quotes everything is literal text until the same quote character returns, so a
        // comma, point or semicolon there has no effect.
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
        } else if (ch == QLatin1Char(';')) {
            // Sections after the first semicolon, such as one for negative numbers, are ignored.
            break;
        } else if (ch == QLatin1Char('.') && !point) {
            point = true;
        } else if (ch == QLatin1Char(',') && !point) {
            thousands = true;
        } else if (point && (ch == QLatin1Char('0') || ch == QLatin1Char('#'))) {
            // "0" and "#" are kept as they come: "0.0#" collects "0#" and yields "0.0#".
            fraction += ch;
        } else if (ch == QLatin1Char('E') || ch == QLatin1Char('e')) {
            return {};   // scientific forms keep the general form
        }
    }
    QString out = thousands ? QStringLiteral("#,##0") : QStringLiteral("0");
    // A point without digits after it is dropped: "0." becomes "0".
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    return out;
}

SheetData GridExportSheet(const GridView *view, const QString &sheetName)
{
    SheetData sheet;
    if (!sheetName.isEmpty())
        sheet.name = sheetName;
    // Without a view, model or table the sheet has no rows, not even a heading; SheetBuilder uses
    // the model without a check and depends on this test.
    if (!view || !view->gridModel() || !view->table())
        return sheet;
    SheetBuilder(view, &sheet).build();
    return sheet;
}

QString ExportGridToFile(const GridView *view, const QString &path, GridExportFormat format)
{
    // The title of the grid's window becomes the sheet name; an empty title leaves the default
    // name of SheetData.
    const SheetData sheet = GridExportSheet(view, view ? GridExportCaption(view->window()) : QString());
    QString error;
    QByteArray bytes;
    switch (format) {
    case GridExportFormat::Xlsx: bytes = SheetToXlsx(sheet, &error); break;
    case GridExportFormat::Xls: bytes = SheetToXls(sheet, &error); break;
    case GridExportFormat::Text: bytes = SheetToText(sheet); break;
    case GridExportFormat::Html: bytes = SheetToHtml(sheet); break;
    case GridExportFormat::Xml: bytes = SheetToXml(sheet); break;
    }
    // Checked before the target is opened, so a sheet that could not be built leaves an existing
    // file untouched.
    if (!error.isEmpty())
        return error;
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a write that
    // breaks off does not destroy the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        // The reason is read before cancelWriting(), which could change the error state of the
        // file.
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

void ExportGridWithDialog(QWidget *captionControl, GridView *view)
{
    if (!view || view->dataRowCount() == 0)
        return;
    QWidget *window = view->window();
    const QString name = GridExportDefaultName(GridExportCaption(captionControl), Prompts::now());
    const QString chosen = Prompts::saveFileName(window, QStringLiteral("导出"),
                                                 name + QStringLiteral(".xlsx"), GridExportFilter());
    QString path = chosen.trimmed();
    if (path.isEmpty())
        return;
    GridExportFormat format = GridExportFormat::Xlsx;
    // The extension is appended, not exchanged: "list.abc" becomes "list.abc.xlsx". This comes
    // before the existence test because the question must concern the name really written.
    if (!GridExportFormatOf(path, &format))
        path += QStringLiteral(".xlsx");
    if (QFileInfo::exists(path) && !Prompts::question(window, ExportOverwriteText))
        return;

    // The error outlives the inner block, which ends before a message box opens, so the operator
    // does not answer it under a wait cursor.
    QString error;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Restore restore;
        try {
            // Exceptions are turned into error text here, so they are logged and shown in the same
            // way as an ordinary failure.
            error = ExportGridToFile(view, path, format);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("未知异常");
        }
    }
    if (error.isEmpty()) {
        ShowInfoBox(ExportSucceededText + path, window);
        return;
    }
    WriteErrorLog(ErrorCode::Export, error + QStringLiteral("(") + path + QStringLiteral(")"));
    ShowInfoBox(ExportFailedText + QStringLiteral("\r\n") + error, window);
}
