/*
 * Turns a sheet into the bytes of an .xlsx workbook by letting libxlsxwriter write a file in a
 * temporary directory and reading that file back. The library is resolved at run time on first
 * use, and its table of functions is then kept for the life of the process. SheetToXlsx checks the
 * size limits, the library and the directory before it creates a workbook; once one exists, the
 * code goes through workbook_close before it returns. Failures are reported through FailWriting
 * together with an empty result.
 */
#include "platform/sheets/XlsxWriter.h"

#include <QFile>
#include <QHash>
#include <QLibrary>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace {

// The library's entry points. It is loaded with deep binding so that its zip calls reach the
// zip library it was built with and not QuaZip's functions of the same names.
struct XlsxApi
{
    // True only when the library loaded and each listed function was found; otherwise error holds
    // the reason.
    bool ok = false;
    QString error;
    // The types come from the library's header, so calls through the table are checked by the
    // compiler, while decltype alone creates no link-time reference to the library.
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
};

const XlsxApi &Api()
{
    // The static is initialised once, even with several threads calling. A failed load is kept
    // too, so it is not tried again until the program restarts.
    static const XlsxApi api = [] {
        XlsxApi a;
        static QLibrary lib(QStringLiteral("xlsxwriter"), 4);
        // The hint must be set before load(), because it decides how the library is opened.
        lib.setLoadHints(QLibrary::DeepBindHint);
        if (!lib.load()) {
            a.error = lib.errorString();
            return a;
        }
        bool all = true;
        // Casts the resolved address to the field's own type. One missing name makes all false for
        // good, while the remaining names are still looked up.
        auto bind = [&](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lib.resolve(name));
            all = all && fn;
        };
        bind(a.workbook_new_opt, "workbook_new_opt");
        bind(a.workbook_add_worksheet, "workbook_add_worksheet");
        bind(a.workbook_add_format, "workbook_add_format");
        bind(a.workbook_close, "workbook_close");
        bind(a.format_set_num_format, "format_set_num_format");
        bind(a.format_set_bold, "format_set_bold");
        bind(a.worksheet_set_column, "worksheet_set_column");
        bind(a.worksheet_write_number, "worksheet_write_number");
        bind(a.worksheet_write_string, "worksheet_write_string");
        bind(a.lxw_strerror, "lxw_strerror");
        a.ok = all;
        if (!all)
            a.error = QStringLiteral("libxlsxwriter 缺少所需的函数");
        return a;
    }();
    return api;
}

// The limits of an .xlsx worksheet: 2^20 rows, 2^14 columns (the last is XFD) and 32767 characters
// in a cell.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
constexpr int MaxCellChars = 32767;

} // namespace

QString SpreadsheetSheetName(const QString &name)
{
    QString out;
    for (const QChar ch : name)
        out += QStringLiteral("[]:*?/\\").contains(ch) ? QLatin1Char('_') : ch;
    // The cut to 31 comes before the apostrophes are stripped, so an apostrophe that the cut
    // leaves at the end is removed as well. For example "'a/b'" becomes "'a_b'" and then "a_b".
    out = out.trimmed().left(31);
    // A leading or trailing apostrophe is refused too.
    while (out.startsWith(QLatin1Char('\'')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('\'')))
        out.chop(1);
    // A name made only of spaces or apostrophes ends up empty here and gets the default.
    return out.isEmpty() ? QStringLiteral("Sheet1") : out;
}

QByteArray SheetToXlsx(const SheetData &sheet, QString *error)
{
    // Checked first, so that an oversized sheet costs no library load and no temporary files.
    if (sheet.rows.size() > MaxRows || sheet.columnCount() > MaxColumns) {
        FailWriting(error, QStringLiteral("xlsx 工作表最多 %1 行、%2 列").arg(MaxRows).arg(MaxColumns));
        return {};
    }
    const XlsxApi &x = Api();
    if (!x.ok) {
        FailWriting(error, QStringLiteral("无法加载 libxlsxwriter：%1").arg(x.error));
        return {};
    }
    // The directory and what is in it are deleted when dir goes out of scope, so the bytes must be
    // read before the return.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        FailWriting(error, QStringLiteral("无法创建临时文件夹：%1").arg(dir.errorString()));
        return {};
    }
    // Both byte arrays need names: the library receives raw pointers into them, and options.tmpdir
    // must stay valid until the workbook is closed.
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("sheet.xlsx")));
    const QByteArray tmp = QFile::encodeName(dir.path());
    lxw_workbook_options options = {};
    // Cells stay in memory until the close. The constant-memory mode would instead flush a row as
    // soon as a later one is started.
    options.constant_memory = LXW_FALSE;
    options.tmpdir = const_cast<char *>(tmp.constData());
    lxw_workbook *book = x.workbook_new_opt(path.constData(), &options);
    if (!book) {
        FailWriting(error, QStringLiteral("无法创建 xlsx 工作簿"));
        return {};
    }
    const QByteArray name = SpreadsheetSheetName(sheet.name).toUtf8();
    lxw_worksheet *ws = x.workbook_add_worksheet(book, name.constData());

    // One format for each distinct look, shared by the cells that have it. The workbook owns the
    // formats, so these pointers are dead after workbook_close.
    QHash<QString, lxw_format *> formats;
    auto formatOf = [&](const SheetCell &cell) -> lxw_format * {
        // A number format on a text cell is ignored; such a cell can only be bold or plain.
        const QString numberFormat = cell.kind == SheetCell::Number ? cell.numberFormat : QString();
        if (numberFormat.isEmpty() && !cell.bold)
            return nullptr;
        // Bold adds a marker to the key, so "0.00" and bold "0.00" are two formats.
        const QString key = numberFormat + (cell.bold ? QStringLiteral("\x01b") : QString());
        lxw_format *f = formats.value(key);
        if (!f) {
            f = x.workbook_add_format(book);
            if (!numberFormat.isEmpty())
                x.format_set_num_format(f, numberFormat.toUtf8().constData());
            if (cell.bold)
                x.format_set_bold(f);
            formats.insert(key, f);
        }
        return f;
    };

    QString problem;
    for (int c = 0; c < sheet.columnWidths.size() && ws; ++c)
        x.worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), SheetColumnChars(sheet.columnWidths.at(c)),
                             nullptr);
    for (int r = 0; r < sheet.rows.size() && ws && problem.isEmpty(); ++r) {
        const QList<SheetCell> &row = sheet.rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const SheetCell &cell = row.at(c);
            lxw_error e = LXW_NO_ERROR;
            if (cell.kind == SheetCell::Number) {
                e = x.worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), cell.number, formatOf(cell));
            } else if (cell.kind == SheetCell::Text) {
                // Tested here so that the message can name the cell, counted from 1: r=0, c=2 is
                // reported as row 1, column 3.
                if (cell.text.size() > MaxCellChars) {
                    problem = QStringLiteral("第 %1 行第 %2 列的文本超过 %3 个字符")
                                  .arg(r + 1).arg(c + 1).arg(MaxCellChars);
                    break;
                }
                if (!cell.isBlank())
                    e = x.worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c),
                                                 cell.text.toUtf8().constData(), formatOf(cell));
            }
            // The break leaves only the inner loop; the outer one stops because problem is no
            // longer empty.
            if (e != LXW_NO_ERROR) {
                problem = QString::fromUtf8(x.lxw_strerror(e));
                break;
            }
        }
    }
    if (!ws && problem.isEmpty())
        problem = QStringLiteral("无法添加工作表");
    // The close also writes the file, so it must come before the read below. An earlier problem is
    // reported in preference to an error from the close.
    const lxw_error closed = x.workbook_close(book);   // frees the book in every case
    if (!problem.isEmpty()) {
        FailWriting(error, problem);
        return {};
    }
    if (closed != LXW_NO_ERROR) {
        FailWriting(error, QString::fromUtf8(x.lxw_strerror(closed)));
        return {};
    }
    QFile file(dir.filePath(QStringLiteral("sheet.xlsx")));
    if (!file.open(QIODevice::ReadOnly)) {
        FailWriting(error, file.errorString());
        return {};
    }
    return file.readAll();
}
