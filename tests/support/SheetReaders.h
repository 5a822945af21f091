// Reading spreadsheet files back in tests, through readers the program did not write:
// .xlsx by unzipping it (QuaZip) and reading its XML, .xls through FreeXL. Cells come back as
// QVariant: a QString for a text, a double for a number, invalid for an empty cell.
#pragma once

#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QXmlStreamReader>

#include <freexl.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

using SheetCells = QList<QList<QVariant>>;

// `ok` turns true only once the entry `xl/worksheets/sheet1.xml` was found and walked. The formats
// and the sheet name are read before that, so they may be filled while `ok` is still false.
struct XlsxContents
{
    bool ok = false;
    // Zero-based and ragged: a row is only as long as its last filled column. A sheet with B2
    // alone gives an empty row 0 and a row 1 of two entries, the first one invalid.
    SheetCells cells;
    QStringList numberFormats;     // custom format codes of styles.xml
    // Holds cells without a value too, since the style is noted before the value is looked for. A
    // cell without a style attribute has no key here.
    QHash<QString, int> cellStyle; // "B2" -> style index
    QString sheetName;
};

// Opens the archive anew on each call. An empty result alone cannot tell a missing entry from an
// empty one, so callers that care pass `found`.
inline QByteArray ReadZipEntry(const QString &zipPath, const QString &entry, bool *found = nullptr)
{
    QuaZip zip(zipPath);
    // Cleared first because `ReadXlsx` reuses one flag for two entries: a true left from the first
    // must not vouch for the second.
    if (found)
        *found = false;
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(entry))
        return {};
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (found)
        *found = true;
    return file.readAll();
}

// "B12" -> (11, 1)
inline QPair<int, int> CellRefPosition(const QString &ref)
{
    // The letters are digits 1 to 26 with no zero, hence the +1 here and the -1 at the end. For
    // "AB12", A gives 1, then B gives 1 * 26 + 2 = 28, so the result is row 11, column 27.
    int col = 0, i = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        ++i;
    }
    return {ref.mid(i).toInt() - 1, col - 1};
}

// Grows the grid just far enough to hold the cell, filling gaps with empty rows and invalid
// values; a second write to the same place replaces the first. Row and column must not be
// negative.
inline void PutCell(SheetCells &cells, int row, int col, const QVariant &v)
{
    while (cells.size() <= row)
        cells.append(QList<QVariant>());
    // The reference is taken after the rows are appended, because appending may move the list's
    // storage.
    QList<QVariant> &r = cells[row];
    while (r.size() <= col)
        r.append(QVariant());
    r[col] = v;
}

inline XlsxContents ReadXlsx(const QString &path)
{
    XlsxContents out;
    bool found = false;
    QStringList shared;
    // A workbook without shared texts may lack this entry; `shared` then stays empty and reading
    // goes on.
    const QByteArray sst = ReadZipEntry(path, QStringLiteral("xl/sharedStrings.xml"), &found);
    if (found) {
        QXmlStreamReader x(sst);
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                // A text with mixed formatting is split into several runs, each with its own `t`,
                // so the pieces are joined: "ab" and "cd" become "abcd".
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                // Cells refer to these texts by position, so an empty `si` is appended as well;
                // leaving it out would shift every later index.
                shared << current;
                inSi = false;
            }
        }
    }
    {
        QXmlStreamReader x(ReadZipEntry(path, QStringLiteral("xl/styles.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
                out.numberFormats << x.attributes().value(QLatin1String("formatCode")).toString();
        }
    }
    const QByteArray book = ReadZipEntry(path, QStringLiteral("xl/workbook.xml"));
    {
        QXmlStreamReader x(book);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
                out.sheetName = x.attributes().value(QLatin1String("name")).toString();
                // Only the first sheet listed is named.
                break;
            }
        }
    }
    const QByteArray sheet = ReadZipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"), &found);
    if (!found)
        return out;
    QXmlStreamReader x(sheet);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != QLatin1String("c"))
            continue;
        const QString ref = x.attributes().value(QLatin1String("r")).toString();
        const QString type = x.attributes().value(QLatin1String("t")).toString();
        if (x.attributes().hasAttribute(QLatin1String("s")))
            out.cellStyle.insert(ref, x.attributes().value(QLatin1String("s")).toInt());
        QString value;
        bool hasValue = false;
        // Walks to the end of this cell. A self-closing cell still reports an end element, so it
        // stops there without a value, and the `atEnd` test ends the loop on a broken document. A
        // formula's own text is passed over: a cell with formula A1+A2 and value 5 yields 5.
        while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
                value = x.readElementText();
                hasValue = true;
            }
        }
        const auto pos = CellRefPosition(ref);
        // A cell that has only a style keeps its `cellStyle` entry but puts nothing into `cells`.
        if (!hasValue)
            continue;
        // Here the value is an index into the shared texts, so 2 means the third one.
        // `QList::value` gives an empty text for an index out of range instead of asserting.
        if (type == QLatin1String("s"))
            PutCell(out.cells, pos.first, pos.second, shared.value(value.toInt()));
        else if (type == QLatin1String("str") || type == QLatin1String("inlineStr"))
            PutCell(out.cells, pos.first, pos.second, value);
        else
            PutCell(out.cells, pos.first, pos.second, value.toDouble());
    }
    out.ok = true;
    return out;
}

// The number format code a cell of an .xlsx shows in ("" for the general form).
inline QString XlsxCellFormat(const QString &path, const XlsxContents &contents, const QString &ref)
{
    // Without a style attribute the cell has the general form.
    if (!contents.cellStyle.contains(ref))
        return {};
    const QByteArray styles = ReadZipEntry(path, QStringLiteral("xl/styles.xml"));
    QHash<int, QString> codes;
    QList<int> xfFormats;
    QXmlStreamReader x(styles);
    // `xf` elements also stand under `cellStyleXfs`. A cell's style index counts those in
    // `cellXfs` alone, so taking in the others would shift the lookup.
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
            codes.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                         x.attributes().value(QLatin1String("formatCode")).toString());
        else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        else if (inCellXfs && x.isStartElement() && x.name() == QLatin1String("xf"))
            xfFormats << x.attributes().value(QLatin1String("numFmtId")).toInt();
    }
    // Two steps lead to the code: style 2 picks the third `xf`, and if that one names format 164,
    // `codes` is asked for 164. A style index past the list falls back to 0, the general form.
    const int id = xfFormats.value(contents.cellStyle.value(ref), 0);
    if (codes.contains(id))
        return codes.value(id);
    // Built-in formats are known by number and need not be listed in `styles.xml`. Only these four
    // are translated, so an empty result can also mean another built-in format.
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    default: return {};
    }
}

struct XlsContents
{
    // Stays -1 until `freexl_open` has run, then holds its return code. Unless that is
    // `FREEXL_OK`, the other fields keep their defaults.
    int openResult = -1;
    unsigned int biffVersion = 0;
    unsigned int sheetCount = 0;
    QString sheetName;
    SheetCells cells;
};

inline XlsContents ReadXls(const QString &path)
{
    XlsContents out;
    const void *handle = nullptr;
    out.openResult = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (out.openResult != FREEXL_OK) {
        // The handle may be set even when opening failed, and has to be released then too.
        if (handle)
            freexl_close(handle);
        return out;
    }
    freexl_get_info(handle, FREEXL_BIFF_VERSION, &out.biffVersion);
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &out.sheetCount);
    const char *name = nullptr;
    // The name is copied into a `QString` here, before the handle that supplied it is closed.
    if (freexl_get_worksheet_name(handle, 0, &name) == FREEXL_OK && name)
        out.sheetName = QString::fromUtf8(name);
    // The dimension and cell calls below work on the active worksheet, so it must be selected
    // first. Index 0 is the same sheet whose name was just read.
    if (freexl_select_active_worksheet(handle, 0) == FREEXL_OK) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        freexl_worksheet_dimensions(handle, &rows, &columns);
        for (unsigned int r = 0; r < rows; ++r) {
            QList<QVariant> row;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
                    // An unreadable cell still takes its place, otherwise the cells after it would
                    // slide one column left. Each row thus has exactly `columns` entries, unlike
                    // the ragged rows of `ReadXlsx`.
                    row << QVariant();
                    continue;
                }
                switch (v.type) {
                // Integers are widened so that tests compare a single number type, as with the
                // .xlsx reader.
                case FREEXL_CELL_INT: row << double(v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: row << v.value.double_value; break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                // FreeXL hands dates and times over as text, so they come back as strings, whereas
                // a date stored as a number in an .xlsx comes back from `ReadXlsx` as a double.
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: row << QString::fromUtf8(v.value.text_value); break;
                default: row << QVariant(); break;
                }
            }
            out.cells << row;
        }
    }
    freexl_close(handle);
    return out;
}

// Comma-separated text as the text export writes it (UTF-8 with a byte-order mark, "\r\n"
// between rows, quoted fields with doubled quotes): rows of texts.
inline QList<QStringList> ParseCsv(const QByteArray &bytes, bool *hadBom = nullptr)
{
    QByteArray data = bytes;
    // The mark is removed before decoding, so it cannot end up in the first field.
    const bool bom = data.startsWith("\xEF\xBB\xBF");
    if (hadBom)
        *hadBom = bom;
    if (bom)
        data.remove(0, 3);
    const QString text = QString::fromUtf8(data);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // `quoted` makes commas and line ends plain text. `any` tells a row that has begun from none
    // at all, which an empty `field` cannot do.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // A doubled quote inside quotes stands for one, and its second half is skipped.
                // The input "b,""c""" with its outer quotes becomes the single field b,"c".
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (ch == QLatin1Char(',')) {
            row << field;
            field.clear();
            // Only the pair "\r\n" ends a row; a lone "\r" or "\n" falls through to the last
            // branch and is kept as text.
            any = true;
        } else if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            any = false;
            ++i;
        } else {
            field += ch;
            any = true;
        }
    }
    // Takes in a last row without a line end: `a,` gives two fields, the second empty. After a
    // closing "\r\n" `any` is false, so no extra row appears.
    if (any || !field.isEmpty())
        rows << (row << field);
    return rows;
}

// The cells of the HTML export's table (th and td alike); error set when it is not
// well-formed.
inline QList<QStringList> ParseHtmlTable(const QByteArray &bytes, QString *error = nullptr)
{
    // `readElementText` raises an error on a child element by default, so markup nested inside a
    // cell also counts as a fault. A `tr` must come before the first cell, because `rows.last()`
    // needs a row.
    QXmlStreamReader x(bytes);
    QList<QStringList> rows;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("tr"))
            rows << QStringList();
        else if (x.isStartElement() && (x.name() == QLatin1String("td") || x.name() == QLatin1String("th")))
            rows.last() << x.readElementText();
    }
    if (error)
        *error = x.hasError() ? x.errorString() : QString();
    return rows;
}

// The cells of the XML spreadsheet export: numbers as doubles, texts as strings.
struct XmlSheetContents
{
    // Empty when the whole document was read. On an error the cells gathered up to that point are
    // still returned.
    QString error;
    QString sheetName;
    QStringList numberFormats;
    SheetCells cells;
};

inline XmlSheetContents ParseXmlSpreadsheet(const QByteArray &bytes)
{
    const QString ns = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    XmlSheetContents out;
    QXmlStreamReader x(bytes);
    int row = -1, col = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        // One element from elsewhere ends the parse at once, so a missing or wrong default
        // namespace shows up as an error rather than as an empty sheet.
        if (x.namespaceUri() != ns) {
            out.error = QStringLiteral("element outside the spreadsheet namespace: ") + x.name().toString();
            return out;
        }
        if (x.name() == QLatin1String("Worksheet")) {
            out.sheetName = x.attributes().value(ns, QLatin1String("Name")).toString();
        } else if (x.name() == QLatin1String("NumberFormat")) {
            out.numberFormats << x.attributes().value(ns, QLatin1String("Format")).toString();
        } else if (x.name() == QLatin1String("Row")) {
            ++row;
            col = 0;
            // Putting a cell creates the row, and clearing it leaves the row present but empty. A
            // `Row` without cells therefore still counts, and later rows keep their positions.
            PutCell(out.cells, row, 0, QVariant());
            out.cells[row].clear();
        } else if (x.name() == QLatin1String("Cell")) {
            // The index is one-based and jumps over empty cells: 4 sets `col` to 3, and `PutCell`
            // fills the skipped columns with invalid values.
            if (x.attributes().hasAttribute(ns, QLatin1String("Index")))
                col = x.attributes().value(ns, QLatin1String("Index")).toInt() - 1;
        } else if (x.name() == QLatin1String("Data")) {
            const QString type = x.attributes().value(ns, QLatin1String("Type")).toString();
            const QString text = x.readElementText();
            PutCell(out.cells, row, col++,
                    type == QLatin1String("Number") ? QVariant(text.toDouble()) : QVariant(text));
        }
    }
    if (x.hasError())
        out.error = x.errorString();
    return out;
}
