// Drawing the next number of the sales orders' rule on the large shop and on a shop of
// 1,000,000 sales orders, with today the busiest day of the generated orders, in the layouts
// a shop's codes take:
//   - unmarked: the shipped rule ("XS-yyyymmdd-0001", restarting every day);
//   - the older codes marked: three in four of the days before today carry a department's
//     mark (joined, "AXS-...", or with a separator, "B-XS-..."), of departments that exist
//     and of one that is gone, as a shop leaves them whose department limit was once on;
//   - the yearly rule ("XS-yyyy-0001") over those codes, with a marked code of this year;
//   - the department limit on, the operator in the department of mark A;
//   - the date's digits ending the prefix, so that the heads of every date are one: a mark of 22
//     characters without separator ("TWENTYTWOCHARACTERMARKyyyymmdd0001"), a mark of 19 with
//     the older codes carrying a one-letter mark (their heads as long as the code-end key), the
//     same with the department limit on, and a prefix of digits alone ("yyyymmdd0001") over
//     older codes of the shipped layout, each day a head of its own.
//
// "NewBillCode" is the draw as a new order editor calls it (a connection of its own, the
// rule, the greatest running number of today's prefix), and the same draw on a connection
// kept open (as inside a save). Beside it the greatest running number of the codes beginning
// with the prefix read directly through SQLite on a connection kept open, and, for reference,
// the same read over every order (what the draw cost when it compared every stored number).
//
// "save, number drawn" saves a new order of --lines lines through the save request with an
// empty number, so the executor draws it inside the save; beside it the same inserts run
// directly with the number handed in, opening and closing the connection per save as the
// executor does (see bench_saverequest).
//
//   bench_billcode [--runs N] [--lines N] [--sizes 200000,1000000] [--keep DIR]
#include "SaleOrderSave.h"

#include "platform/Prompts.h"
#include "shared/SaveExecutor.h"

using namespace benchsale;

namespace {

struct Figures {
    QString layout;
    double draw = 0, drawOpen = 0, drawDirect = 0, save = 0, saveDirect = 0;
    bool met() const { return draw < 2.0 && save < 10.0 && save / saveDirect <= 3.0; }
};

// A layout: the statements that make it from the one before, the operator's department and
// the prefix of today's numbers.
struct Layout {
    QString name;
    QStringList setup;
    QString department;
    QString prefix;
};

QList<Layout> layouts(const QDate &today)
{
    const QString day = today.toString("yyyyMMdd");
    const QString year = today.toString("yyyy");
    const QString iso = today.toString(Qt::ISODate);
    const QString mark22 = QStringLiteral("TWENTYTWOCHARACTERMARK");
    const QString mark19 = QStringLiteral("NINETEENCHARACTERSX");
    // A code's date and number without separators.
    const QString digits = QStringLiteral("replace(billdate,'-','')||substr('000'||(saleid%10000),-4)");
    return {
        {"codes unmarked", {}, {}, "XS-" + day + "-"},
        {"older codes marked, departments gone and existing",
         {"insert into aa_department(departmentid,name,billmark,useflag) values"
          "(90001,'销售部','A',0),(90002,'二部','B',0)",
          "update ss_sale set billcode=case saleid%4 when 0 then 'A' when 1 then 'B-' else 'OLD' end||billcode"
          " where billdate<'" + iso + "' and saleid%4<>3"},
         {},
         "XS-" + day + "-"},
        {"yearly rule, a marked code of this year",
         {"update xt_billconfig set codetype='年' where billconfigid=4",
          "insert into ss_sale(saleid,billcode,billdate) values(9000001,'AXS-" + year + "-0042','" + iso
              + "'),(9000002,'OLDXS-" + QString::number(today.year() - 1) + "-0077','" + iso + "')"},
         {},
         "XS-" + year + "-"},
        {"department limit on",
         {"update xt_billconfig set codetype='年月日',departmentlimit=1 where billconfigid=4"},
         "销售部",
         "AXS-" + day + "-"},
        // The date's digits end the prefix, so that the heads of every date are one.
        {"22-character mark without separator",
         {"update xt_billconfig set billmark='" + mark22 + "',separator='',departmentlimit=0 where billconfigid=4",
          "update ss_sale set billcode='" + mark22 + "'||" + digits},
         {},
         mark22 + day},
        {"19-character mark, older codes with one-letter marks",
         {"update xt_billconfig set billmark='" + mark19 + "' where billconfigid=4",
          "update ss_sale set billcode=case when billdate<'" + iso
              + "' and saleid%4<>3 then substr('AB',saleid%2+1,1) else '' end||'" + mark19 + "'||" + digits},
         {},
         mark19 + day},
        {"19-character mark, department limit on",
         {"update xt_billconfig set departmentlimit=1 where billconfigid=4"},
         "销售部",
         "A" + mark19 + day},
        {"digits alone over older dated codes",
         {"update xt_billconfig set billmark='',departmentlimit=0 where billconfigid=4",
          "update ss_sale set billcode=case when billdate<'" + iso + "' then 'XS-'||replace(billdate,'-','')||'-'"
              " else replace(billdate,'-','') end||substr('000'||(saleid%10000),-4)"},
         {},
         day},
    };
}

// The greatest running number after the prefix: of the codes beginning with it (a range of the
// number index), or of every code holding it anywhere (a read of every order).
QString greatestWithPrefix(const QString &prefix, bool anywhere)
{
    const QString tail = "substr(billcode," + QString::number(prefix.size() + 1) + ")";
    const QString digits = " and " + tail + "<>'' and " + tail + " not glob '*[^0-9]*'";
    if (anywhere)
        return "select max(cast(" + tail + " as integer)) from ss_sale where instr(upper(billcode),'" + prefix
               + "')>0" + digits;
    return "select max(cast(" + tail + " as integer)) from ss_sale where billcode>='" + prefix
           + "' and billcode<'" + prefix + QString::fromUcs4(U"\U0010FFFF") + "'" + digits;
}

bool measureLayout(const BenchHome &home, sqlite3 *raw, const Layout &layout, int runs,
                   const std::vector<Line> &lines, int &key, int &lineKey, int &logKey, Figures &f)
{
    for (const QString &sql : layout.setup)
        largeshop::exec(raw, sql.toUtf8().constData());
    CurDepartment = layout.department;
    f.layout = layout.name;
    const QString &prefix = layout.prefix;

    QString drawn;
    f.draw = MedianMs(runs, [&] { drawn = NewBillCode(4); });
    if (!drawn.startsWith(prefix)) {
        std::fprintf(stderr, "%s: the draw failed: \"%s\"\n", qPrintable(layout.name), qPrintable(drawn));
        return false;
    }
    {
        DbConnection c(DataConnDefName);
        f.drawOpen = MedianMs(runs, [&] { DrawBillCode(4, c); });
    }
    const QString ranged = greatestWithPrefix(prefix, false);
    f.drawDirect = MedianMs(runs, [&] { DirectScalar(raw, ranged); });

    std::vector<MemTable> tables = filledLineTables(runs + 3, lines);
    size_t next = 0;
    SaveReply reply;
    f.save = MedianMs(runs, [&] { reply = ExecuteSaveRequest(newOrderRequest(tables.at(next++), QString())); });
    if (!reply.ok() || !reply.billCode.startsWith(prefix)) {
        std::fprintf(stderr, "%s: the save failed: %s (see the error log in %s)\n", qPrintable(layout.name),
                     qPrintable(reply.msg), qPrintable(home.path));
        return false;
    }
    const int lineCount = int(lines.size());
    f.saveDirect = MedianMs(runs, [&] {
        sqlite3 *db = home.openDirect();
        directSave(db, lines, ++key, lineKey, ++logKey, QStringLiteral("D-%1").arg(key));
        lineKey += lineCount;
        sqlite3_close(db);
    });
    std::printf("  %s: first number drawn %s, last drawn in a save %s\n", qPrintable(layout.name),
                qPrintable(drawn), qPrintable(reply.billCode));
    CurDepartment.clear();
    return true;
}

bool measure(int sales, int runs, int lineCount, QList<Figures> &figures, double &fullRead)
{
    const BenchHome home;
    LargeShopSize size;
    size.sales = sales;
    std::printf("Generating the large shop (%d sales orders)...\n", size.sales);
    if (!home.generateLargeShop(size))
        return false;

    sqlite3 *raw = home.openDirect();
    largeshop::exec(raw, SaleLinesTable);
    QString busiest;
    {
        DbConnection c(DataConnDefName);
        busiest = c.scalar("select billdate from ss_sale group by billdate order by count(*) desc, billdate desc limit 1")
                      .toString();
    }
    const QDate today = QDate::fromString(busiest, Qt::ISODate);
    Prompts::handlers().now = [today] { return QDateTime(today, QTime(12, 0)); };
    std::printf("Today %s: %d orders\n", qPrintable(busiest),
                int(DirectScalar(raw, "select count(*) from ss_sale where billdate='" + busiest + "'").toDouble()));
    const QString everyOrder = greatestWithPrefix("XS-" + today.toString("yyyyMMdd") + "-", true);
    fullRead = MedianMs(qMin(runs, 11), [&] { DirectScalar(raw, everyOrder); });

    const std::vector<Line> lines = makeLines(lineCount);
    int key = 10000000, lineKey = 10000000, logKey = 10000000;
    for (const Layout &layout : layouts(today)) {
        Figures f;
        if (!measureLayout(home, raw, layout, runs, lines, key, lineKey, logKey, f)) {
            sqlite3_close(raw);
            return false;
        }
        figures << f;
    }
    sqlite3_close(raw);
    std::printf("\n");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchOption("--runs", 101);
    const int lineCount = BenchOption("--lines", 50);
    QList<int> sizes;
    for (const QString &s : BenchOption("--sizes", QStringLiteral("200000,1000000")).split(','))
        sizes << s.toInt();
    CurOperatorName = QStringLiteral("张伟");

    bool allMet = true;
    QStringList table;
    for (int sales : sizes) {
        QList<Figures> figures;
        double fullRead = 0;
        if (!measure(sales, runs, lineCount, figures, fullRead))
            return 1;
        table << QString::asprintf("%9d orders (reading every order for today's prefix: %7.2f ms)", sales, fullRead);
        for (const Figures &f : figures) {
            allMet = allMet && f.met();
            table << QString::asprintf("  %s\n"
                                       "    NewBillCode %6.3f ms (on an open connection %6.3f ms; direct %6.3f ms, ratio %5.2fx)\n"
                                       "    save of %d lines, number drawn %6.2f ms (direct + open/close %6.2f ms, ratio %4.2fx)  %s",
                                       qPrintable(f.layout), f.draw, f.drawOpen, f.drawDirect, f.draw / f.drawDirect,
                                       lineCount, f.save, f.saveDirect, f.save / f.saveDirect, f.met() ? "met" : "MISSED");
        }
    }
    std::printf("Medians of %d runs:\n%s\n", runs, qPrintable(table.join('\n')));
    std::printf("Goal: every draw under 2 ms, every save under 10 ms and within 3x direct: %s\n",
                allMet ? "met" : "MISSED");
    return 0;
}
