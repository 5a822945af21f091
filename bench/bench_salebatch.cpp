// A batch audit on the sales-order list of the large shop, as the operator runs it: one page
// of pending orders ticked, 审核 through the list's worker (one state-engine call a row, each
// row read again into the list), timed from the start to the last window step. The page is
// un-audited again between runs (not timed).
//
//   bench_salebatch [--runs N]
//
// "per order" is the engine's call alone, measured inside the batch; the engine's statements
// through sqlite3 on a held connection are bench_billstate's "direct" column.
#include "BenchSupport.h"

#include "platform/grid/GridView.h"
#include "sales/SS_SaleQuery1.h"
#include "shared/Workers.h"

#include <QApplication>
#include <QRadioButton>
#include <QTreeWidget>
#include <vector>

namespace {

void WaitForWorkers(QWidget *window)
{
    while (RunningWorkerCount(window) > 0 || !window->isEnabled())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int runs = BenchOption("--runs", 11);
    const BenchHome home;
    std::printf("Generating the large shop with its lines...\n");
    if (!home.generateLargeShop(LargeShopWithLines()))
        return 1;
    {
        sqlite3 *raw = home.openDirect();
        PinClockToLastSaleDay(raw);
        // No advance and no receipt: the way back (un-audit) is then never refused.
        sqlite3_exec(raw, "update ss_sale set payamt=0 where billstate=0;"
                          "delete from ac_charge where referbilltype=2 and referbillid in"
                          " (select saleid from ss_sale where billstate=0)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    CurRole = AdminRoleText;
    CurOperatorName = QStringLiteral("张伟");
    PageSize = 30;

    auto *list = new TFrm_SS_SaleQuery1;
    list->resize(1200, 800);
    list->show();
    WaitForWorkers(list);
    // 待审核 over every date.
    list->TreeView1->setCurrentItem(
        list->TreeView1->findItems(QStringLiteral("全部"), Qt::MatchExactly | Qt::MatchRecursive).first());
    list->RadioButton2->click();
    WaitForWorkers(list);
    list->Refresh1->trigger();
    WaitForWorkers(list);
    const int rows = list->FDM_Master1.recordCount();
    // The bench's home has no stored column sets: the grid shows the list's own few columns.
    if (list->cxGDBTV_M->columns().isEmpty())
        list->cxGDBTV_M->setColumns({GridColumn{QStringLiteral("billstate"), QStringLiteral("状态")},
                                     GridColumn{QStringLiteral("billcode"), QStringLiteral("单据编号")},
                                     GridColumn{QStringLiteral("by_companyname"), QStringLiteral("客户名称")},
                                     GridColumn{QStringLiteral("factamt"), QStringLiteral("实际金额")}});

    std::vector<double> perOrder;
    const auto engine = list->StateChanger;
    list->StateChanger = [&perOrder, engine](BillKind kind, BillOperation operation, int key) {
        QElapsedTimer t;
        t.start();
        const QString answer = engine(kind, operation, key);
        if (operation == BillOperation::Audit)
            perOrder.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!answer.isEmpty())
            std::fprintf(stderr, "order %d refused: %s\n", key, qPrintable(answer));
        return answer;
    };
    auto batch = [list](BillOperation operation) {
        for (int p = 0; p < list->cxGDBTV_M->dataRowCount(); ++p)
            list->cxGDBTV_M->setSourceRowSelected(list->cxGDBTV_M->sourceRowAt(p), true);
        list->BatchOperation = int(operation);
        list->StartBatchOperation();
        WaitForWorkers(list);
    };
    std::vector<double> whole;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        batch(BillOperation::Audit);
        whole.push_back(double(t.nsecsElapsed()) / 1e6);
        batch(BillOperation::Unaudit);
    }
    int audited = 0;
    for (int r = 0; r < list->FDM_Master1.recordCount(); ++r)
        audited += list->FDM_Master1.valueAt(r, QStringLiteral("billstate")).toInt() == 1;
    const double w = Median(whole), o = Median(perOrder);
    std::printf("%d pending orders ticked, %d runs (left pending: %d of them audited)\n", rows, runs, audited);
    std::printf("  whole batch audit   median %8.1f ms   goal < 300 ms%s\n", w, w < 300 ? "" : " (missed)");
    std::printf("  engine per order    median %8.2f ms   goal < 10 ms%s\n", o, o < 10 ? "" : " (missed)");
    std::printf("  batch per order            %8.2f ms   (engine, row re-read and window step)\n",
                rows > 0 ? w / rows : 0.0);
    delete list;
    return 0;
}
