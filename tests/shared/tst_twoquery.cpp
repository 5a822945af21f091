/*
 * Checks the picker that drops down from boxes and grid cells, from its search conditions and
 * paged loads to the pick that fills a box or an order line. makeFixture stores a small set of
 * records, and source says where a kind is read from. The load, fill and clear tests work on
 * tables without a window; BoxHost and the grid test drive the picker by keyboard and mouse. Lists
 * load in the background, so those tests wait for isLoading() to end before they read rows.
 * Customer values, rights, page size and editor openers are program-wide state.
 */
#include "TestSupport.h"

#include "platform/ActivityIndicator.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridDelegates.h"
#include "platform/grid/GridView.h"
#include "shared/AA_TwoQuery.h"
#include "shared/Clt_DM2.h"
#include "shared/DbConnection.h"
#include "shared/EditorOpeners.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shared/Workers.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Customers 1-7 (6 stopped), customer 4 with a quote in its name, supplier 9; products 1-3
// (3 stopped); two units; staff 11-13 beside the shipped administrator (1, a login only).
void makeFixture()
{
    // The values are chosen so that a mix-up shows. Customer 1 has price rule 2 and discount 0.9,
    // supplier 9 has rule 3 and 0.8. The six prices of product 1 run from 11 to 16, and its agreed
    // price with supplier 9 is 8.5. The salesman flag is set for staff 11 and 13, the designer
    // flag for 12 and 13, and the login flag for 11 and 12, so each filter gives a different pair.
    ExecData({"insert into aa_company(companyid,tablecode,name,namecode,linkman,phone,adr,customerflag,"
              "disc,useprice,useflag) values"
              "(1,'KH0001','华美广告','HMGG','张三','13800000001','人民路1号',1,0.9,2,0),"
              "(2,'KH0002','天达印务','TDYW','李四','13800000002','解放路2号',1,1,0,0),"
              "(3,'KH0003','宏源图文','HYTW','王五','13800000003','中山路3号',1,1,6,0),"
              "(4,'KH0004','O''Neil广告','ONGG','赵六','13800000004','北京路4号',1,1,0,0),"
              "(5,'KH0005','金星彩印','JXCY','钱七','13800000005','南京路5号',1,1,0,0),"
              "(6,'KH0006','停用广告','TYGG','孙八','13800000006','上海路6号',1,1,0,1),"
              "(7,'KH0007','嘉恒标识','JHBS','周九','13800000007','广州路7号',1,1,0,0),"
              "(9,'WX0009','博远外协','BYWX','吴十','13900000009','深圳路9号',0,0.8,3,0)",
              "update aa_company set providerflag=1 where companyid=9",
              "insert into aa_unit(unitid,name,namecode,calcformula) values"
              "(1,'平方米','PFM','宽*高*数量*单价'),(2,'张','Z','数量*单价')",
              "insert into aa_goods(goodsid,tablecode,name,namecode,unitid,goodsmodal,texture_name,"
              "craftwork_name,bind_name,parea_name,brand_name,color_name,price,price2,price3,price4,"
              "price5,price6,costprice,suserdef1,suserdef6,remark,myprocessflag,useflag) values"
              "(1,'CP001','户外写真','HWXZ',1,'1.2m宽','PP纸','覆膜','无','本地','爱普','彩色',"
              "11,12,13,14,15,16,5,'甲','己','常用',1,0),"
              "(2,'CP002','名片','MP',2,'90x54','铜版纸','','','','','',1,2,3,4,5,6,0.2,'','','',0,0),"
              "(3,'CP003','停用喷绘','TYPH',1,'','','','','','','',1,1,1,1,1,1,0,'','','',0,1)",
              "insert into aa_goodspprice(goodsppriceid,goodsid,companyid,price) values(1,1,9,8.5)",
              "insert into aa_staff(staffid,tablecode,name,namecode,phone,adr,remark,ywy_flag,sjy_flag,"
              "loginflag) values"
              "(11,'YG101','张伟','ZW','13700000001','东路','组长',1,0,1),"
              "(12,'YG102','王芳','WF','13700000002','西路','',0,1,1),"
              "(13,'YG103','李娜','LN','13700000003','南路','',1,1,0)"});
}

// Turns the short word of a data row into the source to load: from text, key field, field list and
// extra filter. "goods" and "suppliers" are words of these tests, not tables; a word that matches
// none of the cases is read as staff with the salesman filter.
TwoQuerySource source(const QString &from)
{
    if (from == "goods")
        return {GoodsSelectFrom, "goodsid", GoodsSelectFields, "1=1"};
    if (from == "aa_company")
        return {from, "companyid", "*", "customerflag=1"};
    if (from == "suppliers")
        return {"aa_company", "companyid", "*", "providerflag=1"};
    if (from == "aa_unit")
        return {from, "unitid", "*", QString()};
    return {from, "staffid", "staffid,tablecode,name,department_name", "ywy_flag=1"};
}

// Lists the keys in row order, so a comparison checks the order of the rows as well as which ones
// are there.
QList<int> keys(const MemTable &t, const QString &key)
{
    QList<int> out;
    for (int r = 0; r < t.recordCount(); ++r)
        out << t.valueAt(r, key).toInt();
    return out;
}

// A sales line table as the order editor keeps it.
void defineLine(MemTable &line)
{
    // Fields are declared first and the table is opened last; the tests append lines to it only
    // after that.
    for (const char *f : {"saledetailid", "goodsid", "unitid", "companyid"})
        line.addField(f, MemFieldType::Integer);
    for (const char *f : {"tablecode", "name", "by_goodsunit", "by_calcformula", "goodsmodal",
                          "texture_name", "craftwork_name", "bind_name", "parea_name", "brand_name",
                          "color_name", "by_companyname", "suserdef1", "suserdef2", "suserdef3",
                          "suserdef4", "suserdef5", "suserdef6"})
        line.addField(f, MemFieldType::Text);
    for (const char *f : {"qty", "price", "costprice", "d_width", "d_height", "disc", "taxrate"})
        line.addField(f, MemFieldType::Double);
    line.addField("myprocessflag", MemFieldType::Boolean);
    line.open();
}

// The picker's rows of one kind, as a load gives them.
MemTable picked(const QString &from)
{
    // Returns the first page of a kind under the search " 1=1", which leaves nothing out. Rows
    // come by ascending key, so a row number in the tests stands for a known record: row 0 of the
    // goods is product 1, row 1 is product 2.
    MemTable t;
    const TwoQuerySource s = source(from);
    TwoQuerySource all = s;
    if (from == "suppliers")
        all.extraWhere = "providerflag=1";
    // The QTest checks return without a value and so cannot be used in a function that returns a
    // table; qFatal ends the program instead.
    if (!LoadTwoQueryPage(&t, all, " 1=1").ok)
        qFatal("load failed");
    return t;
}

// A host window: the customer box with its contact edits, and the hidden panel holding the
// picker, prepared from the box's drop-down.
struct BoxHost {
    // Owns the widgets below through the Qt parent chain: the box, the edits and the panel belong
    // to the window, the picker to the panel. They go when the host goes, so the pointers need no
    // delete.
    QWidget window;
    TDropDownBox *box;
    QLineEdit *contact, *phone, *address;
    QWidget *panel;
    TFrm_AA_TwoQuery *frame;
    // Kept as members because the picker is prepared again at each opening, long after the
    // constructor has returned.
    QString from, key, fields, extra;

    BoxHost(const QString &fromText, const QString &keyField, const QString &fieldList,
            const QString &extraWhere)
        : from(fromText), key(keyField), fields(fieldList), extra(extraWhere)
    {
        auto *layout = new QVBoxLayout(&window);
        box = new TDropDownBox(&window);
        contact = new QLineEdit(&window);
        phone = new QLineEdit(&window);
        address = new QLineEdit(&window);
        for (QWidget *w : {static_cast<QWidget *>(box), static_cast<QWidget *>(contact),
                           static_cast<QWidget *>(phone), static_cast<QWidget *>(address)})
            layout->addWidget(w);
        panel = new QWidget(&window);
        panel->setObjectName("PL_TwoQuery");
        // The width of 100 is a mere start value: preparing the picker sets the real one, 600 for
        // companies and 400 for staff in the tests below.
        panel->resize(100, 260);
        panel->hide();
        auto *inner = new QVBoxLayout(panel);
        inner->setContentsMargins(0, 0, 0, 0);
        frame = new TFrm_AA_TwoQuery(panel);
        inner->addWidget(frame);
        box->setPopupControl(panel);
        // Runs when the box is about to drop down. Mode 0 stands for a box, so the line table,
        // view and field are left empty, while the box and its three contact edits are passed as
        // targets. The lambda keeps a pointer to this host, which therefore must not be copied or
        // moved.
        QObject::connect(box, &TDropDownBox::initPopup, box, [this] {
            PrepareTwoQuery(frame, 0, nullptr, nullptr, nullptr, QString(), panel, box, contact,
                            phone, address, nullptr, from, key, fields, QString(), extra);
        });
        // The window must be on screen, because the tests ask whether the buttons are visible and
        // which widget has the focus.
        window.show();
    }

    // Opens the drop-down and waits for its list.
    bool open()
    {
        // Dropping down starts the load. The result is true only when the list arrived within
        // TestWaitMs and the box is still open at that point.
        box->showPopup();
        return QTest::qWaitFor([this] { return !frame->isLoading(); }, TestWaitMs)
               && box->isDroppedDown();
    }
    // Puts the word in at once and presses Return, which starts the search, then waits for the
    // list. An empty word brings back the whole list.
    bool search(const QString &word)
    {
        frame->Edit1->setText(word);
        QTest::keyClick(frame->Edit1, Qt::Key_Return);
        return QTest::qWaitFor([this] { return !frame->isLoading(); }, TestWaitMs);
    }
    QList<int> shownKeys() const { return keys(frame->FDM_Pop, key); }
};

} // namespace

class TestTwoQuery : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function and each data row, also after a failed one. Workers are waited
    // for first, so none is still running when the role and rights are reset.
    void cleanup()
    {
        QVERIFY(WaitForAllWorkers(10000));
        CurRole.clear();
        CurRights.clear();
        // The openers registered by addOpensTheMatchingEditor refer to local variables of that
        // test, so they must not outlive it. Empty openers also give
        // addSaysWhenTheEditorIsNotThereYet the state it needs.
        for (EditorKind k : {EditorKind::Customer, EditorKind::Supplier, EditorKind::Product,
                             EditorKind::Unit, EditorKind::Staff})
            RegisterEditorOpener(k, {});
    }

    void conditions()
    {
        // An empty word gives a condition that is true for every row, so the other parts can be
        // joined with "and" without asking whether a search exists.
        QCOMPARE(TwoQuerySearchWhere(TwoQueryKind::Companies, QString()), QStringLiteral(" 1=1"));
        QCOMPARE(TwoQuerySearchWhere(TwoQueryKind::Units, "O'N"),
                 QStringLiteral(" (a.name like '%O''N%' escape '\\' or a.namecode like '%O''N%' escape '\\')"));
        // The filter for records in use is added after the search, and the extra filter of the
        // host after that. An empty extra filter, as in the next check, leaves no dangling "and".
        QCOMPARE(TwoQueryCondition(" 1=1", "customerflag=1"),
                 QStringLiteral(" 1=1 and a.useflag=0 and customerflag=1"));
        QCOMPARE(TwoQueryCondition(" 1=1", QString()), QStringLiteral(" 1=1 and a.useflag=0"));
        // A plain table name gets the alias a, which the search and in-use conditions rely on. The
        // product select is passed through unchanged.
        QCOMPARE(TwoQueryTableExpression("aa_unit"), QStringLiteral("aa_unit a"));
        InitProgramTexts();
        QCOMPARE(TwoQueryTableExpression(GoodsSelectFrom), GoodsSelectFrom);
        QCOMPARE(TwoQueryKindOf(GoodsSelectFrom), TwoQueryKind::Products);
        // The kind is read from the whole from text: the bare product table is not the product
        // select and so counts as Other.
        QCOMPARE(TwoQueryKindOf("aa_goods"), TwoQueryKind::Other);
        QCOMPARE(TwoQueryKindOf("aa_company"), TwoQueryKind::Companies);
        // The bare product table gets the wide popup and the product select the narrow one,
        // although both list products. With true as the first argument even the units get 600.
        QCOMPARE(TwoQueryPopupWidth(false, "aa_goods"), 600);
        QCOMPARE(TwoQueryPopupWidth(false, GoodsSelectFrom), 400);
        QCOMPARE(TwoQueryPopupWidth(false, "aa_staff"), 400);
        QCOMPARE(TwoQueryPopupWidth(true, "aa_unit"), 600);
        // The extra filter also tells the price side: "1=1" filters nothing but marks a sales
        // order, while an empty filter means outsourcing.
        QCOMPARE(TwoQueryPriceSide("1=1"), PriceSide::Sales);
        QCOMPARE(TwoQueryPriceSide(QString()), PriceSide::Outsourcing);
    }

    void searchLooksInTheKindsFields_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QList<int>>("expected");
        // Customer 6 is missing because it is stopped, and company 9 because it is no customer.
        QTest::newRow("customers, all in use") << "aa_company" << "" << QList<int>{1, 2, 3, 4, 5, 7};
        // Three customers have this word in their names, but number 6 is stopped.
        QTest::newRow("customers by name") << "aa_company" << "广告" << QList<int>{1, 4};
        // The stored code is TDYW: part of it is enough, and letter case does not matter.
        QTest::newRow("customers by pinyin") << "aa_company" << "tdy" << QList<int>{2};
        QTest::newRow("customers by code") << "aa_company" << "KH0003" << QList<int>{3};
        QTest::newRow("customers by contact") << "aa_company" << "钱七" << QList<int>{5};
        QTest::newRow("customers by phone") << "aa_company" << "00000007" << QList<int>{7};
        QTest::newRow("customers by address") << "aa_company" << "解放" << QList<int>{2};
        QTest::newRow("customers, quote") << "aa_company" << "O'N" << QList<int>{4};
        // The word stands in the name of supplier 9, so a hit here would mean that the customer
        // filter was lost.
        QTest::newRow("customers, no supplier") << "aa_company" << "外协" << QList<int>{};
        QTest::newRow("suppliers") << "suppliers" << "" << QList<int>{9};
        QTest::newRow("products, all in use") << "goods" << "" << QList<int>{1, 2};
        QTest::newRow("products by code") << "goods" << "cp002" << QList<int>{2};
        QTest::newRow("products by name") << "goods" << "写真" << QList<int>{1};
        QTest::newRow("products by pinyin") << "goods" << "MP" << QList<int>{2};
        QTest::newRow("products by model") << "goods" << "90x54" << QList<int>{2};
        QTest::newRow("products by material") << "goods" << "铜版" << QList<int>{2};
        QTest::newRow("products by brand") << "goods" << "爱普" << QList<int>{1};
        QTest::newRow("products by remark") << "goods" << "常用" << QList<int>{1};
        // Product 1 does hold this word, in its craft field. The empty result shows that the field
        // is not searched, unlike model, material and brand.
        QTest::newRow("products not by craft") << "goods" << "覆膜" << QList<int>{};
        QTest::newRow("products, stopped") << "goods" << "停用" << QList<int>{};
        QTest::newRow("units by name") << "aa_unit" << "平方" << QList<int>{1};
        QTest::newRow("units by pinyin") << "aa_unit" << "z" << QList<int>{2};
        QTest::newRow("salesmen") << "aa_staff" << "" << QList<int>{11, 13};
        QTest::newRow("salesmen by pinyin") << "aa_staff" << "LN" << QList<int>{13};
        QTest::newRow("salesmen by code") << "aa_staff" << "YG101" << QList<int>{11};
        QTest::newRow("salesmen by remark") << "aa_staff" << "组长" << QList<int>{11};
        // The name exists in the staff table, but staff 12 has no salesman flag.
        QTest::newRow("salesmen, designer only") << "aa_staff" << "王芳" << QList<int>{};
    }

    void searchLooksInTheKindsFields()
    {
        QFETCH(QString, from);
        QFETCH(QString, word);
        QFETCH(QList<int>, expected);
        TestHome home;
        makeFixture();
        const TwoQuerySource s = source(from);
        MemTable rows;
        // The kind comes from the source's from text and not from the data row, because
        // "suppliers" is no table and is searched as companies.
        const PagedResult r = LoadTwoQueryPage(&rows, s, TwoQuerySearchWhere(TwoQueryKindOf(s.fromText), word));
        QVERIFY(r.ok);
        QCOMPARE(keys(rows, s.keyField), expected);
        // The total counts the hits over all pages. It equals the number of rows here because the
        // lists are short enough for one page.
        QCOMPARE(r.totalRows, int(expected.size()));
    }

    // The word is found as typed: "%", "_" and the escape character are no wildcards.
    void searchTakesTheWordAsTyped_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QList<int>>("expected");
        // 21 and 28 have the percent sign in the name and 25 in its pinyin code, so both fields
        // must treat it as plain text. The underscore does the same with 23 and 27.
        QTest::newRow("%") << "%" << QList<int>{21, 25, 28};
        QTest::newRow("_") << "_" << QList<int>{23, 27};
        QTest::newRow("a_b") << "a_b" << QList<int>{23};
        QTest::newRow("50%") << "50%" << QList<int>{21};
        QTest::newRow("backslash") << "\\" << QList<int>{26};
        QTest::newRow("backslash and percent") << "\\%" << QList<int>{};
        QTest::newRow("plain word still partial") << "50" << QList<int>{21, 22};
        QTest::newRow("letters fold case") << "A_B" << QList<int>{23};
    }

    void searchTakesTheWordAsTyped()
    {
        QFETCH(QString, word);
        QFETCH(QList<int>, expected);
        TestHome home;
        // Records come with look-alikes: 5000 would match 50% if the percent sign were a wildcard,
        // axb would match a_b, and cd would match c%d.
        ExecData({"insert into aa_unit(unitid,name,namecode) values"
                  "(21,'50%','A'),(22,'5000','B'),(23,'a_b','C'),(24,'axb','D'),(25,'ab','E%'),"
                  "(26,'c\\d','F'),(27,'cd','G_'),(28,'c%d','H')"});
        const TwoQuerySource s = source("aa_unit");
        MemTable rows;
        const PagedResult r = LoadTwoQueryPage(&rows, s, TwoQuerySearchWhere(TwoQueryKind::Units, word));
        QVERIFY(r.ok);
        QCOMPARE(keys(rows, s.keyField), expected);
    }

    void pagesByAscendingKey()
    {
        TestHome home;
        makeFixture();
        // Six customers are in use, so pages of four give 1 to 4 and then 5 and 7: key 6 is
        // stopped and leaves no gap in the page.
        PageSize = 4;
        const TwoQuerySource s = source("aa_company");
        MemTable rows;
        PagedResult r = LoadTwoQueryPage(&rows, s, " 1=1");
        QCOMPARE(keys(rows, "companyid"), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(r.totalRows, 6);
        QCOMPARE(r.pageCount, 2);
        // Without a last argument the first page is loaded. The table is loaded again in place, so
        // the rows of page one are gone afterwards.
        r = LoadTwoQueryPage(&rows, s, " 1=1", 2);
        QCOMPARE(keys(rows, "companyid"), (QList<int>{5, 7}));
        // The page size is program-wide and would also cut the lists of later tests.
        PageSize = 30;
    }

    void lineFill_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("pickRow");
        QTest::addColumn<int>("side");        // 0 sales, 1 outsourcing
        QTest::addColumn<int>("existingLines");
        QTest::addColumn<QVariantMap>("expected");
        // Price rule 2 gives 13, the price3 of product 1. No line exists, so the pick appends one
        // and starts it with quantity 1 and width 0; the discount comes from the customer and the
        // tax rate from the call.
        QTest::newRow("product into an empty sales order")
            << "goods" << 0 << 0 << 0
            << QVariantMap{{"goodsid", 1}, {"tablecode", "CP001"}, {"name", "户外写真"},
                           {"unitid", 1}, {"by_goodsunit", "平方米"},
                           {"by_calcformula", "宽*高*数量*单价"}, {"goodsmodal", "1.2m宽"},
                           {"texture_name", "PP纸"}, {"craftwork_name", "覆膜"},
                           {"color_name", "彩色"}, {"qty", 1.0}, {"price", 13.0},
                           {"costprice", 5.0}, {"myprocessflag", true}, {"d_width", 0.0},
                           {"disc", 0.9}, {"taxrate", 0.13}, {"suserdef1", "甲"},
                           {"suserdef6", "己"}};
        // The second of two lines is current. The product replaces its content, but the line keeps
        // its own key 2. Price rule 2 gives 3.0 for product 2.
        QTest::newRow("product over the current line")
            << "goods" << 1 << 0 << 2
            << QVariantMap{{"goodsid", 2}, {"tablecode", "CP002"}, {"price", 3.0},
                           {"myprocessflag", false}, {"saledetailid", 2}};
        // On the outsourcing side the price agreed with the supplier, 8.5, is used instead of the
        // product's own prices. The invalid QVariant means that the cost price must stay empty.
        QTest::newRow("product into an outsourcing order")
            << "goods" << 0 << 1 << 0
            << QVariantMap{{"goodsid", 1}, {"price", 8.5}, {"costprice", QVariant()},
                           {"disc", 0.9}};
        // A unit brings its name and formula along; the quantity of 3 already on the line must not
        // change.
        QTest::newRow("unit")
            << "aa_unit" << 1 << 0 << 1
            << QVariantMap{{"unitid", 2}, {"by_goodsunit", "张"}, {"by_calcformula", "数量*单价"},
                           {"qty", 3.0}};
        QTest::newRow("company of a price list")
            << "suppliers" << 0 << 1 << 1
            << QVariantMap{{"companyid", 9}, {"by_companyname", "博远外协"}};
    }

    void lineFill()
    {
        QFETCH(QString, from);
        QFETCH(int, pickRow);
        QFETCH(int, side);
        QFETCH(int, existingLines);
        QFETCH(QVariantMap, expected);
        TestHome home;
        makeFixture();
        MemTable line;
        defineLine(line);
        // The line posted last stays the current one, and the pick goes into it.
        for (int i = 1; i <= existingLines; ++i) {
            line.append();
            line.setValue("saledetailid", i);
            line.setValue("qty", 3);
            line.post();
        }
        const MemTable rows = picked(from);
        // Company key, price rule and discount. Outsourcing needs key 9 because the agreed price
        // is stored for that supplier.
        const PriceCustomer customer{side ? 9 : 1, 2, 0.9};
        // An empty answer means that the line was filled and posted; otherwise it is the text to
        // show the user.
        const QString refused = FillTwoQueryLine(line, TwoQueryKindOf(source(from).fromText), rows,
                                                 pickRow, side ? PriceSide::Outsourcing : PriceSide::Sales,
                                                 customer, 0.13);
        QCOMPARE(refused, QString());
        QCOMPARE(line.state(), MemTable::State::Browse);
        // A pick into an empty table adds one line, while a pick into existing lines adds none: 0
        // becomes 1, and 2 stays 2.
        QCOMPARE(line.recordCount(), qMax(existingLines, 1));
        const int row = line.currentRow();
        QCOMPARE(row, qMax(existingLines, 1) - 1);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QVariant got = line.valueAt(row, it.key());
            // An invalid expected value asks for an empty field. Other values may match as they
            // are or as text, because the table may hold a number in another type than the data
            // row does.
            if (it.value().isNull())
                QVERIFY2(got.isNull(), qPrintable(it.key()));
            else
                QVERIFY2(got == it.value() || got.toString() == it.value().toString(),
                         qPrintable(it.key() + "=" + got.toString()));
        }
    }

    // 清空数据 in a cell of a product line: a product or a unit goes as a whole and the line is
    // posted; the quantity and sizes typed for the job stay; a list's name empties its cell.
    void lineClear_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("posted");
        // Clearing the code cell takes away whatever came with the product, including its unit,
        // prices, discount and tax rate.
        QTest::newRow("product")
            << int(TwoQueryKind::Products) << "tablecode"
            << QStringList{"goodsid", "tablecode", "name", "unitid", "by_goodsunit", "by_calcformula", "goodsmodal",
                           "texture_name", "craftwork_name", "color_name", "price", "costprice", "myprocessflag",
                           "disc", "taxrate", "suserdef1", "suserdef6"}
            << QStringList{"qty", "d_width"} << true;
        // The unit goes with its name and formula, while the product and its price stay on the
        // line.
        QTest::newRow("unit")
            << int(TwoQueryKind::Units) << "by_goodsunit" << QStringList{"unitid", "by_goodsunit", "by_calcformula"}
            << QStringList{"goodsid", "tablecode", "name", "price", "qty"} << true;
        // Only the one cell is emptied, and the line is left in edit: the last column is false.
        QTest::newRow("material")
            << int(TwoQueryKind::Other) << "texture_name" << QStringList{"texture_name"}
            << QStringList{"goodsid", "tablecode", "unitid", "craftwork_name", "price"} << false;
    }
    void lineClear()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QStringList, emptied);
        QFETCH(QStringList, kept);
        QFETCH(bool, posted);
        TestHome home;
        makeFixture();
        MemTable line;
        defineLine(line);
        const MemTable rows = picked("goods");
        // A real pick fills the line first, so the fields that must be emptied hold values
        // beforehand.
        QCOMPARE(FillTwoQueryLine(line, TwoQueryKind::Products, rows, 0, PriceSide::Sales, {1, 2, 0.9}, 0.13),
                 QString());
        QVERIFY(line.edit());
        // 4 and 2 differ from the 1 and 0 that a pick sets, so the checks at the end can tell kept
        // values from start values.
        line.setValue("qty", 4);
        line.setValue("d_width", 2);
        QVERIFY(line.post());

        QCOMPARE(ClearTwoQueryLine(line, TwoQueryKind(kind), field), QString());
        QCOMPARE(line.isEditing(), !posted);
        for (const QString &f : emptied) {
            const QVariant v = line.value(f);
            // Null and an empty text both count as emptied, since text and number fields may be
            // cleared differently.
            QVERIFY2(v.isNull() || v.toString().isEmpty(), qPrintable(f + "=" + v.toString()));
        }
        for (const QString &f : kept)
            QVERIFY2(!line.value(f).isNull() && !line.value(f).toString().isEmpty(), qPrintable(f));
        if (kind == int(TwoQueryKind::Products)) {
            QCOMPARE(line.value("qty").toDouble(), 4.0);
            QCOMPARE(line.value("d_width").toDouble(), 2.0);
        }
    }

    // The host's refusal is shown as it stands; a value that does not fit the line is told
    // in the program's words. Either way the line stays in edit.
    void refusedLineStaysInEdit_data()
    {
        QTest::addColumn<bool>("hostRefuses");
        QTest::addColumn<QString>("readOnlyField");
        QTest::addColumn<QString>("answer");
        // The host's check throws MemTable::Abort when the line is posted, and its text must come
        // back unchanged.
        QTest::newRow("host's check") << true << "" << "数量不能为空";
        // The unit name is read-only on this line, so writing the picked unit fails before the
        // line can be posted.
        QTest::newRow("value does not fit") << false << "by_goodsunit" << "所选数据无法填入当前行！";
    }

    void refusedLineStaysInEdit()
    {
        QFETCH(bool, hostRefuses);
        QFETCH(QString, readOnlyField);
        QFETCH(QString, answer);
        TestHome home;
        makeFixture();
        MemTable line;
        defineLine(line);
        if (hostRefuses)
            line.setBeforePost([](MemTable &) { throw MemTable::Abort("数量不能为空"); });
        if (!readOnlyField.isEmpty())
            line.setFieldReadOnly(readOnlyField, true);
        const MemTable rows = picked("aa_unit");
        // The table has no line yet, so the line left in edit is the one that the pick appended. A
        // unit needs no customer and no tax rate, hence the empty values.
        const QString refused = FillTwoQueryLine(line, TwoQueryKind::Units, rows, 0,
                                                 PriceSide::Sales, {}, 0);
        QCOMPARE(refused, answer);
        QVERIFY(line.isEditing());
    }

    void gridCarriesTheProgramsStyles()
    {
        TestHome home;
        // The shared styles must exist before the picker is built, because the grid is compared
        // with them right after.
        Clt_DM1 = new TClt_DM1;
        {
            // The inner block ends the picker's life before the styles are deleted.
            TFrm_AA_TwoQuery frame;
            QCOMPARE(frame.cxGDBTV_Q->noDataText(), NoDataText);
            QCOMPARE(frame.cxGDBTV_Q->styles().contentOdd.background, Clt_DM1->Style_ContentOdd.background);
            QCOMPARE(frame.cxGDBTV_Q->styles().selection.textColor, Clt_DM1->Style_Selection.textColor);
        }
        delete Clt_DM1;
        Clt_DM1 = nullptr;
    }

    void boxPickOfACustomer()
    {
        TestHome home;
        makeFixture();
        // Set to neutral values, so that the discount of 0.9 and price rule 2 at the end can come
        // only from the pick.
        CurCustomerDisc = 1.0;
        CurCustomerUsePrice = 0;
        BoxHost h("aa_company", "companyid", "*", "customerflag=1");
        QSignalSpy picked(h.frame, &TFrm_AA_TwoQuery::CompanyPicked);
        QVERIFY(h.open());
        QCOMPARE(h.panel->width(), 600);
        QCOMPARE(h.frame->cxGDBTV_Q->shownFields(),
                 (QStringList{"tablecode", "name", "linkman", "phone", "adr"}));
        QCOMPARE(h.shownKeys(), (QList<int>{1, 2, 3, 4, 5, 7}));
        QVERIFY(h.frame->SpBtAdd->isVisible());
        // The search box takes the focus when the list drops down, and it also receives the keys
        // that move the list and pick from it.
        QTRY_COMPARE(QApplication::focusWidget(), h.frame->Edit1);

        // The stored name is O''Neil with a doubled quote in the insert, so it holds one quote;
        // lower case must find it too.
        QVERIFY(h.search("o'n"));                   // letter case and the quote
        QCOMPARE(h.shownKeys(), QList<int>{4});
        QVERIFY(h.search(""));
        QCOMPARE(h.frame->FDM_Pop.currentRow(), 0);
        // The arrow keys pressed in the search box move the row of the list: Down goes from 0 to 1
        // and Up back to 0, so the pick below takes customer 1.
        QTest::keyClick(h.frame->Edit1, Qt::Key_Down);
        QCOMPARE(h.frame->FDM_Pop.currentRow(), 1);
        QTest::keyClick(h.frame->Edit1, Qt::Key_Up);
        QTest::keyClick(h.frame->Edit1, Qt::Key_Return, Qt::ControlModifier);

        // The pick writes the name into the box, the key into its tag and the contact data into
        // the three edits.
        QCOMPARE(h.box->text(), QStringLiteral("华美广告"));
        QCOMPARE(h.box->tag(), qint64(1));
        QCOMPARE(h.contact->text(), QStringLiteral("张三"));
        QCOMPARE(h.phone->text(), QStringLiteral("13800000001"));
        QCOMPARE(h.address->text(), QStringLiteral("人民路1号"));
        QCOMPARE(CurCustomerDisc, 0.9);
        QCOMPARE(CurCustomerUsePrice, 2);
        // The signal comes once per pick and carries key, discount and price rule, the same values
        // that went into the program-wide variables.
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.at(0).at(0).toLongLong(), 1);
        QCOMPARE(picked.at(0).at(1).toDouble(), 0.9);
        QCOMPARE(picked.at(0).at(2).toInt(), 2);
        QVERIFY(!h.box->isDroppedDown());
        // The cursor stands behind the name, so further typing adds to its end.
        QCOMPARE(h.box->cursorPosition(), int(h.box->text().size()));

        // The next opening starts from the box's key, with an empty search.
        QVERIFY(h.open());
        QCOMPARE(h.frame->PickedKey, qint64(1));
        QCOMPARE(h.frame->Edit1->text(), QString());
        QCOMPARE(h.shownKeys().size(), 6);
    }

    void boxPickOfASupplierSetsItsValuesToo()
    {
        TestHome home;
        makeFixture();
        BoxHost h("aa_company", "companyid", "*", "providerflag=1");
        QVERIFY(h.open());
        QCOMPARE(h.shownKeys(), QList<int>{9});
        // Picks the current row by a direct call, the one supplier in the list.
        h.frame->PickTwoQueryRow();
        QCOMPARE(h.box->tag(), qint64(9));
        QCOMPARE(CurCustomerDisc, 0.8);
        QCOMPARE(CurCustomerUsePrice, 3);
    }

    void staffPickKeepsTheKeyAndLoginAddsNobody()
    {
        TestHome home;
        makeFixture();
        BoxHost h("aa_staff", "staffid", "staffid,tablecode,name,department_name", "sjy_flag=1");
        // A staff pick writes the name alone. The tag of 77 matches no staff key, so it shows at
        // the end that the pick left the tag as it was.
        h.box->setTag(77);
        QVERIFY(h.open());
        QCOMPARE(h.shownKeys(), (QList<int>{12, 13}));
        QCOMPARE(h.panel->width(), 400);
        QTest::keyClick(h.frame->Edit1, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(h.box->text(), QStringLiteral("王芳"));
        QCOMPARE(h.box->tag(), qint64(77));

        // The same table with the login filter: the list includes the administrator with key 1,
        // and the picker hides its add button but keeps the clear button.
        BoxHost login("aa_staff", "staffid", "staffid,tablecode,name,namecode,department_name",
                      "loginflag=1");
        QVERIFY(login.open());
        QCOMPARE(login.shownKeys(), (QList<int>{1, 11, 12}));
        QVERIFY(!login.frame->SpBtAdd->isVisible());
        QVERIFY(login.frame->SpBtClear->isVisible());
    }

    void pickFromAnEmptyListDoesNothing()
    {
        TestHome home;
        makeFixture();
        BoxHost h("aa_company", "companyid", "*", "customerflag=1");
        // The box starts with another customer's values, which must survive Ctrl+Enter in a list
        // without rows.
        h.box->setText("天达印务");
        h.box->setTag(2);
        h.contact->setText("李四");
        QVERIFY(h.open());
        QVERIFY(h.search("没有这个客户"));
        QCOMPARE(h.frame->FDM_Pop.recordCount(), 0);
        QTest::keyClick(h.frame->Edit1, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(h.box->text(), QStringLiteral("天达印务"));
        QCOMPARE(h.box->tag(), qint64(2));
        QCOMPARE(h.contact->text(), QStringLiteral("李四"));
        // The drop-down stays open when nothing was picked, so another word can be tried.
        QVERIFY(h.box->isDroppedDown());
    }

    // Ctrl+Enter picks among the rows of the word in the search box: a word typed and not
    // searched yet is searched first (the first row of the whole list is not the pick), and
    // nothing is picked when it finds nothing. Typed while the list still loads, the word is
    // kept and the pick waits for its list.
    void ctrlEnterPicksAmongTheTypedWord_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("whileLoading");
        QTest::addColumn<qint64>("picked");   // 0: none
        // Number 4 is not the first customer, so picking it proves that the word was searched
        // before the pick.
        QTest::newRow("found") << "o'n" << false << qint64(4);
        QTest::newRow("found, typed while the list loads") << "o'n" << true << qint64(4);
        QTest::newRow("found nowhere") << "没有这个客户" << false << qint64(0);
    }
    void ctrlEnterPicksAmongTheTypedWord()
    {
        QFETCH(QString, typed);
        QFETCH(bool, whileLoading);
        QFETCH(qint64, picked);
        TestHome home;
        makeFixture();
        BoxHost h("aa_company", "companyid", "*", "customerflag=1");
        if (whileLoading) {
            // Only opened, without waiting, so that the word and Ctrl+Enter arrive while the first
            // list is still loading.
            h.box->showPopup();
            QVERIFY(h.frame->isLoading());
        } else {
            QVERIFY(h.open());
            QCOMPARE(h.shownKeys().first(), 1);
        }
        // The characters are sent one by one as the text of a key event, because the Chinese word
        // has no key codes to press.
        for (const QChar ch : typed)
            QTest::sendKeyEvent(QTest::Click, h.frame->Edit1, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QCOMPARE(h.frame->Edit1->text(), typed);
        QTest::keyClick(h.frame->Edit1, Qt::Key_Return, Qt::ControlModifier);
        if (picked != 0) {
            // The pick may come after a search that runs in the background, so the tag is waited
            // for instead of being read at once.
            QTRY_COMPARE(h.box->tag(), picked);
            QVERIFY(!h.box->isDroppedDown());
            return;
        }
        QTRY_VERIFY(!h.frame->isLoading());
        // Gives events still waiting in the queue the chance to run, so a pick that came late
        // would be seen by the checks below.
        QCoreApplication::processEvents();
        QCOMPARE(h.frame->FDM_Pop.recordCount(), 0);
        QCOMPARE(h.box->tag(), qint64(0));
        QCOMPARE(h.box->text(), QString());
        QVERIFY(h.box->isDroppedDown());
        QCOMPARE(h.frame->Edit1->text(), typed);
    }

    void clearEmptiesTheBox()
    {
        TestHome home;
        makeFixture();
        BoxHost h("aa_unit", "unitid", "*", QString());
        // Text and tag start with a unit, so the empty text and the 0 at the end are the work of
        // the clear button.
        h.box->setText("张");
        h.box->setTag(2);
        QVERIFY(h.open());
        QCOMPARE(h.frame->cxGDBTV_Q->shownFields(), (QStringList{"name", "namecode", "calcformula"}));
        QTest::mouseClick(h.frame->SpBtClear, Qt::LeftButton);
        QCOMPARE(h.box->text(), QString());
        QCOMPARE(h.box->tag(), qint64(0));
        QVERIFY(!h.box->isDroppedDown());
    }

    // Typed into the search box by the keyboard: "a_b" lists "a_b" only, not "axb".
    void typedWildcardIsFoundAsTyped()
    {
        TestHome home;
        ExecData({"insert into aa_unit(unitid,name,namecode) values(23,'a_b','C'),(24,'axb','D')"});
        BoxHost h("aa_unit", "unitid", "*", QString());
        QVERIFY(h.open());
        // Both units are in the list before the search, so the missing axb afterwards is due to
        // the typed word.
        QCOMPARE(h.shownKeys(), (QList<int>{23, 24}));
        h.frame->Edit1->setFocus();
        QTest::keyClicks(h.frame->Edit1, "a_b");
        QTest::keyClick(h.frame->Edit1, Qt::Key_Return);
        QTRY_COMPARE(h.shownKeys(), QList<int>{23});
        QTRY_VERIFY(!h.frame->isLoading());
    }

    void newerSearchReplacesTheOlder()
    {
        TestHome home;
        makeFixture();
        BoxHost h("aa_company", "companyid", "*", "customerflag=1");
        QVERIFY(h.open());
        // Created after the opening, so the load of the first list is not counted.
        QSignalSpy shown(h.frame, &TFrm_AA_TwoQuery::LoadFinished);
        // Five searches start one after the other without a return to the event loop. Even turns
        // look for KH0005 and odd ones for KH0003; the last turn is 4, so customer 5 must be
        // shown.
        for (int i = 0; i < 5; ++i) {
            h.frame->Edit1->setText(i % 2 ? "KH0003" : "KH0005");
            h.frame->SpBtSearchClick();
        }
        QVERIFY(h.frame->isLoading());
        // The box takes typing meanwhile: nothing typed while a list loads is lost.
        QVERIFY(!h.frame->Edit1->isReadOnly());
        QTRY_VERIFY(!h.frame->isLoading());
        // The replaced searches may still be running. Waiting for their workers and then handling
        // the events makes sure that a late result would show up in the count.
        QVERIFY(WaitForAllWorkers(10000));
        QCoreApplication::processEvents();
        QCOMPARE(shown.count(), 1);                 // only the latest search is shown
        QCOMPARE(h.shownKeys(), QList<int>{5});
        QVERIFY(!h.frame->AID_PopData->isVisible());
    }

    void addOpensTheMatchingEditor_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("opened");     // EditorKind, -1 none
        QTest::addColumn<QString>("shown");  // info text, empty none
        const QString admin = "admin";
        QTest::newRow("customer") << "aa_company" << "customerflag=1" << "0100903" << int(EditorKind::Customer) << "";
        QTest::newRow("customer join") << "customers" << "customerflag=1" << admin << int(EditorKind::Customer) << "";
        QTest::newRow("supplier") << "aa_company" << "providerflag=1" << "0101203" << int(EditorKind::Supplier) << "";
        // Without a filter the company could be a customer or a supplier, so no editor opens, even
        // for the administrator, and no message is shown.
        QTest::newRow("price-list company") << "aa_company" << "" << admin << -1 << "";
        QTest::newRow("product") << "goods" << "1=1" << "0100603" << int(EditorKind::Product) << "";
        QTest::newRow("plain products") << "aa_goods" << "" << "0100603" << int(EditorKind::Product) << "";
        QTest::newRow("unit") << "aa_unit" << "" << "0100203" << int(EditorKind::Unit) << "";
        QTest::newRow("staff") << "aa_staff" << "ywy_flag=1" << "0100403" << int(EditorKind::Staff) << "";
        QTest::newRow("other table") << "aa_texture" << "" << admin << -1 << "";
        // The rights listed here do not include 0100203, which opens the unit editor two rows
        // above. The message is written out in full, whereas the other refusals are built by
        // RightRefusedText.
        QTest::newRow("unit refused") << "aa_unit" << "" << "0100603-0100202" << -1
                                      << QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工资料->计量单位中添加【新增】权限！");
        QTest::newRow("customer refused") << "aa_company" << "customerflag=1" << "" << -1
                                          << RightRefusedText("客户目录", "新增", BaseDataRightsPath);
        QTest::newRow("staff refused") << "aa_staff" << "ywy_flag=1" << "0100903" << -1
                                       << RightRefusedText("员工目录", "新增", BaseDataRightsPath);
    }

    void addOpensTheMatchingEditor()
    {
        QFETCH(QString, from);
        QFETCH(QString, extra);
        QFETCH(QString, rights);
        QFETCH(int, opened);
        QFETCH(QString, shown);
        TestHome home;
        // "admin" is a word of these data rows and becomes the administrator's role with an empty
        // rights list. Other values are the list itself, held by an ordinary role.
        CurRole = rights == "admin" ? AdminRoleText : OtherRoleText;
        CurRights = rights == "admin" ? QString() : rights;
        QList<int> calls;
        EditorRequest got;
        // Registers a recorder for each kind, so that a wrong editor would be noticed as well as a
        // missing one. cleanup() takes the recorders away again.
        for (EditorKind k : {EditorKind::Customer, EditorKind::Supplier, EditorKind::Product,
                             EditorKind::Unit, EditorKind::Staff})
            RegisterEditorOpener(k, [&calls, &got, k](const EditorRequest &r) {
                calls << int(k);
                got = r;
            });
        TFrm_AA_TwoQuery frame;
        // The add button is tested without PrepareTwoQuery, so the two texts by which it chooses
        // the editor are set directly. "customers" stands for the customer select with its joins.
        frame.FromText = from == "goods" ? GoodsSelectFrom
                         : from == "customers" ? CustomerSelectFrom : from;
        frame.ExtraWhere = extra;
        frame.SpBtAdd->click();
        QCOMPARE(calls, opened < 0 ? QList<int>{} : QList<int>{opened});
        // Messages are collected by the TestHome and compared as a whole list: an opened editor
        // must come without a message, a refusal with exactly one.
        QCOMPARE(home.infos, shown.isEmpty() ? QStringList{} : QStringList{shown});
        if (opened >= 0) {
            // The request names the picker's own table and grid as its host, with no category or
            // department preset.
            QCOMPARE(got.openMode, 0);
            QCOMPARE(got.hostTable, &frame.FDM_Pop);
            QCOMPARE(got.hostView, static_cast<QWidget *>(frame.cxGDBTV_Q));
            QCOMPARE(got.categoryId, 0);
            QCOMPARE(got.presetDepartment, QString());
        }
    }

    void addSaysWhenTheEditorIsNotThereYet()
    {
        TestHome home;
        CurRole = AdminRoleText;
        TFrm_AA_TwoQuery frame;
        frame.FromText = "aa_unit";
        // The administrator has the right and cleanup() has emptied the openers, so the message is
        // about the editor and not about rights.
        frame.SpBtAddClick();
        QCOMPARE(home.infos, QStringList{NotAvailableText});
    }

    // The product cell of a sales line: the picker drops down from the grid cell, the pick
    // fills and posts the line with the editor's own customer values, and the next cell opens.
    void cellPickFillsTheLineAndMovesOn()
    {
        TestHome home;
        makeFixture();
        TaxRate = 0.06;
        CurCustomerUsePrice = 0;   // another window's last pick: not this order's customer
        CurCustomerDisc = 1.0;

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *customerBox = new TDropDownBox(&window);
        customerBox->setTag(1);
        auto *grid = new GridView(&window);
        grid->setObjectName("cxGDBTV_D1");
        layout->addWidget(customerBox);
        layout->addWidget(grid);
        auto *panel = new QWidget(&window);
        panel->resize(100, 260);
        panel->hide();
        auto *inner = new QVBoxLayout(panel);
        inner->setContentsMargins(0, 0, 0, 0);
        auto *frame = new TFrm_AA_TwoQuery(panel);
        inner->addWidget(frame);
        // Gives the picker the order's own customer: key from the box, price rule 2 and discount
        // 0.9. Without it, the program-wide values set above would be the ones at hand.
        frame->SetLineCustomerSource([customerBox] { return PriceCustomer{int(customerBox->tag()), 2, 0.9}; });

        MemTable line;
        defineLine(line);
        line.append();
        line.setValue("saledetailid", 1);
        // The old code shows two things later: the pick fills this line instead of adding one, and
        // the closing cell editor does not write its former text back.
        line.setValue("tablecode", "OLD");
        line.post();
        grid->setTable(&line);
        QList<GridColumn> columns;
        for (const char *f : {"tablecode", "name", "qty", "price"}) {
            GridColumn c;
            c.field = f;
            c.caption = f;
            columns << c;
        }
        // The code column is the one that drops the picker down; the others keep their default
        // editor.
        columns[0].kind = GridEditorKind::Popup;
        columns[0].popupPanel = panel;
        // Mode 1 stands for a grid cell: the line table, the grid and the field are passed instead
        // of contact edits. The final "1=1" marks the sales side, so the customer's price rule
        // applies.
        columns[0].onPopup = [&](const GridPopupRequest &r) {
            PrepareTwoQuery(frame, 1, &line, r.view, r.view, r.field, panel, customerBox, nullptr,
                            nullptr, nullptr, nullptr, GoodsSelectFrom, "goodsid",
                            GoodsSelectFields, QString(), "1=1");
        };
        grid->setColumns(columns);
        window.show();
        // The focus checks further down need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(grid->editCell(0, "tablecode"));
        // The cell's editor exists only while the cell is being edited, so it is looked up after
        // editCell. F4 in its line edit opens the drop-down.
        auto *cell = window.findChild<GridPopupEdit *>();
        QVERIFY(cell);
        QTest::keyClick(cell->lineEdit(), Qt::Key_F4);
        QVERIFY(grid->isPopupOpen());
        QTRY_VERIFY(!frame->isLoading());
        // The price is listed for products, and the unit appears by its name and not by its key.
        QCOMPARE(frame->cxGDBTV_Q->shownFields(),
                 (QStringList{"tablecode", "name", "goodsmodal", "by_goodsunit", "price"}));
        QTRY_COMPARE(QApplication::focusWidget(), frame->Edit1);
        QVERIFY(QTest::qWaitFor([&] { return frame->Edit1->hasFocus(); }));
        QTest::keyClick(frame->Edit1, Qt::Key_Return, Qt::ControlModifier);

        QCOMPARE(line.recordCount(), 1);
        QCOMPARE(line.state(), MemTable::State::Browse);
        QCOMPARE(line.valueAt(0, "tablecode").toString(), QStringLiteral("CP001"));
        QCOMPARE(line.valueAt(0, "name").toString(), QStringLiteral("户外写真"));
        // The line had no quantity, so the pick sets 1.
        QCOMPARE(line.valueAt(0, "qty").toDouble(), 1.0);
        QCOMPARE(line.valueAt(0, "price").toDouble(), 13.0);   // the order's rule 2, not the last pick's 0
        QCOMPARE(line.valueAt(0, "disc").toDouble(), 0.9);
        // Here the rate comes from the program-wide TaxRate set at the start; lineFill passes its
        // rate in the call.
        QCOMPARE(line.valueAt(0, "taxrate").toDouble(), 0.06);
        QVERIFY(!grid->isPopupOpen());
        QTRY_COMPARE(grid->treeView()->currentIndex().data(Qt::DisplayRole).toString(),
                     QStringLiteral("户外写真"));   // the name cell is next
        // A widget at the current cell means that the next cell is already in edit and not just
        // selected.
        QVERIFY(grid->treeView()->indexWidget(grid->treeView()->currentIndex()));
        // Checked again after the move, since leaving the code cell could still have put the old
        // text back.
        QCOMPARE(line.valueAt(0, "tablecode").toString(), QStringLiteral("CP001"));
    }
};

// These tests show windows and need a full application, unlike the two guiless programs for sheets
// and SQL texts.
QTEST_MAIN(TestTwoQuery)
#include "tst_twoquery.moc"
