// Writes the .xlsx workbooks the reading tests and benchmarks read, through libxlsxwriter.
// Linked with libxlsxwriter alone: QuaZip's zip functions of the same names would take its
// calls.
//   sheet_fixtures DIR                    the test workbooks into DIR
//   sheet_fixtures --bench PATH ROWS COLS one sheet of ROWS data rows and COLS columns
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Formats
{
    lxw_format *date = nullptr;       // built-in 14
    lxw_format *dateTime = nullptr;   // built-in 22
    lxw_format *time = nullptr;       // built-in 21
    lxw_format *cnDate = nullptr;     // custom yyyy年m月d日
    lxw_format *slashDate = nullptr;  // custom yyyy/mm/dd
    lxw_format *minutes = nullptr;    // custom yyyy-mm-dd hh:mm
    lxw_format *hoursMinutes = nullptr; // custom hh:mm
    lxw_format *money = nullptr;      // #,##0.00 (a number, not a date)
    lxw_format *red = nullptr;
    lxw_format *bold = nullptr;
};

Formats MakeFormats(lxw_workbook *book)
{
    Formats f;
    f.date = workbook_add_format(book);
    format_set_num_format_index(f.date, 14);
    f.dateTime = workbook_add_format(book);
    format_set_num_format_index(f.dateTime, 22);
    f.time = workbook_add_format(book);
    format_set_num_format_index(f.time, 21);
    f.cnDate = workbook_add_format(book);
    format_set_num_format(f.cnDate, "yyyy\"年\"m\"月\"d\"日\"");
    f.slashDate = workbook_add_format(book);
    format_set_num_format(f.slashDate, "yyyy/mm/dd;@");
    f.minutes = workbook_add_format(book);
    format_set_num_format(f.minutes, "[$-804]yyyy-mm-dd hh:mm");
    f.hoursMinutes = workbook_add_format(book);
    format_set_num_format(f.hoursMinutes, "hh:mm");
    f.money = workbook_add_format(book);
    format_set_num_format(f.money, "#,##0.00");
    f.red = workbook_add_format(book);
    format_set_font_color(f.red, LXW_COLOR_RED);
    f.bold = workbook_add_format(book);
    format_set_bold(f.bold);
    return f;
}

double Serial(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    lxw_datetime dt = {y, m, d, hh, mm, double(ss)};
    return lxw_datetime_to_excel_datetime(&dt);
}

// The data sheet: every kind of cell, an empty header cell (C1), a header with a trailing
// blank (B1), blank rows between the data rows and a formatted cell without a value below
// them. With rich false (constant-memory mode) no rich text is written.
void WriteData(lxw_worksheet *ws, const Formats &f, bool rich)
{
    const char *headers[] = {"编号", "名称 ", nullptr, "数量", "单价", "电话", "外协", "日期",
                             "日期时间", "时间", "小计", "说明", "到期"};
    for (int c = 0; c < 13; ++c)
        if (headers[c])
            worksheet_write_string(ws, 0, c, headers[c], f.bold);

    worksheet_write_string(ws, 1, 0, "A001", nullptr);
    worksheet_write_string(ws, 1, 1, "海报", nullptr);
    worksheet_write_string(ws, 1, 2, "备注甲", nullptr);
    worksheet_write_number(ws, 1, 3, 42, nullptr);
    worksheet_write_number(ws, 1, 4, 3.14, f.money);
    worksheet_write_number(ws, 1, 5, 13800138000.0, nullptr);
    worksheet_write_boolean(ws, 1, 6, 1, nullptr);
    worksheet_write_number(ws, 1, 7, Serial(2024, 1, 15), f.date);
    worksheet_write_number(ws, 1, 8, Serial(2024, 1, 15, 13, 45, 30), f.dateTime);
    worksheet_write_number(ws, 1, 9, (13 * 3600 + 45 * 60 + 30) / 86400.0, f.time);
    worksheet_write_formula_num(ws, 1, 10, "=D2*E2", nullptr, 131.88);
    worksheet_write_formula_str(ws, 1, 11, "=\"海\"&\"报\"", nullptr, "海报");
    worksheet_write_number(ws, 1, 12, Serial(2024, 2, 29), f.cnDate);

    worksheet_write_string(ws, 2, 0, "A002", nullptr);
    worksheet_write_string(ws, 2, 1, "展架", nullptr);
    worksheet_write_number(ws, 2, 3, -5, nullptr);
    worksheet_write_number(ws, 2, 4, 0.1, nullptr);
    worksheet_write_string(ws, 2, 5, "0201234", nullptr);
    worksheet_write_boolean(ws, 2, 6, 0, nullptr);
    worksheet_write_number(ws, 2, 7, Serial(1999, 12, 31), f.slashDate);
    worksheet_write_number(ws, 2, 8, Serial(2000, 1, 1), f.minutes);
    worksheet_write_number(ws, 2, 9, (8 * 60 + 5) / 1440.0, f.hoursMinutes);
    worksheet_write_formula_num(ws, 2, 10, "=D3*E3", nullptr, -0.5);
    worksheet_write_formula_str(ws, 2, 11, "=\"\"", nullptr, "");

    // Row 4 left blank.
    worksheet_write_string(ws, 4, 0, "A003", nullptr);
    if (rich) {
        lxw_rich_string_tuple red = {f.red, const_cast<char *>("红色")};
        lxw_rich_string_tuple plain = {nullptr, const_cast<char *>("文字")};
        lxw_rich_string_tuple *parts[] = {&red, &plain, nullptr};
        worksheet_write_rich_string(ws, 4, 1, parts, nullptr);
    } else {
        worksheet_write_string(ws, 4, 1, "红色文字", nullptr);
    }
    worksheet_write_number(ws, 4, 3, 1234567.891, nullptr);
    worksheet_write_number(ws, 4, 4, 2.5e-7, nullptr);
    worksheet_write_string(ws, 4, 11, " 前后空格 ", nullptr);
    // Row 6 blank; row 7 only a formatted cell without a value.
    worksheet_write_blank(ws, 6, 2, f.bold);
}

bool Close(lxw_workbook *book, const std::string &path)
{
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), lxw_strerror(e));
        return false;
    }
    return true;
}

// Shared strings, rich text, a chart sheet between worksheets, a header-only sheet, a sheet of
// blank rows and a sheet whose header is its third row.
bool WriteTypes(const std::string &dir)
{
    const std::string path = dir + "/types.xlsx";
    lxw_workbook *book = workbook_new(path.c_str());
    if (!book)
        return false;
    const Formats f = MakeFormats(book);
    lxw_worksheet *data = workbook_add_worksheet(book, "数据");
    WriteData(data, f, true);

    lxw_chartsheet *chartSheet = workbook_add_chartsheet(book, "图表");
    lxw_chart *chart = workbook_add_chart(book, LXW_CHART_COLUMN);
    chart_add_series(chart, nullptr, "='数据'!$D$2:$D$3");
    chartsheet_set_chart(chartSheet, chart);

    lxw_worksheet *headerOnly = workbook_add_worksheet(book, "仅表头");
    worksheet_write_string(headerOnly, 0, 0, "产品编号", nullptr);
    worksheet_write_string(headerOnly, 0, 1, "产品名称", nullptr);

    lxw_worksheet *blanks = workbook_add_worksheet(book, "空行");
    worksheet_write_string(blanks, 0, 0, "a", nullptr);
    worksheet_write_string(blanks, 0, 1, "b", nullptr);
    worksheet_write_number(blanks, 1, 0, 1, nullptr);
    worksheet_write_number(blanks, 4, 1, 2, nullptr);
    worksheet_write_blank(blanks, 5, 0, f.bold);

    lxw_worksheet *lower = workbook_add_worksheet(book, "下移");
    worksheet_write_string(lower, 2, 1, "名称", nullptr);
    worksheet_write_string(lower, 3, 1, "甲", nullptr);
    worksheet_write_string(lower, 3, 3, "远", nullptr);
    return Close(book, path);
}

// Inline strings: constant-memory mode writes every text into its cell.
bool WriteInline(const std::string &dir)
{
    const std::string path = dir + "/inline.xlsx";
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(path.c_str(), &options);
    if (!book)
        return false;
    const Formats f = MakeFormats(book);
    WriteData(workbook_add_worksheet(book, "数据"), f, false);
    return Close(book, path);
}

bool WriteBench(const std::string &path, int rows, int columns)
{
    lxw_workbook *book = workbook_new(path.c_str());
    if (!book)
        return false;
    lxw_format *date = workbook_add_format(book);
    format_set_num_format_index(date, 14);
    lxw_worksheet *ws = workbook_add_worksheet(book, "数据");
    char text[64];
    for (int c = 0; c < columns; ++c) {
        std::snprintf(text, sizeof text, "列%d", c + 1);
        worksheet_write_string(ws, 0, c, text, nullptr);
    }
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            switch (c % 5) {
            case 0:
                std::snprintf(text, sizeof text, "产品%06d", r);
                worksheet_write_string(ws, r, c, text, nullptr);
                break;
            case 1:
                std::snprintf(text, sizeof text, "类别%d", r % 50);
                worksheet_write_string(ws, r, c, text, nullptr);
                break;
            case 2:
                worksheet_write_number(ws, r, c, r * 1.25 + c, nullptr);
                break;
            case 3:
                worksheet_write_number(ws, r, c, 13800000000.0 + r, nullptr);
                break;
            default:
                worksheet_write_number(ws, r, c, 45000 + r % 1000, date);
                break;
            }
        }
    }
    return Close(book, path);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::string(argv[1]) == "--bench")
        return WriteBench(argv[2], std::atoi(argv[3]), std::atoi(argv[4])) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: sheet_fixtures DIR | --bench PATH ROWS COLS\n");
        return 2;
    }
    const std::string dir = argv[1];
    return WriteTypes(dir) && WriteInline(dir) ? 0 : 1;
}
