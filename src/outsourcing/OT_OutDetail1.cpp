/*
 * Lists the sales lines that still wait for outside work and copies the ticked ones into the
 * outsourcing order being edited. At its first showing the window reads from the host table which
 * sales lines the order already names, and BuildPendingLineCondition keeps those out of the pages.
 * Confirming collects the ticked keys and runs TakePendingLines, which appends, fills and posts
 * one host line per key. The reference that FillPendingLine writes is what HeldSalesLines reads at
 * the next opening. CompanyId and HostTable must be set before the window is shown.
 */
#include "outsourcing/OT_OutDetail1.h"

#include "partners/Clt_GoodsSel1.h"
#include "platform/grid/GridView.h"
#include "frames/DocumentGrids.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/GridExport.h"
#include "shared/GridKit.h"
#include "shared/ListPager.h"
#include "shared/PriceRule.h"
#include "shared/TextHelpers.h"
#include "shell/ChildWindow.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <exception>

// The left joins keep a line whose unit or customer row is missing, with those columns null. A
// line without its order still drops out, because the page condition tests b.billstate.
const QString PendingLineSelectFrom = QStringLiteral(
    "(((ss_saledetail a left join aa_unit c on a.unitid=c.unitid) left join ss_sale b on a.saleid=b.saleid)"
    " left join aa_company d on b.companyid=d.companyid)");
// FillPendingLine copies by_goodsunit and by_calcformula under these aliases; after a rename here
// the host would get empty texts, as a missing source field is copied as empty.
const QString PendingLineSelectFields = QStringLiteral(
    "a.*,b.billcode,b.billdate,b.billsource,b.billtype,b.op_name,b.companyid,b.linkman,b.phone,b.adr,"
    "b.jhfs_name,b.jhfs_date,b.ywy_name,b.department_name,b.sjy_name,b.skfs_name,b.m_remark,b.discamt,"
    "b.factamt,b.payamt,b.balance,b.totalqty,b.totalmarea,b.totaltaxamt,b.totalamt,b.totalcostamt,"
    "b.totalprofit,b.cnamt,b.billstate,b.sh_name,b.shdate,b.zf_name,b.zfdate,b.printqty,"
    "c.name as by_goodsunit,c.calcformula as by_calcformula,d.name as by_companyname");

namespace {

const QString LineKey = QStringLiteral("saledetailid");

PagedListSetup PendingLinesSetup()
{
    PagedListSetup setup;
    setup.caption = PendingLinesCaption;
    setup.gridName = PendingLinesCaption;
    setup.from = PendingLineSelectFrom;
    setup.fields = PendingLineSelectFields;
    setup.table = QStringLiteral("ss_saledetail");
    setup.keyField = LineKey;
    setup.order = QStringLiteral("saledetailid asc");
    setup.searchItems = {PendingLineSearchItem()};
    setup.footers = true;
    setup.addAndEdit = false;
    setup.exportRows = false;
    setup.emptyOnFailedLoad = true;
    return setup;
}

} // namespace

ListSearchItem PendingLineSearchItem()
{
    return SearchOverFields(QStringLiteral("模糊查询"),
                            {QStringLiteral("b.billcode"), QStringLiteral("d.name"), QStringLiteral("d.namecode"),
                             QStringLiteral("a.tablecode"), QStringLiteral("a.name"), QStringLiteral("a.goodsmodal"),
                             QStringLiteral("a.texture_name"), QStringLiteral("a.workcontent"),
                             QStringLiteral("a.d_remark")});
}

QString BuildPendingLineCondition(const QString &searchCondition, const QList<qint64> &heldLines)
{
    QString where = searchCondition + QStringLiteral(" and a.ot_flag=0 and a.myprocessflag=1 and b.billstate=1");
    if (!heldLines.isEmpty()) {
        QStringList keys;
        for (qint64 k : heldLines)
            keys << QString::number(k);
        where += QStringLiteral(" and a.saledetailid not in (") + keys.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return where;
}

QList<qint64> HeldSalesLines(const MemTable &host)
{
    QList<qint64> keys;
    const int type = host.fieldIndex(QStringLiteral("referbilltype"));
    const int id = host.fieldIndex(QStringLiteral("referbillid"));
    if (type < 0 || id < 0)
        return keys;
    for (int r = 0; r < host.recordCount(); ++r) {
        if (host.valueAt(r, type).toInt() != 1)
            continue;
        const qint64 key = host.valueAt(r, id).toLongLong();
        // An empty or unreadable reference converts to 0 and is skipped; a sales line named by
        // several host lines is listed once.
        if (key > 0 && !keys.contains(key))
            keys << key;
    }
    // The line being edited counts as well: it is in the table as soon as it is appended.
    if (host.isEditing() && host.value(type).toInt() == 1) {
        const qint64 key = host.value(id).toLongLong();
        if (key > 0 && !keys.contains(key))
            keys << key;
    }
    return keys;
}

namespace {

// One pending line into the host's appended record: the copied fields as their texts, the
// supplier's price, no discount and no tax, the reference. False when the table refused a value.
bool FillPendingLine(MemTable &host, const MemTable &lines, int row, int companyId,
                     const SupplierPriceLookUp &price)
{
    // A refused value does not stop the copying: the remaining fields are still tried and the
    // caller learns of the failure from the result. A field the host lacks is passed over and does
    // not count as a failure.
    bool ok = true;
    auto put = [&](const QString &field, const QVariant &value) {
        if (host.hasField(field) && !host.setValue(field, value))
            ok = false;
    };
    auto copy = [&](const char *field) {
        const QString name = QLatin1String(field);
        put(name, lines.hasField(name) ? lines.valueAt(row, name).toString() : QString());
    };
    for (const char *f : {"goodsid", "tablecode", "name", "unitid", "by_goodsunit", "by_calcformula", "goodsmodal",
                          "texture_name", "craftwork_name", "workcontent", "bind_name", "parea_name", "brand_name",
                          "color_name", "qty"})
        copy(f);
    // A product without a supplier price gets an empty text, which keeps "no price" apart from a
    // price of 0. The look-up may throw; TakePendingLines catches that and cancels the line.
    const QVariant p = price(lines.valueAt(row, QStringLiteral("goodsid")).toLongLong(), companyId);
    put(QStringLiteral("price"), p.isNull() ? QString() : p.toString());
    copy("d_width");
    copy("d_height");
    put(QStringLiteral("disc"), QStringLiteral("1"));
    put(QStringLiteral("taxrate"), QStringLiteral("0"));
    for (const char *f : {"suserdef1", "suserdef2", "suserdef3", "suserdef4", "suserdef5", "suserdef6"})
        copy(f);
    // Type 1 together with the sales line's key marks the line as held. HeldSalesLines depends on
    // exactly this pair.
    put(QStringLiteral("referbilltype"), QStringLiteral("1"));
    put(QStringLiteral("referbillid"), lines.valueAt(row, LineKey).toString());
    put(QStringLiteral("referbillcode"), lines.valueAt(row, QStringLiteral("billcode")).toString());
    return ok;
}

} // namespace

PendingTakeResult TakePendingLines(MemTable &host, MemTable &lines, const QList<int> &positions,
                                   const QHash<int, qint64> &keys, int companyId,
                                   const SupplierPriceLookUp &price)
{
    PendingTakeResult result;
    ControlsOff hostOff(host);
    ControlsOff linesOff(lines);
    // Ticked positions 0, 3 and 7 are appended as 7, 3, 0.
    for (auto position = positions.crbegin(); position != positions.crend(); ++position) {
        bool done = false;
        try {
            // The row is found by its key, because a grid position need not be the row's position
            // in the table. A position without a key yields 0, which normally matches no row and
            // so ends the transfer.
            const int row = lines.findRow({LineKey}, {keys.value(*position)});
            // The order of the terms matters: nothing is appended until the source row is found,
            // and nothing is posted unless each value was accepted.
            done = row >= 0 && host.append() && FillPendingLine(host, lines, row, companyId, price) && host.post();
        } catch (const std::exception &) {
            done = false;
        }
        if (!done) {
            // No half line stays in the editor.
            if (host.isEditing())
                host.cancel();
            // Positions count from 0 and the operator's numbers from 1, so position 4 is reported
            // as 序号5.
            result.failure = QStringLiteral("序号") + QString::number(*position + 1) + QStringLiteral("：操作失败！\r\n");
            break;
        }
        ++result.taken;
    }
    return result;
}

TFrm_OT_OutDetail1::TFrm_OT_OutDetail1(QWidget *owner)
    : TPagedMasterList(PendingLinesSetup(), owner)
{
    setObjectName(QStringLiteral("Frm_OT_OutDetail1"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setWindowModality(Qt::ApplicationModal);
    // TFrm_OT_OutInfo1 creates this window as a local variable, so it must not delete itself when
    // closed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    SizeFormToWorkArea(this);
    PriceLookUp = [](qint64 goodsId, int companyId) { return SupplierListPrice(goodsId, companyId); };

    // One grid: no tree, no state radios, no search modes; the keyword over every field.
    LeftPanel->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, ComboBox1, SpBtDelete})
        w->hide();
    Label2->setText(QStringLiteral("请输入查询关键词："));
    // The own SpeedButton3 hides the base's, hence the qualified name. The base button is renamed
    // before a new button is created under the name SpeedButton3.
    SpeedButton1 = TPagedMasterList::SpeedButton3;
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton3 = MakeCommandButton("SpeedButton3", QStringLiteral("确定"));
    SpeedButton2 = MakeCommandButton("SpeedButton2", QStringLiteral("导出"));
    // Both insertions go directly before the close button, which gives the order 确定, 导出, close.
    CommandBar->insertWidget(CommandBar->indexOf(SpBtClose), SpeedButton3);
    CommandBar->insertWidget(CommandBar->indexOf(SpBtClose), SpeedButton2);
    // Ctrl+Enter takes as 确定 does.
    ServeAsPicker([this] { SpeedButton3Click(); });
    connect(SpeedButton3, &QPushButton::clicked, this, &TFrm_OT_OutDetail1::SpeedButton3Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFrm_OT_OutDetail1::SpeedButton2Click);
}

TFrm_OT_OutDetail1::~TFrm_OT_OutDetail1() = default;

void TFrm_OT_OutDetail1::showEvent(QShowEvent *event)
{
    // The lines the editor holds already, read once before the first page.
    if (!m_heldRead && HostTable)
        m_heldLines = HeldSalesLines(*HostTable);
    // A window can get further show events, for example after being minimised; the first reading
    // is then kept.
    m_heldRead = true;
    TPagedMasterList::showEvent(event);
}

QString TFrm_OT_OutDetail1::BuildGridColumnsStep(const GridColumnSet &set)
{
    return BuildDocumentGrid(cxGDBTV_M, &FDM_Master1, set, PendingLineGrid, 0, LineKey);
}

QString TFrm_OT_OutDetail1::BuildListCondition()
{
    // Held lines are excluded by the query and not after loading, so they take up no places on a
    // page.
    return BuildPendingLineCondition(BaseCondition, m_heldLines);
}

void TFrm_OT_OutDetail1::SpeedButton3Click()
{
    const TickedRowKeys ticked = CollectTickedRowKeys(cxGDBTV_M, FDM_Master1, LineKey);
    // With nothing ticked the window stays open for another try.
    if (ticked.positions.isEmpty()) {
        ShowInfoBox(NothingTickedText, this);
        return;
    }
    if (HostTable) {
        const PendingTakeResult result =
            TakePendingLines(*HostTable, FDM_Master1, ticked.positions, ticked.keys, CompanyId, PriceLookUp);
        if (!result.failure.isEmpty())
            ShowFailedRecords(this, result.failure);
    }
    // The window closes after a failure too. Lines posted before it stay in the order, and the
    // next opening reads them as held and offers the rest.
    close();
}

void TFrm_OT_OutDetail1::SpeedButton2Click()
{
    ExportGridWithDialog(this, cxGDBTV_M);
}
