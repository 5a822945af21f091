// The keyboard walk through the income and expense vouchers ("收入单", "开支单"), opened from
// the main window, under a real X display: the fixed key lists first (each a fault once
// found), then the seeded walks, even seeds in the income voucher and odd ones in the expense
// voucher.
#include "Walk.h"
#include "WalkFamilies.h"

#include "TestSupport.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class TestVoucherWalk : public QObject
{
    Q_OBJECT

private slots:
    void fixedKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("billType");
        if (!ExploredKeys().isEmpty()) {
            QTest::newRow("explored") << ExploredKeys() << qEnvironmentVariableIntValue("TERVOLA_WALK_BILLTYPE");
            return;
        }
        QTest::newRow("income: amount typed, saved") << u"1 2 A-s y"_s << 0;
        QTest::newRow("income: Esc with an amount typed") << u"1 Esc"_s << 0;
        QTest::newRow("expense: Esc with an amount typed") << u"0 Esc"_s << 1;
        QTest::newRow("income: an amount discarded by Esc and yes, twice") << u"1 Esc y 2 Esc y"_s << 0;
        QTest::newRow("expense: a picker's word typed, then discarded") << u"0 Enter Down p 0 Esc 3 S-Tab x Right Esc y"_s << 1;
        QTest::newRow("income: Alt+P in 发票号码 while 打印 is off") << u"Enter Enter Enter Enter A-p"_s << 0;
        QTest::newRow("expense: Alt+T in the amount") << u"A-t"_s << 1;
        QTest::newRow("income: Alt+S while the staff picker is open") << u"S-Tab F4 A-s"_s << 0;
        QTest::newRow("expense: Alt+A in the amount") << u"A-a"_s << 1;
        QTest::newRow("income: the amount's menu walked by Down") << u"S-F10 Down"_s << 0;
        QTest::newRow("expense: a letter while the amount's menu is open") << u"S-F10 j"_s << 1;
        QTest::newRow("income: Esc answered 否, a digit after the amount's caret") << u"1 Esc Esc 0"_s << 0;
    }
    void fixedKeys()
    {
        QFETCH(QString, keys);
        QFETCH(int, billType);
        const QString failure = CheckKeys(VoucherFamily(billType), ParseKeys(keys));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void seededWalks_data() { AddSeedRows(3000, SuiteWalks); }
    void seededWalks()
    {
        QFETCH(quint32, seed);
        const QString failure = CheckSeed(VoucherFamily(int(seed % 2)), seed, WalkLength());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

WALK_MAIN(TestVoucherWalk)
#include "tst_voucherwalk.moc"
