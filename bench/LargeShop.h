// Generator of a large shop's business database for the benchmarks: the shipped database
// filled with customers and suppliers, sales orders, outsourcing orders and receipts and
// payments, written in one transaction through prepared statements.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

// Turns a set of row counts into a filled SQLite database that comes out the same on every run,
// because the random values come from generators with fixed seeds. Pure functions map an id to its
// name, product code or category, so the same value can be worked out again without a query.
// GenerateLargeShop copies the shipped file and then inserts categories and companies, orders,
// charges, products, sales lines, outsourcing lines, log rows and last the highest keys. That
// order matters: later steps use the line counts, product names and audited flags that earlier
// ones remembered. The helpers in the largeshop namespace turn SQLite errors into exceptions,
// which undo the whole fill.
struct LargeShopSize {
    int companies = 5000;       // every tenth also a supplier
    int sales = 200000;
    int outsourcing = 50000;
    int charges = 300000;
    // Products with ten units and both price lists, and the sales lines; none unless asked
    // for (a benchmark that adds its own lines keeps its keys free).
    int products = 0;
    int linesPerSale = 0;       // needs products; a fifth of the lines go to 100 best sellers
    // Lines of every outsourcing order, taken from random sales lines (referbilltype 1) when
    // there are sales lines, otherwise typed.
    int linesPerOut = 0;
    // A shop that works its outside work off: the sales lines of products made outside carry
    // myprocessflag 1, and the lines of audited outsourcing orders take them oldest first (the
    // other outsourcing lines are typed), so that only the last month's stay pending.
    bool outsideWorkTaken = false;
    // Operation-log rows, spread evenly over the days from 08:00 to 20:00 with growing keys:
    // eight in ten on sales orders, one on outsourcing orders, one on receipts and payments.
    int logRows = 0;
    // A shop that collects its money: nine in ten audited sales and outsourcing orders settled
    // (paid in full, balance 0); otherwise every audited order still owes half its amount.
    bool collected = false;
};

// The large shop of the price-rule benchmark: 20,000 products, 1,000,000 sales lines.
inline LargeShopSize LargeShopWithLines()
{
    // The million lines are the default 200,000 sales times 5, so a change to the default of sales
    // changes this shop and the two built on it.
    LargeShopSize size;
    size.products = 20000;
    size.linesPerSale = 5;
    return size;
}

// The large shop of the report benchmarks: the sales lines above and four lines to every
// outsourcing order.
inline LargeShopSize LargeShopForReports()
{
    // 50,000 outsourcing orders of four lines give 200,000 lines, each referring to a random sales
    // line because sales lines exist here.
    LargeShopSize size = LargeShopWithLines();
    size.linesPerOut = 4;
    return size;
}

// The shop of the pending-lines benchmark: the sales lines above, 200,000 outsourcing orders
// of one line each, outside work taken as it comes.
inline LargeShopSize LargeShopWithOutsideWork()
{
    // About 124,000 of the million sales lines are for products made outside (an eighth of the
    // 800,000 general draws, 12 in 100 of the 200,000 best-seller draws). Some 120,600 of them are
    // older than the last month. Seven in ten of the 200,000 orders are audited, so about 140,000
    // lines can take them. With far fewer outsourcing orders, older lines would stay pending too.
    LargeShopSize size = LargeShopWithLines();
    size.outsourcing = 200000;
    size.linesPerOut = 1;
    size.outsideWorkTaken = true;
    return size;
}

// Whether a generated product is made outside.
inline bool LargeShopMadeOutside(int goodsId)
{
    // Of 20,000 products, 2,500 qualify. The product rows and the sales lines both ask this
    // function, so their flags agree.
    return goodsId % 8 == 0;
}

// Code of a generated product.
inline QString LargeShopProductCode(int goodsId)
{
    // Padded to five digits: 42 gives CP00042. Id 0, used by outsourcing lines when there are no
    // products, gives CP00000.
    return QStringLiteral("CP%1").arg(goodsId, 5, 10, QChar('0'));
}

// A category tree of three levels: `top` categories of `middle` ones of `leaves` each (at
// most 99 a level: two digits of level code each). Keys go level by level: the top ones
// first, then the middle ones, then the leaves, each level in the order of its parents.
struct LargeShopTree {
    // Ids start at 1 and have no gaps. For 4 x 5 x 5 the top level is 1 to 4, the middle 5 to 24
    // and the leaves 25 to 124.
    int top = 0, middle = 0, leaves = 0;
    constexpr int middleCount() const { return top * middle; }
    constexpr int leafCount() const { return top * middle * leaves; }
    constexpr int count() const { return top + middleCount() + leafCount(); }
    constexpr int firstMiddle() const { return top + 1; }
    constexpr int firstLeaf() const { return top + middleCount() + 1; }
};
// The companies' trees (customers and suppliers alike): 4 x 5 x 5, 124 nodes.
inline constexpr LargeShopTree LargeShopCompanyTree{4, 5, 5};
// The products' tree: 6 x 6 x 8, 330 nodes.
inline constexpr LargeShopTree LargeShopGoodsTree{6, 6, 8};

// One node of a tree. The parentId of a top category stays -1, and levelCode holds two digits for
// each level from the top down, so it begins with the parent's code.
struct LargeShopCategory {
    int parentId = -1;
    QString name;
    QString levelCode;
};
// Works the node out from its id alone, by subtracting the first id of its level and dividing by
// the number of children. In the companies' tree id 37 is leaf 12 counted from 0; 12 / 5 = 2 is
// its middle node, so the parent is 5 + 2 = 7 and the code is 01, 03, 03 joined to 010303. The id
// must lie between 1 and tree.count(), which is not checked.
inline LargeShopCategory LargeShopCategoryOf(int id, const LargeShopTree &tree = LargeShopCompanyTree)
{
    // Takes a position counted from 0 and writes it counted from 1. A hundredth sibling would need
    // three digits and break the fixed width of the level codes.
    auto code = [](int n) { return QStringLiteral("%1").arg(n + 1, 2, 10, QChar('0')); };
    LargeShopCategory c;
    if (id < tree.firstMiddle()) {
        c.levelCode = code(id - 1);
        c.name = QStringLiteral("类别%1").arg(id);
    } else if (id < tree.firstLeaf()) {
        const int m = id - tree.firstMiddle();
        c.parentId = 1 + m / tree.middle;
        c.levelCode = code(m / tree.middle) + code(m % tree.middle);
        c.name = QStringLiteral("类别%1-%2").arg(m / tree.middle + 1).arg(m % tree.middle + 1);
    } else {
        // Here l is the leaf's position among all leaves and m that of its middle node among all
        // middle nodes; both count from 0.
        const int l = id - tree.firstLeaf();
        const int m = l / tree.leaves;
        c.parentId = tree.firstMiddle() + m;
        c.levelCode = code(m / tree.middle) + code(m % tree.middle) + code(l % tree.leaves);
        c.name = QStringLiteral("类别%1-%2-%3").arg(m / tree.middle + 1).arg(m % tree.middle + 1)
                     .arg(l % tree.leaves + 1);
    }
    return c;
}
// The leaf a company or product belongs to, spread evenly.
inline int LargeShopLeafCategory(int itemId, const LargeShopTree &tree = LargeShopCompanyTree)
{
    // With 100 leaves, company 1 goes to category 26, 99 to 124 and 100 to 25. Adding firstLeaf()
    // keeps items off the upper two levels.
    return tree.firstLeaf() + itemId % tree.leafCount();
}

// The time covers the whole call, from removing the old target to closing the database; size is
// the request handed back.
struct LargeShopFigures {
    qint64 milliseconds = 0;
    LargeShopSize size;
};

namespace largeshop {

// Accepts the three codes that mean success for prepare, exec and step alike, so one function
// serves them all. It must be called right after the failing call, since sqlite3_errmsg tells of
// the latest one on the connection.
inline void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Owns one prepared statement and finalizes it at the end of its scope. The binding methods count
// parameters from 1 and return the object, so that a row is one chain ending in run(). Bound
// values outlast run(): a parameter not bound again keeps the value of the previous row.
class Statement
{
public:
    // When the prepare fails the constructor throws and the destructor does not run. Nothing
    // leaks, because SQLite leaves the handle null in that case.
    Statement(sqlite3 *db, const char *sql) : m_db(db)
    {
        check(sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr), db, sql);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement &text(int i, const QString &v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which it must, as b is gone when this
        // method returns. A null QString is stored as empty text, not as NULL; null() is there for
        // that.
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(m_stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &integer(int i, qint64 v)
    {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Statement &null(int i)
    {
        sqlite3_bind_null(m_stmt, i);
        return *this;
    }
    Statement &real(int i, double v)
    {
        sqlite3_bind_double(m_stmt, i, v);
        return *this;
    }
    void run()
    {
        // The reset makes the statement ready for the next row but does not clear its bindings.
        // After a failed step the exception skips it, and the destructor finalizes the statement.
        check(sqlite3_step(m_stmt), m_db, "step");
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

inline void exec(sqlite3 *db, const char *sql)
{
    // The SQL text itself becomes the start of the error message.
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

inline const QStringList &syllables()
{
    // Company names are drawn by position in this list, so adding, removing or reordering an entry
    // changes the generated names.
    static const QStringList s = {"华", "美", "天", "宏", "达", "鑫", "盛", "源", "金", "星", "嘉", "恒",
                                  "广", "告", "图", "文", "印", "彩", "新", "创", "博", "远", "中", "信"};
    return s;
}

inline QString pick(QRandomGenerator &rng, const QStringList &list)
{
    // Draws from rng, so an added or removed call shifts the values that later calls on the same
    // generator give. The list must not be empty; an entry listed twice is twice as likely.
    return list.at(int(rng.bounded(qsizetype(list.size()))));
}

} // namespace largeshop

// The first customer's name; the keyword benchmark searches a part of it.
inline QString LargeShopCompanyName(int companyId)
{
    // The generator is seeded from the id alone, so the name can be had at any time without the
    // database and without disturbing the draws of the fill. The id at the end keeps names
    // distinct when two companies draw the same three syllables.
    QRandomGenerator rng(quint32(companyId) * 7919u);
    QString name;
    for (int i = 0; i < 3; ++i)
        name += largeshop::pick(rng, largeshop::syllables());
    return name + QStringLiteral("广告有限公司") + QString::number(companyId);
}

// Copies the shipped business database to `target` and fills it. Throws std::runtime_error.
inline LargeShopFigures GenerateLargeShop(const QString &shippedDb, const QString &target,
                                          const LargeShopSize &size = LargeShopSize())
{
    using namespace largeshop;
    // QFile::copy does not overwrite, so an earlier target has to go first. The target must
    // therefore never be the shipped file itself.
    QElapsedTimer timer;
    timer.start();
    QFile::remove(target);
    if (!QFile::copy(shippedDb, target))
        throw std::runtime_error("cannot copy " + shippedDb.toStdString());
    // The copy takes over the permissions of its source; a read-only shipped file would otherwise
    // give a database that cannot be filled.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);

    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error here instead of a new, empty database.
    check(sqlite3_open_v2(target.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    // The fixed seed gives the same shop for the same size. A draw added, dropped or moved on this
    // generator changes the values drawn after it.
    QRandomGenerator rng(20220210);
    // Draws of the values added later (designers, empty names, work contents) come from a
    // generator of their own, so every earlier value stays as it was.
    QRandomGenerator side(20240601);
    const QStringList staff = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊", "赵敏", "黄强"};
    const QStringList departments = {"销售一部", "销售二部", "设计部", "门市部"};
    const QStringList delivery = {"自提", "送货上门", "快递", "物流"};
    const QStringList payment = {"现金", "转账", "微信", "支付宝", "月结"};
    // The two empty entries are weights: two remarks in seven are blank.
    const QStringList remarks = {"", "", "加急", "周五前交货", "客户自带文件", "按样稿制作", "含安装"};
    const QStringList designers = {"", "孙丽", "周杰", "吴倩", "郑浩", "冯雪"};
    const QStringList works = {"", "覆亮膜", "覆哑膜", "裁切", "装订", "打孔", "上杆", "安装", "设计排版"};
    // Some orders name no salesperson.
    auto someStaff = [&](const QString &name) { return side.bounded(10) == 0 ? QString() : name; };
    const QDate firstDay(2019, 1, 1);
    // Documents are dated by key * days / count, so the keys run through the period in date order.
    // The highest key lands on day 1095, which is 2021-12-31 because 2020 has 366 days.
    const int days = 3 * 365;
    const QStringList digitColumns = {"f1", "j1", "y1", "s1", "b1", "q1", "w1", "sw1", "bw1", "qw1", "yy1", "sy1", "by1", "qy1"};
    const QString digitNames = digitColumns.join(",");
    // The placeholders are made from the length of digitColumns and lose their last comma, so a
    // column added to that list needs no other change in the order statements.
    const QString digitMarks = QString("?,").repeated(digitColumns.size()).chopped(1);

    try {
        // SQLite refuses to change this setting inside a transaction, so it has to come before
        // BEGIN. It saves waiting for the disk; a file damaged by a power cut can simply be
        // generated again.
        exec(db, "PRAGMA synchronous=OFF");
        exec(db, "BEGIN");
        {
            // The category trees of customers, suppliers and products, the companies and
            // products on the leaves.
            for (const char *table : {"aa_customertype", "aa_providertype", "aa_goodstype"}) {
                // Dropping the first three characters of the table name gives its key column:
                // aa_customertype has customertypeid.
                const QByteArray sql = QByteArray("insert into ") + table
                                       + "(" + QByteArray(table).mid(3) + "id,name,namecode,parentid,levelcode,tablecode)"
                                         " values(?,?,?,?,?,?)";
                Statement type(db, sql.constData());
                const LargeShopTree &tree = QByteArray(table) == "aa_goodstype" ? LargeShopGoodsTree : LargeShopCompanyTree;
                // Going up by id inserts parents before their children, as the tree numbers its
                // levels from the top.
                for (int id = 1; id <= tree.count(); ++id) {
                    const LargeShopCategory c = LargeShopCategoryOf(id, tree);
                    type.integer(1, id).text(2, c.name).text(3, c.name).integer(4, c.parentId)
                        .text(5, c.levelCode).text(6, c.levelCode).run();
                }
            }
            Statement company(db, "insert into aa_company(companyid,tablecode,name,namecode,phone,linkman,adr,"
                                  "disc,useprice,customerflag,providerflag,startdate,updatetime,updateop,"
                                  "customertypeid,providertypeid)"
                                  "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            for (int id = 1; id <= size.companies; ++id) {
                // A multiple of ten is a supplier and not a customer: company 20 gets the code
                // WX00020, customerflag 0 and a supplier category, while 21 gets KH00021 and a
                // customer category. The orders below pick their companies by the same rule.
                const bool supplier = id % 10 == 0;
                company.integer(1, id)
                    .text(2, (supplier ? QStringLiteral("WX%1") : QStringLiteral("KH%1")).arg(id, 5, 10, QChar('0')))
                    .text(3, LargeShopCompanyName(id))
                    .text(4, QStringLiteral("GGYXGS%1").arg(id))
                    .text(5, QStringLiteral("138%1").arg(10000000 + id))
                    .text(6, pick(rng, staff))
                    .text(7, QStringLiteral("某市某区某路%1号").arg(id))
                    .real(8, 1.0)
                    .integer(9, id % 9)
                    .integer(10, supplier ? 0 : 1)
                    .integer(11, supplier ? 1 : 0)
                    .text(12, "2019-01-01")
                    .text(13, "2019-01-01 09:00:00")
                    .text(14, "张伟")
                    .integer(15, supplier ? 0 : LargeShopLeafCategory(id))
                    .integer(16, supplier ? LargeShopLeafCategory(id) : 0);
                company.run();
            }
        }
        // Remembered while the orders are written, so that the outsourcing lines can be shared out
        // without reading the orders back.
        std::vector<bool> outAudited;   // by outid - 1
        // The part that sales and outsourcing orders have in common. Its order must match the
        // parameter numbers in fillOrder, where column n is parameter n + 1 because the key comes
        // first.
        const QString orderColumns = "billcode,billdate,op_name,companyid,linkman,phone,adr,jhfs_name,ywy_name,"
                                     "department_name,skfs_name,m_remark,discamt,factamt,payamt,balance,totalqty,"
                                     "totalmarea,totaltaxamt,totalamt,cnamt," + digitNames + ",billstate,printqty";
        // The number of columns from billcode to cnamt. They are parameters 2 to 22, the digit
        // columns 23 to 36, billstate 37, printqty 38 and, for sales only, the designer 39. A
        // column added before the digits has to raise this number.
        const int orderFixed = 21;
        // Binds and inserts one order for either table. perDay receives the number of orders of
        // that kind, not a daily rate; it is the divisor that spreads the keys over the period.
        auto fillOrder = [&](Statement &s, int key, const QString &mark, int perDay, int companyId, int state,
                             bool withDesigner) {
            // The product is taken in 64 bits, since key * 1095 would overflow an int from about
            // 1.96 million orders on. With 200,000 orders, key 12345 falls on day 67, 2019-03-09.
            const int day = int(qint64(key) * days / qMax(1, perDay));
            const QDate date = firstDay.addDays(day);
            const double amount = double(rng.bounded(100, 500000)) / 10.0;
            // The code ends in the last four digits of the key: sale 12345 is XS-20190309-2345. It
            // stays unique while a day has no more than 10,000 orders; the default shop has about
            // 183. The draws happen in the order of the chain, and an audited order (state 1) owes
            // half its amount, any other all of it.
            s.integer(1, key)
                .text(2, mark + date.toString("yyyyMMdd") + QStringLiteral("-%1").arg(key % 10000, 4, 10, QChar('0')))
                .text(3, date.toString("yyyy-MM-dd"))
                .text(4, pick(rng, staff))
                .integer(5, companyId)
                .text(6, pick(rng, staff))
                .text(7, QStringLiteral("139%1").arg(10000000 + companyId))
                .text(8, QStringLiteral("某市某区某路%1号").arg(companyId))
                .text(9, pick(rng, delivery))
                .text(10, someStaff(pick(rng, staff)))
                .text(11, pick(rng, departments))
                .text(12, pick(rng, payment))
                .text(13, pick(rng, remarks))
                .real(14, 0)
                .real(15, amount)
                .real(16, 0)
                .real(17, state == 1 ? amount / 2 : amount)
                .real(18, double(rng.bounded(1, 50)))
                .real(19, double(rng.bounded(1, 2000)) / 10.0)
                .real(20, 0)
                .real(21, amount)
                .text(22, QStringLiteral("壹万贰仟叁佰肆拾伍元陆角柒分"));
            // Fixed digits by position, 0 to 9 and then 0 to 3; they do not follow from the
            // amount.
            for (int i = 0; i < digitColumns.size(); ++i)
                s.text(orderFixed + 2 + i, QString::number(i % 10));
            s.integer(orderFixed + 2 + int(digitColumns.size()), state)
                .integer(orderFixed + 3 + int(digitColumns.size()), state == 1 ? 1 : 0);
            // Only the sales statement has this parameter. The draw comes from side, so it leaves
            // the main sequence alone.
            if (withDesigner)
                s.text(orderFixed + 4 + int(digitColumns.size()), pick(side, designers));
            s.run();
        };
        {
            const QString sql = "insert into ss_sale(saleid," + orderColumns + ",sjy_name,totalcostamt,totalprofit)"
                                "values(?," + QString("?,").repeated(orderFixed) + digitMarks + ",?,?,?,0,0)";
            Statement sale(db, sql.toUtf8().constData());
            for (int key = 1; key <= size.sales; ++key) {
                // A draw that hits a supplier moves to the customer just below, 20 to 19, so
                // customers whose id ends in 9 get about twice as many orders as the others.
                int company = 1 + int(rng.bounded(size.companies));
                if (company % 10 == 0)
                    --company;   // sales go to customers
                // Seven orders in ten get state 1 (audited), two get state 0 and one gets state 2.
                const int roll = int(rng.bounded(10));
                fillOrder(sale, key, "XS-", size.sales, company, roll < 7 ? 1 : roll < 9 ? 0 : 2, true);
            }
        }
        {
            const QString sql = "insert into ot_out(outid," + orderColumns + ")values(?,"
                                + QString("?,").repeated(orderFixed) + digitMarks + ",?,?)";
            Statement out(db, sql.toUtf8().constData());
            for (int key = 1; key <= size.outsourcing; ++key) {
                // Drawn in the order the generated shops have always been made in.
                const int state = int(rng.bounded(10)) < 7 ? 1 : 0;
                // Gives multiples of ten only, the suppliers: 10 to 5000 for 5,000 companies.
                // There must be at least ten companies for one to exist.
                const int company = 10 * (1 + int(rng.bounded(size.companies / 10)));
                outAudited.push_back(state == 1);
                fillOrder(out, key, "WXD-", size.outsourcing, company, state, false);
            }
        }
        {
            const QString sql = "insert into ac_charge(chargeid,billcode,billdate,op_name,billtype,referbilltype,"
                                "referbillid,referbillcode,companyid,jskm_name,skr_name,skfs_name,m_remark,s_amt,f_amt,"
                                "cnamt,billstate)values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
            Statement charge(db, sql.toUtf8().constData());
            for (int key = 1; key <= size.charges; ++key) {
                // The last digit of the key decides: 0 to 6 is a receipt for a sales order (2), 7
                // and 8 a payment for an outsourcing order (3), and 9 draws between another
                // receipt (0) and another payment (1). The main generator is used for this only
                // when the digit is 9.
                const int kind = key % 10 < 7 ? 2 : (key % 10 < 9 ? 3 : int(rng.bounded(2)));
                // 0 is money received and 1 money paid; it also chooses the SK- or FK- code and
                // whether the amount goes to s_amt or f_amt.
                const int billtype = kind == 0 || kind == 2 ? 0 : 1;
                const QDate date = firstDay.addDays(int(qint64(key) * days / size.charges));
                // Kinds 2 and 3 refer to a random order of their table, so that table must not be
                // empty; the others refer to none and hold 0.
                const int refer = kind == 2 ? 1 + int(rng.bounded(size.sales))
                                : kind == 3 ? 1 + int(rng.bounded(size.outsourcing)) : 0;
                const double amount = double(rng.bounded(100, 200000)) / 10.0;
                charge.integer(1, key)
                    .text(2, (billtype ? QStringLiteral("FK-") : QStringLiteral("SK-")) + date.toString("yyyyMMdd")
                                 + QStringLiteral("-%1").arg(key % 10000, 4, 10, QChar('0')))
                    .text(3, date.toString("yyyy-MM-dd"))
                    .text(4, pick(rng, staff))
                    .integer(5, billtype)
                    .integer(6, kind)
                    .integer(7, refer)
                    .text(8, refer ? QStringLiteral("XS-%1").arg(refer) : QString())
                    .integer(9, kind >= 2 ? 1 + int(rng.bounded(size.companies)) : 0)
                    .text(10, kind == 2 ? "业务收款" : kind == 3 ? "外协付款" : "其他")
                    .text(11, pick(rng, staff))
                    .text(12, pick(rng, payment))
                    .text(13, pick(rng, remarks))
                    .real(14, billtype ? 0 : amount)
                    .real(15, billtype ? amount : 0)
                    .text(16, QStringLiteral("贰佰元整"))
                    .integer(17, int(rng.bounded(10)) < 8 ? 1 : 0);
                charge.run();
            }
        }
        // Orders whose key ends in 0 are left out and go on owing half their amount; they are the
        // one in ten not settled.
        if (size.collected) {
            exec(db, "update ss_sale set payamt=factamt, balance=0 where billstate=1 and saleid%10<>0");
            exec(db, "update ot_out set payamt=factamt, balance=0 where billstate=1 and outid%10<>0");
        }
        // These counters hand out the keys of their rows from 1 and are stored as the highest keys
        // at the end.
        qint64 lineCount = 0, customerPrices = 0, supplierPrices = 0;
        // The sales lines made outside (outsideWorkTaken), oldest first, and the first of them
        // whose order lies in the last month.
        std::vector<qint64> outsideLines;
        // An index into outsideLines, not a line key. It stays 0 when no sales lines are made, and
        // then no line is taken.
        size_t lastMonthLine = 0;
        // Name and material of every product (index goodsid - 1), copied onto its lines.
        QStringList goodsNames, goodsMaterials;
        if (size.products > 0) {
            {
                Statement unit(db, "insert into aa_unit(unitid,name,namecode,calcformula) values(?,?,?,?)");
                // Products and lines choose their unit as 1 + id % 10 and the key table records
                // 10, so all of these have to change together with the length of this list.
                const QStringList units = {"平方米", "张", "个", "米", "套", "本", "盒", "块", "条", "次"};
                for (int i = 0; i < units.size(); ++i)
                    unit.integer(1, i + 1).text(2, units.at(i)).text(3, QString())
                        .text(4, i == 0 ? QStringLiteral("宽*高*数量*单价") : QStringLiteral("数量*单价")).run();
            }
            const QStringList kinds = {"写真", "喷绘", "名片", "展架", "灯箱", "画册", "海报", "横幅", "标牌", "贴纸"};
            const QStringList materials = {"PP纸", "背胶", "铜版纸", "灯布", "亚克力", "KT板"};
            {
                Statement goods(db, "insert into aa_goods(goodsid,tablecode,name,namecode,unitid,goodsmodal,"
                                    "texture_name,price,price2,price3,price4,price5,price6,costprice,"
                                    "myprocessflag,goodstypeid,startdate,updatetime,updateop) values"
                                    "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'2019-01-01','2019-01-01 09:00:00','张伟')");
                for (int id = 1; id <= size.products; ++id) {
                    const double base = double(rng.bounded(10, 2000)) / 10.0;
                    goodsNames << pick(rng, kinds) + QString::number(id);
                    goodsMaterials << pick(rng, materials);
                    goods.integer(1, id).text(2, LargeShopProductCode(id))
                        .text(3, goodsNames.last()).text(4, QStringLiteral("XZ%1").arg(id))
                        .integer(5, 1 + id % 10).text(6, QStringLiteral("%1x%2").arg(id % 7 + 1).arg(id % 5 + 1))
                        .text(7, goodsMaterials.last());
                    // Each price level is five percent of the base below the one before: a base of
                    // 100 gives 100, 95, 90, 85, 80 and 75. The cost price is 60.
                    for (int level = 0; level < 6; ++level)
                        goods.real(8 + level, base * (1.0 - 0.05 * level));
                    goods.real(14, base * 0.6).integer(15, LargeShopMadeOutside(id) ? 1 : 0)
                        .integer(16, LargeShopLeafCategory(id, LargeShopGoodsTree)).run();
                }
            }
            {
                // Ten agreed prices per customer, twenty per supplier.
                Statement cprice(db, "insert into aa_goodscprice(goodscpriceid,goodsid,companyid,price) values(?,?,?,?)");
                Statement pprice(db, "insert into aa_goodspprice(goodsppriceid,goodsid,companyid,price) values(?,?,?,?)");
                // For 5,000 companies this makes 45,000 customer prices and 10,000 supplier
                // prices. The products are drawn independently, so one company can draw the same
                // product twice.
                for (int company = 1; company <= size.companies; ++company) {
                    const bool supplier = company % 10 == 0;
                    for (int i = 0; i < (supplier ? 20 : 10); ++i) {
                        const int goods = 1 + int(rng.bounded(size.products));
                        const double price = double(rng.bounded(10, 2000)) / 10.0;
                        if (supplier)
                            pprice.integer(1, ++supplierPrices).integer(2, goods).integer(3, company).real(4, price).run();
                        else
                            cprice.integer(1, ++customerPrices).integer(2, goods).integer(3, company).real(4, price).run();
                    }
                }
            }
            if (size.linesPerSale > 0) {
                Statement line(db, "insert into ss_saledetail(saledetailid,saleid,goodsid,tablecode,name,unitid,"
                                   "qty,price,disc,newprice,amt,costprice,texture_name,workcontent,myprocessflag)"
                                   " values(?,?,?,?,?,?,?,?,1,?,?,?,?,?,?)");
                // Best sellers are simply the lowest product ids, fewer than 100 in a smaller
                // range.
                const int best = qMin(100, size.products);
                // The first order of the last month (orders are dated by key).
                const int lastMonthSale = int(qint64(days - 30) * size.sales / days);
                for (int sale = 1; sale <= size.sales; ++sale) {
                    // Taken before the lines of this order are added, so the size is the index
                    // that the first outside line of the last month will get.
                    if (sale == lastMonthSale)
                        lastMonthLine = outsideLines.size();
                    for (int i = 0; i < size.linesPerSale; ++i) {
                        // One draw in five is among the best sellers. The other four range over
                        // all products and may hit a best seller too.
                        const int goods = rng.bounded(5) == 0 ? 1 + int(rng.bounded(best))
                                                              : 1 + int(rng.bounded(size.products));
                        // The upper bound is exclusive, so quantities run from 1 to 19.
                        const double qty = double(rng.bounded(1, 20));
                        const double price = double(rng.bounded(10, 2000)) / 10.0;
                        line.integer(1, ++lineCount).integer(2, sale).integer(3, goods)
                            .text(4, LargeShopProductCode(goods)).text(5, goodsNames.at(goods - 1))
                            .integer(6, 1 + goods % 10).real(7, qty).real(8, price).real(9, price)
                            .real(10, qty * price).real(11, price * 0.6).text(12, goodsMaterials.at(goods - 1))
                            .text(13, pick(side, works));
                        const bool outside = size.outsideWorkTaken && LargeShopMadeOutside(goods);
                        line.integer(14, outside ? 1 : 0).run();
                        if (outside)
                            outsideLines.push_back(lineCount);
                    }
                }
            }
        }
        qint64 outLineCount = 0;
        if (size.linesPerOut > 0) {
            Statement line(db, "insert into ot_outdetail(outdetailid,outid,goodsid,tablecode,name,unitid,qty,price,"
                               "disc,newprice,amt,referbilltype,referbillid,referbillcode,texture_name,workcontent)"
                               " values(?,?,?,?,?,?,?,?,1,?,?,?,?,?,?,?)");
            // Moves forward only, so no sales line is taken by two outsourcing lines.
            size_t nextOutside = 0;
            for (int out = 1; out <= size.outsourcing; ++out) {
                for (int i = 0; i < size.linesPerOut; ++i) {
                    // Drawn even when outsideWorkTaken puts another line in its place below, which
                    // keeps the draws after it the same with and without that option.
                    const qint64 drawn = lineCount > 0 ? 1 + qint64(rng.bounded(quint64(lineCount))) : 0;
                    const int goods = size.products > 0 ? 1 + int(rng.bounded(size.products)) : 0;
                    const double qty = double(rng.bounded(1, 20));
                    const double price = double(rng.bounded(10, 2000)) / 10.0;
                    line.integer(1, ++outLineCount).integer(2, out).integer(3, goods)
                        .text(4, LargeShopProductCode(goods))
                        .text(5, goods > 0 ? goodsNames.at(goods - 1) : QStringLiteral("外协%1").arg(goods))
                        .integer(6, 1 + goods % 10).real(7, qty).real(8, price).real(9, price).real(10, qty * price)
                        .text(14, goods > 0 ? goodsMaterials.at(goods - 1) : QString()).text(15, pick(side, works));
                    // With outsideWorkTaken the random line gives way to the oldest one not yet
                    // taken, but only on an audited order and only up to the last month. Otherwise
                    // it becomes 0, a typed line.
                    qint64 from = drawn;
                    if (size.outsideWorkTaken)
                        from = outAudited[size_t(out - 1)] && nextOutside < lastMonthLine ? outsideLines[nextOutside++] : 0;
                    if (from > 0) {
                        const qint64 sale = (from - 1) / qMax(1, size.linesPerSale) + 1;
                        line.integer(11, 1).integer(12, from).text(13, QStringLiteral("XS-%1").arg(sale));
                    } else {
                        // The NULLs have to be bound each time, as the statement would otherwise
                        // repeat the reference of the line before.
                        line.null(11).null(12).text(13, QString());
                    }
                    line.run();
                }
            }
            // A sales line is taken while an audited outsourcing order holds it.
            exec(db, "update ss_saledetail set ot_flag=1 where saledetailid in (select d.referbillid from ot_outdetail d"
                     " join ot_out o on o.outid=d.outid where o.billstate=1 and d.referbilltype=1)");
        }
        if (size.logRows > 0) {
            // As the save request and the document states write them.
            const QStringList events = {"【新增】单据、", "【修改】明细、", "【新增】明细、【修改】明细、",
                                        "【审核】单据", "【打印】单据", "【删除】明细、"};
            Statement log(db, "insert into xt_log(logid,op_name,opdate,opcontent,billcode,billid,logflag)"
                              "values(?,?,?,?,?,?,?)");
            // Builds the code with the same date and four-digit number as fillOrder, so an entry
            // on a sales or outsourcing order carries the code of the order with that key.
            auto codeOf = [&](const char *mark, int key, int count) {
                const QDate date = firstDay.addDays(int(qint64(key) * days / count));
                return QString::fromLatin1(mark) + date.toString("yyyyMMdd")
                       + QStringLiteral("-%1").arg(key % 10000, 4, 10, QChar('0'));
            };
            for (int id = 1; id <= size.logRows; ++id) {
                // The row's place in the period in days, with the time of day as its fraction.
                // With four rows a day, row 3 is at 0.5: day 0, 8 hours plus half of 12, so 14:00.
                // The value stays below days, so times grow with the keys and stay before 20:00.
                const double at = double(id - 1) * days / size.logRows;
                const int day = int(at);
                const int seconds = 8 * 3600 + int((at - day) * 12 * 3600);
                const QDateTime time(firstDay.addDays(day), QTime(0, 0).addSecs(seconds));
                const int kind = id % 10 < 8 ? 0 : id % 10 == 8 ? 1 : 2;
                // The divisor in codeOf and the upper limit of the key, so log rows need at least
                // one document of each kind. The key turns the dating formula round, moves on by
                // up to two documents and is held between 1 and count.
                const int count = kind == 0 ? size.sales : kind == 1 ? size.outsourcing : size.charges;
                // A document of that day.
                const int key = qBound(1, int(at * count / days) + int(rng.bounded(3)), count);
                log.integer(1, id)
                    .text(2, pick(rng, staff))
                    .text(3, time.toString("yyyy-MM-dd hh:mm:ss"))
                    .text(4, pick(rng, events))
                    .text(5, codeOf(kind == 0 ? "XS-" : kind == 1 ? "WXD-" : "SK-", key, count))
                    .integer(6, key)
                    .integer(7, kind);
                log.run();
            }
        }
        {
            // Keys were given out by hand above, so the highest one used in each filled table is
            // recorded here. Keys start at 1 without gaps, which makes it equal to the row count.
            Statement key(db, "insert into xt_tablekey(tablename,maxkey) values(?,?)");
            if (outLineCount > 0)
                key.text(1, "ot_outdetail").integer(2, outLineCount).run();
            if (size.logRows > 0)
                key.text(1, "xt_log").integer(2, size.logRows).run();
            if (size.products > 0) {
                key.text(1, "aa_unit").integer(2, 10).run();
                key.text(1, "aa_goods").integer(2, size.products).run();
                key.text(1, "aa_goodscprice").integer(2, customerPrices).run();
                key.text(1, "aa_goodspprice").integer(2, supplierPrices).run();
            }
            if (lineCount > 0)
                key.text(1, "ss_saledetail").integer(2, lineCount).run();
            key.text(1, "aa_company").integer(2, size.companies).run();
            key.text(1, "aa_customertype").integer(2, LargeShopCompanyTree.count()).run();
            key.text(1, "aa_providertype").integer(2, LargeShopCompanyTree.count()).run();
            key.text(1, "aa_goodstype").integer(2, LargeShopGoodsTree.count()).run();
            key.text(1, "ss_sale").integer(2, size.sales).run();
            key.text(1, "ot_out").integer(2, size.outsourcing).run();
            key.text(1, "ac_charge").integer(2, size.charges).run();
        }
        // By now the blocks above have ended and finalized their statements.
        exec(db, "COMMIT");
    } catch (...) {
        // Called directly, not through exec, because a failing rollback would throw and hide the
        // first error. The statements were finalized while the exception left the try block, so
        // the connection can close. The target file remains as an unfilled copy.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    return {timer.elapsed(), size};
}
