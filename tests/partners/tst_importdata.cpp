// The Excel import without a screen: the cell conversions, the pre-filled mapping, runs over
// workbooks written by other tools (.xlsx and .xls), the drawn codes and duplicate rules,
// the result files and the error-log records.
#include "partners/ImportData.h"
#include "platform/Prompts.h"
#include "platform/sheets/SheetData.h"
#include "platform/sheets/WorkbookReader.h"
#include "platform/sheets/XlsxWriter.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/Pinyin.h"
#include "shared/SheetText.h"

#include "SheetFixtures.h"
#include "TestSupport.h"

#include <QApplication>
#include <QProcess>
#include <QStringDecoder>

#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Units 1 "平方米", 2 and 3 "张" (a shared name); product category 5 "喷绘"; customer
// category 6 "广告"; a stored product, customer and supplier with an empty code, and a
// supplier holding "WX0001".
void makeFixture()
{
    ExecData({u"insert into aa_unit(unitid,name,useflag) values (1,'平方米',0),(3,'张',0),(2,'张',0)"_s,
              u"insert into aa_goodstype(goodstypeid,name,parentid,levelcode,tablecode) values (5,'喷绘',-1,'01','01')"_s,
              u"insert into aa_customertype(customertypeid,name,parentid,levelcode,tablecode) values (6,'广告',-1,'01','01')"_s,
              u"insert into aa_goods(goodsid,tablecode,name) values (1,'','旧产品')"_s,
              u"insert into aa_company(companyid,tablecode,name,customerflag,providerflag) values"
              " (1,'','旧客户',1,0),(2,'WX0001','外协',0,1)"_s,
              u"insert into xt_tablekey(tablename,maxkey) values ('aa_goods',1),('aa_company',2)"_s});
}

SheetTable readTable(const QString &path, QString *error)
{
    WorkbookReader reader;
    SheetData sheet;
    if (!reader.open(path) || !reader.readSheet(0, &sheet)) {
        *error = reader.errorText();
        return {};
    }
    return SheetTableOf(std::move(sheet));
}

// Rows as a python literal: None an empty cell, True/False logical cells, numbers and texts.
QString pythonRows(const QList<QVariantList> &rows)
{
    QStringList out;
    for (const QVariantList &row : rows) {
        QStringList cells;
        for (const QVariant &v : row) {
            if (!v.isValid())
                cells << u"None"_s;
            else if (v.typeId() == QMetaType::Bool)
                cells << (v.toBool() ? u"True"_s : u"False"_s);
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                cells << v.toString();
            else
                cells << u"'"_s + v.toString().replace(u"'"_s, u"\\'"_s) + u"'"_s;
        }
        out << u"["_s + cells.join(u","_s) + u"]"_s;
    }
    return u"["_s + out.join(u","_s) + u"]"_s;
}

// Writes the rows with python3: xlwt for .xls, openpyxl for .xlsx.
QString writeWithPython(const QString &path, const QList<QVariantList> &rows)
{
    const bool xls = path.endsWith(u".xls"_s);
    const QString script = xls ? uR"(
import sys, xlwt
rows = %1
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('导入')
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is not None:
            ws.write(r, c, v)
wb.save(sys.argv[1])
)"_s
                               : uR"(
import sys, openpyxl
rows = %1
wb = openpyxl.Workbook()
ws = wb.active
ws.title = '导入'
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is not None:
            ws.cell(row=r + 1, column=c + 1, value=v)
wb.save(sys.argv[1])
)"_s;
    return RunPythonFixture(QFileInfo(path).path(), script.arg(pythonRows(rows)), {path});
}

// Writes the rows with libxlsxwriter (texts and numbers).
QString writeXlsx(const QString &path, const QList<QStringList> &rows)
{
    SheetData sheet;
    for (const QStringList &row : rows) {
        QList<SheetCell> cells;
        for (const QString &t : row)
            cells << SheetCell::ofText(t);
        sheet.rows << cells;
    }
    QString error;
    const QByteArray bytes = SheetToXlsx(sheet, &error);
    QFile f(path);
    if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return error.isEmpty() ? u"cannot write "_s + path : error;
    return {};
}

ImportMapping prefilled(int kind, const QStringList &columns)
{
    ImportMapping m;
    for (const ImportField &f : ImportFields(kind))
        m << PrefillColumn(f.caption, columns);
    return m;
}

QStringList texts(const QList<ImportLine> &lines)
{
    QStringList out;
    for (const ImportLine &l : lines)
        out << l.text();
    return out;
}

QVariant goods(const QString &column, const QString &code)
{
    return DataScalar(u"select "_s + column + u" from aa_goods where tablecode='"_s + code + u"'"_s);
}

QVariant company(const QString &column, const QString &name)
{
    return DataScalar(u"select "_s + column + u" from aa_company where name='"_s + name + u"'"_s);
}

int logRecords(const QString &code)
{
    int n = 0;
    for (const QString &r : ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())))
        n += r.contains(code) ? 1 : 0;
    return n;
}

int importLogRecords()
{
    return logRecords(u"C_10000"_s);
}

// A table of `rows` products "K<n>" with their price n and remark "r<n>", every other one
// without a code.
SheetTable productTable(int rows)
{
    SheetTable table;
    table.columns = QStringList{u"产品编号"_s, u"产品名称"_s, u"单价1"_s, u"备注"_s};
    table.headerRow = 1;
    for (int r = 0; r < rows; ++r)
        table.rows << QStringList{r % 2 ? QString() : u"K%1"_s.arg(r), u"K%1"_s.arg(r), QString::number(r),
                                  u"r%1"_s.arg(r)};
    return table;
}

// The child of the kill test: imports into the installation folder it is given, telling the
// parent every line as it is posted (so after its batch's commit).
int importChild(const QString &home, int rows)
{
    AppDir = home;
    InitProgramTexts();
    RegisterProgramConnections();
    const SheetTable table = productTable(rows);
    ImportCallbacks callbacks;
    callbacks.post = [](const QList<ImportLine> &lines) {
        for (const ImportLine &l : lines)
            std::printf("%d %d\n", l.row, l.failed ? 1 : 0);
        std::fflush(stdout);
    };
    RunImportRows(0, prefilled(0, table.columns), table, callbacks);
    return 0;
}

} // namespace

class TestImportData : public QObject
{
    Q_OBJECT

private slots:
    void conversions()
    {
        QCOMPARE(ImportPriceRule(u"单价3"_s), 2);
        QCOMPARE(ImportPriceRule(u"客户最新历史价"_s), 8);
        QCOMPARE(ImportPriceRule(u"单价1"_s), 0);
        QCOMPARE(ImportPriceRule(u"x"_s), 0);
        QCOMPARE(ImportFlag(u"True"_s), 1);
        QCOMPARE(ImportFlag(u"1"_s), 0);
        QCOMPARE(ImportFlag(u"False"_s), 0);
        QCOMPARE(ImportFlag(u"true"_s), 0);
        const struct {
            const char *text;
            double value;
            bool ok;
        } numbers[] = {{"", 0, false}, {"12.50", 12.5, true}, {"abc", 0, false}, {"-3", -3, true},
                       {"1,5", 0, false}, {"1e400", 0, false}};
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        for (const auto &n : numbers) {
            bool ok = !n.ok;
            QCOMPARE(ImportNumber(QString::fromUtf8(n.text), &ok), n.value);
            QCOMPARE(ok, n.ok);
            QCOMPARE(ImportCellNumber, n.value);   // the last number read
        }
        QLocale::setDefault(QLocale::c());
        for (bool setting : {false, true}) {
            UpperCaseNames = setting;
            QCOMPARE(ImportName(1, u"abc公司"_s), u"ABC公司"_s);
            QCOMPARE(ImportName(2, u"xyz"_s), u"XYZ"_s);
            QCOMPARE(ImportName(0, u"abc写真"_s), u"abc写真"_s);
        }
        UpperCaseNames = false;

        TestHome home;
        makeFixture();
        ImportLookup units;
        QVERIFY(units.load(u"aa_unit"_s, u"unitid"_s));
        QCOMPARE(units.find(u"平方米"_s), qint64(1));
        QCOMPARE(units.find(u"张"_s), qint64(2));   // shared: the lowest key
        QCOMPARE(units.find(u"个"_s), qint64(0));
        QCOMPARE(units.find(QString()), qint64(0));
    }

    void prefill()
    {
        const QStringList header{u"产品名称 "_s, u"产品编号"_s, u"*产品编号"_s, u"备注"_s, u"备注"_s};
        QCOMPARE(PrefillColumn(u"*产品编号"_s, header), 1);
        QCOMPARE(PrefillColumn(u"*产品编号"_s, {u"*产品编号"_s}), 0);
        QCOMPARE(PrefillColumn(u"*产品名称"_s, header), -1);   // a trailing blank differs
        QCOMPARE(PrefillColumn(u"备注"_s, header), 3);
        QCOMPARE(PrefillColumn(u"单价1"_s, header), -1);
    }

    // The same products from both formats, written by python (xlwt, openpyxl) with logical
    // cells in the flag column.
    void productRuns_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "products.xls";
        QTest::newRow("xlsx") << "products.xlsx";
    }

    void productRuns()
    {
        QFETCH(QString, file);
        TestHome home;
        makeFixture();
        const QString path = home.file(file);
        const QList<QVariantList> rows{
            {u"产品编号"_s, u"*产品名称"_s, u"单位"_s, u"类别"_s, u"单价1"_s, u"外协标志"_s, u"备注"_s, u"备注"_s},
            {u"CP9"_s, u"写真"_s, u"张"_s, u"喷绘"_s, 12.5, true, u"一"_s, u"二"_s},
            {u"CP9"_s, u"重复"_s, QVariant(), QVariant(), QVariant(), false, QVariant(), QVariant()},
            {QVariant(), u"abc写真"_s, u"平方米"_s, u"无此类"_s, u"abc"_s, false, QVariant(), QVariant()},
            {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {u" "_s, QVariant(), u"张"_s, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {u"CP10"_s, u"O'Neil"_s, QVariant(), QVariant(), u"7"_s, QVariant(), QVariant(), QVariant()},
        };
        const QString written = writeWithPython(path, rows);
        QVERIFY2(written.isEmpty(), qPrintable(written));
        QString error;
        const SheetTable table = readTable(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        ImportMapping mapping = prefilled(0, table.columns);
        QCOMPARE(mapping.mid(0, 6), (ImportMapping{0, 1, 2, 3, -1, -1}));
        mapping[24] = 7;   // the remark from the second "备注" column

        QList<int> progress;
        QStringList posted;
        const ImportCallbacks callbacks{[&](int mode, int count) { progress << mode << count; },
                                        [&](const QList<ImportLine> &ls) { posted << texts(ls); }};
        const QStringList expected{u"导入成功！行(2)"_s, u"导入失败！行(3)产品编号重复！"_s, u"导入成功！行(4)"_s,
                                   u"导入失败！行(6)产品名称不能为空！"_s, u"导入成功！行(7)"_s};
        QCOMPARE(texts(RunImportRows(0, mapping, table, callbacks)), expected);
        QCOMPARE(posted, expected);
        QCOMPARE(progress, (QList<int>{0, 6, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 2, 0}));

        QCOMPARE(goods(u"name"_s, u"CP9"_s).toString(), u"写真"_s);
        QCOMPARE(goods(u"namecode"_s, u"CP9"_s).toString(), PinyinInitials(u"写真"_s));
        QCOMPARE(goods(u"unitid"_s, u"CP9"_s).toInt(), 2);
        QCOMPARE(goods(u"goodstypeid"_s, u"CP9"_s).toInt(), 5);
        QCOMPARE(goods(u"price"_s, u"CP9"_s).toDouble(), 12.5);
        QCOMPARE(goods(u"myprocessflag"_s, u"CP9"_s).toInt(), 1);
        QCOMPARE(goods(u"remark"_s, u"CP9"_s).toString(), u"二"_s);
        // An empty code is drawn by rule 1 (after CP9), although a stored product has an empty
        // code.
        QCOMPARE(goods(u"name"_s, u"CP0010"_s).toString(), u"abc写真"_s);
        QCOMPARE(goods(u"unitid"_s, u"CP0010"_s).toInt(), 1);
        QCOMPARE(goods(u"goodstypeid"_s, u"CP0010"_s).toInt(), 0);
        QCOMPARE(goods(u"price"_s, u"CP0010"_s).toDouble(), 0.0);
        QCOMPARE(goods(u"myprocessflag"_s, u"CP0010"_s).toInt(), 0);
        QCOMPARE(goods(u"name"_s, u"CP10"_s).toString(), u"O'Neil"_s);
        QCOMPARE(DataScalar(u"select count(*) from aa_goods"_s).toInt(), 4);
        QCOMPARE(importLogRecords(), 2);

        // Again: the coded rows are duplicates, the row without a code comes in anew.
        QCOMPARE(texts(RunImportRows(0, mapping, table, {})),
                 (QStringList{u"导入失败！行(2)产品编号重复！"_s, u"导入失败！行(3)产品编号重复！"_s,
                              u"导入成功！行(4)"_s, u"导入失败！行(6)产品名称不能为空！"_s,
                              u"导入失败！行(7)产品编号重复！"_s}));
        QCOMPARE(goods(u"name"_s, u"CP0011"_s).toString(), u"abc写真"_s);
        QCOMPARE(importLogRecords(), 6);
    }

    // NUL characters in a sheet's texts are dropped and the rest kept: the code is found as
    // typed, the address after the NUL stays.
    void nulCharactersAreDropped_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("nul");   // a NUL as the writer takes it
        QTest::newRow("xls") << "nul.xls" << u"\\x00"_s;
        QTest::newRow("xlsx") << "nul.xlsx" << u"_x0000_"_s;
    }

    void nulCharactersAreDropped()
    {
        QFETCH(QString, file);
        QFETCH(QString, nul);
        TestHome home;
        const QString path = home.file(file);
        const QList<QVariantList> rows{
            {u"产品编号"_s, u"*产品名称"_s, u"备注"_s},
            {u"N"_s + nul + u"Z"_s, u"名"_s + nul + u"称"_s, u"地址"_s + nul + u"后面"_s},
            {nul + u"K7"_s + nul, nul + u" 写真"_s, nul},
        };
        const QString written = writeWithPython(path, rows);
        QVERIFY2(written.isEmpty(), qPrintable(written));
        QString error;
        const SheetTable table = readTable(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(table.rows.value(0).value(0), u"N\0Z"_s);   // the reader keeps the whole text
        QCOMPARE(texts(RunImportRows(0, prefilled(0, table.columns), table, {})),
                 (QStringList{u"导入成功！行(2)"_s, u"导入成功！行(3)"_s}));
        QCOMPARE(goods(u"name"_s, u"NZ"_s).toString(), u"名称"_s);
        QCOMPARE(goods(u"namecode"_s, u"NZ"_s).toString(), PinyinInitials(u"名称"_s));
        QCOMPARE(goods(u"remark"_s, u"NZ"_s).toString(), u"地址后面"_s);
        QCOMPARE(goods(u"name"_s, u"K7"_s).toString(), u"写真"_s);
        QCOMPARE(goods(u"remark"_s, u"K7"_s).toString(), QString());
        QCOMPARE(DataScalar(u"select count(*) from aa_goods"_s).toInt(), 2);
    }

    // A row the database refuses fails alone: the rows after it go in through the same run,
    // and the number it would have taken goes to the next row.
    void aRowTheDatabaseRefusesFailsAlone()
    {
        TestHome home;
        ExecData({u"create trigger refuse_bad before insert on aa_goods when new.name='坏' "
                  "begin select raise(abort,'refused'); end"_s});
        SheetTable table;
        table.columns = QStringList{u"产品编号"_s, u"产品名称"_s};
        table.headerRow = 1;
        table.rows = {{QString(), u"好一"_s}, {QString(), u"坏"_s}, {u"X2"_s, u"好二"_s}, {QString(), u"好三"_s}};
        QCOMPARE(texts(RunImportRows(0, prefilled(0, table.columns), table, {})),
                 (QStringList{u"导入成功！行(2)"_s, u"导入失败！行(3)保存失败！"_s, u"导入成功！行(4)"_s,
                              u"导入成功！行(5)"_s}));
        QCOMPARE(goods(u"name"_s, u"CP0001"_s).toString(), u"好一"_s);
        QCOMPARE(goods(u"name"_s, u"CP0002"_s).toString(), u"好三"_s);
        QCOMPARE(goods(u"name"_s, u"X2"_s).toString(), u"好二"_s);
        QCOMPARE(logRecords(u"A_10001"_s), 1);
        QCOMPARE(importLogRecords(), 1);
    }

    // A row the database refuses inside a batch leaves nothing of itself whether the table
    // has a trigger (the row runs in a savepoint) or not (its key is taken back by hand): the
    // same lines, rows, keys and numbers either way, and the first key of a table taken back
    // leaves no counter behind.
    void aRefusedRowLeavesNoKeyOrNumber_data()
    {
        QTest::addColumn<QStringList>("refusal");
        QTest::addColumn<int>("counterWrites");   // rows the counter's trigger logs, -1 none
        QTest::newRow("unique index, no trigger")
            << QStringList{u"create unique index ux_test_name on aa_goods(name)"_s} << -1;
        QTest::newRow("trigger") << QStringList{
            u"create trigger refuse_taken before insert on aa_goods when exists (select 1 from aa_goods where "
            "name=new.name) begin select raise(abort,'taken'); end"_s} << -1;
        // Its log shows the counter's raises of the stored rows only.
        QTest::newRow("trigger on the key counter") << QStringList{
            u"create unique index ux_test_name on aa_goods(name)"_s,
            u"create table key_log(tablename text)"_s,
            u"create trigger log_key after update on xt_tablekey begin insert into key_log values(new.tablename); "
            "end"_s} << 2;
    }

    void aRefusedRowLeavesNoKeyOrNumber()
    {
        QFETCH(QStringList, refusal);
        QFETCH(int, counterWrites);
        TestHome home;
        // A product stored without its key drawn: the table's counter is not there yet.
        ExecData(QStringList{u"insert into aa_goods(goodsid,tablecode,name) values (1000,'Z1','甲')"_s} + refusal);
        SheetTable table;
        table.columns = QStringList{u"产品编号"_s, u"产品名称"_s};
        table.headerRow = 1;
        table.rows = {{QString(), u"甲"_s}};
        QCOMPARE(texts(RunImportRows(0, prefilled(0, table.columns), table, {})),
                 QStringList{u"导入失败！行(2)保存失败！"_s});
        QCOMPARE(DataScalar(u"select count(*) from xt_tablekey where tablename='aa_goods'"_s).toInt(), 0);
        table.rows = {{QString(), u"甲"_s}, {QString(), u"乙"_s}, {QString(), u"乙"_s},
                      {u"X2"_s, u"丙"_s}, {u"X3"_s, u"丙"_s}, {QString(), u"丁"_s}};
        QCOMPARE(texts(RunImportRows(0, prefilled(0, table.columns), table, {})),
                 (QStringList{u"导入失败！行(2)保存失败！"_s, u"导入成功！行(3)"_s, u"导入失败！行(4)保存失败！"_s,
                              u"导入成功！行(5)"_s, u"导入失败！行(6)保存失败！"_s, u"导入成功！行(7)"_s}));
        QCOMPARE(DataScalar(u"select group_concat(goodsid||tablecode||name, ' ') from (select * from aa_goods "
                            "order by goodsid)"_s)
                     .toString(),
                 u"1CP0001乙 2X2丙 3CP0002丁 1000Z1甲"_s);
        QCOMPARE(DataScalar(u"select maxkey from xt_tablekey where tablename='aa_goods'"_s).toInt(), 3);
        if (counterWrites >= 0)
            QCOMPARE(DataScalar(u"select count(*) from key_log"_s).toInt(), counterWrites);
    }

    // Customers and suppliers from a workbook of libxlsxwriter.
    void companyRuns()
    {
        SKIP_UNDER_SANITIZER(XLSX_WRITER_UNDER_SANITIZER);
        TestHome home;
        makeFixture();
        const QString path = home.file(u"customers.xlsx"_s);
        const QString written = writeXlsx(path, {
            {u"客户编号"_s, u"客户名称"_s, u"类别"_s, u"折扣"_s, u"使用价格"_s},
            {u""_s, u"abc公司"_s, u"广告"_s, u""_s, u"单价3"_s},
            {u"WX0001"_s, u"占用"_s, u""_s, u"0.85"_s, u""_s},
            {u"KH7"_s, u"七"_s, u""_s, u"0.85"_s, u"客户最新历史价"_s},
            {u"KH8"_s, u"八"_s, u""_s, u"abc"_s, u"x"_s},
            {u""_s, u"def"_s, u""_s, u""_s, u""_s},
        });
        QVERIFY2(written.isEmpty(), qPrintable(written));
        QString error;
        const SheetTable table = readTable(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(texts(RunImportRows(1, prefilled(1, table.columns), table, {})),
                 (QStringList{u"导入成功！行(2)"_s, u"导入失败！行(3)客户编号重复！"_s, u"导入成功！行(4)"_s,
                              u"导入失败！行(5)折扣【abc】不是有效的数字"_s, u"导入成功！行(6)"_s}));
        QCOMPARE(company(u"tablecode"_s, u"ABC公司"_s).toString(), u"KH0001"_s);
        QCOMPARE(company(u"namecode"_s, u"ABC公司"_s).toString(), PinyinInitials(u"ABC公司"_s));
        QCOMPARE(company(u"customertypeid"_s, u"ABC公司"_s).toInt(), 6);
        QCOMPARE(company(u"disc"_s, u"ABC公司"_s).toDouble(), 1.0);   // empty: the default
        QCOMPARE(company(u"useprice"_s, u"ABC公司"_s).toInt(), 2);
        QCOMPARE(company(u"customerflag"_s, u"ABC公司"_s).toInt(), 1);
        QCOMPARE(company(u"providerflag"_s, u"ABC公司"_s).toInt(), 0);
        QCOMPARE(company(u"disc"_s, u"七"_s).toDouble(), 0.85);
        QCOMPARE(company(u"useprice"_s, u"七"_s).toInt(), 8);
        QCOMPARE(company(u"tablecode"_s, u"DEF"_s).toString(), u"KH0008"_s);   // after KH7
        QVERIFY(company(u"name"_s, u"八"_s).isNull());

        // Suppliers: rule 5 (WX0001 is held, so the next one), the discount unmapped.
        QCOMPARE(texts(RunImportRows(2, prefilled(2, {u"*外协编号"_s, u"外协名称"_s}), table, {})).first(),
                 u"导入成功！行(2)"_s);
        const QVariant drawn = DataScalar(u"select tablecode from aa_company where providerflag=1 and name='ABC公司'"_s);
        QCOMPARE(drawn.toString(), u"WX0002"_s);
        QCOMPARE(DataScalar(u"select disc from aa_company where tablecode='WX0002'"_s).toDouble(), 1.0);
        QCOMPARE(DataScalar(u"select customerflag from aa_company where tablecode='WX0002'"_s).toInt(), 0);
    }

    // Formulas stored without their results (openpyxl) read as empty cells: the rows import,
    // an empty price as 0.
    void formulasWithoutResultsImport()
    {
        TestHome home;
        const QString path = home.file(u"formulas.xlsx"_s);
        const QList<QVariantList> rows{{u"产品编号"_s, u"产品名称"_s, u"单价1"_s, u"备注"_s},
                                       {u"F1"_s, u"一"_s, u"=2*3"_s, u"=A2&\"x\""_s},
                                       {u"F2"_s, u"二"_s, 4.5, u"=A3"_s}};
        const QString written = writeWithPython(path, rows);
        QVERIFY2(written.isEmpty(), qPrintable(written));
        QString error;
        const SheetTable table = readTable(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(texts(RunImportRows(0, prefilled(0, table.columns), table, {})),
                 (QStringList{u"导入成功！行(2)"_s, u"导入成功！行(3)"_s}));
        QCOMPARE(goods(u"price"_s, u"F1"_s).toDouble(), 0.0);
        QCOMPARE(goods(u"remark"_s, u"F1"_s).toString(), QString());
        QCOMPARE(goods(u"price"_s, u"F2"_s).toDouble(), 4.5);
    }

    // A discount that is no number refuses its row, and the line names the row, the field and
    // the text as the cell holds it (trimmed), in the error list and in the error log alike.
    void aRefusedNumberIsNamed()
    {
        TestHome home;
        makeFixture();
        SheetTable table;
        table.columns = QStringList{u"客户编号"_s, u"客户名称"_s, u"折扣"_s};
        table.headerRow = 1;
        table.rows = {{u"KH1"_s, u"甲"_s, u"0.9"_s}, {u"KH2"_s, u"乙"_s, u" abc "_s},
                      {u"KH3"_s, u"丙"_s, u"1,5"_s}, {u"KH4"_s, u"丁"_s, QString()}};
        const QStringList expected = {u"导入成功！行(2)"_s, u"导入失败！行(3)折扣【abc】不是有效的数字"_s,
                                      u"导入失败！行(4)折扣【1,5】不是有效的数字"_s, u"导入成功！行(5)"_s};
        QCOMPARE(texts(RunImportRows(1, prefilled(1, table.columns), table, {})), expected);
        QCOMPARE(DataScalar(u"select count(*) from aa_company where tablecode in ('KH2','KH3')"_s).toInt(), 0);
        QStringList logged;
        for (const QString &r : ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())))
            if (r.contains(u"C_10000"_s))
                logged << r;
        QCOMPARE(logged.size(), 2);
        QVERIFY2(logged.at(0).contains(expected.at(1)), qPrintable(logged.at(0)));
        QVERIFY2(logged.at(1).contains(expected.at(2)), qPrintable(logged.at(1)));
    }

    // Without its unit or category table a row would be stored with the key 0: every row that
    // maps the unreadable table is refused and nothing of it is written.
    void unreadableLookupsRefuseTheRows_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("units renamed") << u"alter table aa_unit rename to aa_unit_gone"_s;
        QTest::newRow("categories renamed") << u"alter table aa_goodstype rename to aa_goodstype_gone"_s;
    }

    void unreadableLookupsRefuseTheRows()
    {
        QFETCH(QString, statement);
        TestHome home;
        makeFixture();
        ExecData({statement});
        SheetTable table;
        table.columns = QStringList{u"产品编号"_s, u"产品名称"_s, u"单位"_s, u"类别"_s};
        table.headerRow = 1;
        table.rows = {{u"U1"_s, u"一"_s, u"张"_s, u"喷绘"_s}, {QString(), u"二"_s, QString(), QString()}};
        const int before = DataScalar(u"select count(*) from aa_goods"_s).toInt();
        QCOMPARE(texts(RunImportRows(0, prefilled(0, table.columns), table, {})),
                 (QStringList{u"导入失败！行(2)保存失败！"_s, u"导入失败！行(3)保存失败！"_s}));
        QCOMPARE(DataScalar(u"select count(*) from aa_goods"_s).toInt(), before);
        QCOMPARE(DataScalar(u"select maxkey from xt_tablekey where tablename='aa_goods'"_s).toInt(), 1);
        QCOMPARE(importLogRecords(), 2);
    }

    // Rows go in by batches: a row refused inside a batch leaves nothing of itself and the
    // batch goes on; a row whose failure ends the whole transaction takes its batch's earlier
    // rows with it, and they are reported as failures, not successes. Lines come in row order.
    void batchesKeepEveryRowsOutcome()
    {
        TestHome home;
        const int rows = ImportBatchRows * 2 + 50;
        const int refused = ImportBatchRows + 10, lost = ImportBatchRows * 2 + 20;
        ExecData({u"create trigger refuse_one before insert on aa_goods when new.name='K%1' "
                  "begin select raise(abort,'refused'); end"_s.arg(refused),
                  u"create trigger end_batch before insert on aa_goods when new.name='K%1' "
                  "begin select raise(rollback,'gone'); end"_s.arg(lost)});
        const SheetTable table = productTable(rows);
        QStringList posted;
        const QList<ImportLine> lines = RunImportRows(0, prefilled(0, table.columns), table,
                                                      {{}, [&](const QList<ImportLine> &ls) { posted << texts(ls); }});
        QCOMPARE(lines.size(), rows);
        QCOMPARE(posted, texts(lines));
        // Rows of the batch the rollback ended: from the batch's first row to the failing one.
        int batchStart = lost;
        while (batchStart > 0 && batchStart - 1 != refused && lines.at(batchStart - 1).failed)
            --batchStart;
        QVERIFY(batchStart > refused && batchStart <= lost);
        for (int r = 0; r < rows; ++r) {
            const bool fails = r == refused || (r >= batchStart && r <= lost);
            QCOMPARE(lines.at(r).row, r + 2);
            QVERIFY2(lines.at(r).failed == fails, qPrintable(lines.at(r).text()));
            if (fails)
                QCOMPARE(lines.at(r).message, SaveFailedText);
            QCOMPARE(DataScalar(u"select count(*) from aa_goods where name='K%1'"_s.arg(r)).toInt(), fails ? 0 : 1);
        }
        QCOMPARE(DataScalar(u"select count(*) from aa_goods"_s).toInt(), rows - 2 - (lost - batchStart));
        QCOMPARE(DataScalar(u"select price from aa_goods where name='K%1'"_s.arg(rows - 1)).toInt(), rows - 1);
        // The key counter went on past every stored row, also after the lost batch.
        QCOMPARE(DataScalar(u"select maxkey from xt_tablekey where tablename='aa_goods'"_s).toInt(),
                 DataScalar(u"select max(goodsid) from aa_goods"_s).toInt());
    }

    // A kill -9 in the middle of an import leaves whole rows only: the committed batches,
    // every row with all its columns, the rows before the break and none after it.
    void aKilledImportLeavesWholeRows()
    {
        TestHome home;
        const int rows = 200000;
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({u"--import-child"_s, home.path(), QString::number(rows)});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        QVERIFY(child.waitForStarted());
        // Killed once two batches are in.
        QByteArray out;
        while (out.count('\n') < ImportBatchRows + 1 && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            out += child.readAllStandardOutput();
        }
        QCOMPARE(child.state(), QProcess::Running);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        out += child.readAllStandardOutput();
        const int posted = int(out.count('\n'));

        QCOMPARE(DataScalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
        const int stored = DataScalar(u"select count(*) from aa_goods"_s).toInt();
        QVERIFY2(stored >= posted && stored < rows, qPrintable(u"%1 stored, %2 posted"_s.arg(stored).arg(posted)));
        // The rows 0 .. stored - 1, each whole.
        QCOMPARE(DataScalar(u"select count(*) from aa_goods where name='K'||cast(price as integer) and remark='r'||"
                            "cast(price as integer) and cast(price as integer)<%1 and namecode<>'' and "
                            "tablecode<>'' and updateop is not null"_s.arg(stored)).toInt(), stored);
        QCOMPARE(DataScalar(u"select count(*) from aa_goods where tablecode like 'K%' and "
                            "tablecode<>name"_s).toInt(), 0);
        QVERIFY(DataScalar(u"select maxkey from xt_tablekey where tablename='aa_goods'"_s).toInt()
                >= DataScalar(u"select max(goodsid) from aa_goods"_s).toInt());
    }

    void headerOnly()
    {
        TestHome home;
        SheetTable table;
        table.columns = QStringList{u"产品编号"_s, u"产品名称"_s};
        table.headerRow = 1;
        QList<int> progress;
        int posted = 0;
        QVERIFY(RunImportRows(0, prefilled(0, table.columns), table,
                              {[&](int mode, int count) { progress << mode << count; },
                               [&](const QList<ImportLine> &) { ++posted; }})
                    .isEmpty());
        QCOMPARE(progress, (QList<int>{0, 0, 2, 0}));
        QCOMPARE(posted, 0);
        QCOMPARE(DataScalar(u"select count(*) from aa_goods"_s).toInt(), 0);
    }

    // Each built template opens, and its header pre-fills every mapping row of its kind.
    void templates()
    {
        for (int kind = 0; kind < ImportKindCount; ++kind) {
            const QString path = QDir(QStringLiteral(TERVOLA_BUILD_HOME))
                                     .filePath(u"Template/"_s + ImportKindOf(kind).templateFile);
            QString error;
            const SheetTable table = readTable(path, &error);
            QVERIFY2(error.isEmpty(), qPrintable(path + u": "_s + error));
            QCOMPARE(table.rows.size(), 0);
            const ImportMapping mapping = prefilled(kind, table.columns);
            QCOMPARE(mapping.size(), ImportFields(kind).size());
            for (qsizetype i = 0; i < mapping.size(); ++i)
                QCOMPARE(mapping.at(i), int(i));
        }
        QCOMPARE(ImportFields(0).size(), 26);
        QCOMPARE(ImportFields(1).size(), 15);
        QCOMPARE(ImportFields(2).size(), 12);
    }

    void resultFiles()
    {
        TestHome home;
        const QString path = home.file(ImportErrorFile);
        QVERIFY(!WriteImportResultFile(path, {}));
        QVERIFY(!QFile::exists(path));
        QVERIFY(WriteImportResultFile(path, {u"导入失败！行(3)产品编号重复！"_s, u"导入成功！行(4)"_s}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // "导入" in GB18030, no byte-order mark; every line ends in CR LF.
        QCOMPARE(bytes.left(4), QByteArray("\xB5\xBC\xC8\xEB"));
        QVERIFY(bytes.endsWith("(4)\r\n"));
        QCOMPARE(bytes.count("\r\n"), 2);
        QCOMPARE(bytes.count('\r'), 2);
        QStringDecoder decode("GB18030");
        QCOMPARE(QString(decode(bytes)), u"导入失败！行(3)产品编号重复！\r\n导入成功！行(4)\r\n"_s);
    }
};

// The test program is also the kill test's child: "--import-child HOME ROWS".
int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--import-child") == 0) {
        QCoreApplication app(argc, argv);
        return importChild(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    }
    QApplication app(argc, argv);
    TestImportData test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_importdata.moc"
