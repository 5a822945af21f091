/*
 * Turns a style key into a printed report: the style row names the template and the kind, the kind
 * picks the queries, and the loaded tables go to the report engine under two dataset names.
 * PrintBill does this for one document on the calling thread, while PrintSelectedBills loads
 * ticked documents on a worker and prepares the report in a step on the window thread. For counted
 * kinds both commit the log rows and print counts before preparing the report, so a failed write
 * prints nothing. What happens in the preview or at the printer does not take a committed count
 * back.
 */
#include "documents/BillPrint.h"

#include "documents/PrintFields.h"
#include "documents/PrintKinds.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "platform/grid/MemTableModel.h"
#include "platform/Prompts.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportOutput.h"
#include "shared/Clt_DM2.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"
#include "shared/OperationLog.h"
#include "shared/Workers.h"

#include <QDir>
#include <memory>
#include <vector>

namespace {

// Templates address their data by these two names and PrintDesignSources offers the same ones to
// the designer, so changing them here would cut existing templates off from their data.
const QString Master = QStringLiteral("frxDBDataset1");
const QString Lines = QStringLiteral("frxDBDataset2");

// Where a print kind reads its document and what it writes for it.
struct KindInfo
{
    // The key's digits are appended straight to the prefix, which therefore ends in "=": "saleid="
    // and key 15 give "saleid=15".
    QString masterFrom, masterCondition, masterOrder; // condition: prefix before the key
    QString lineFrom, lineCondition, lineOrder;       // empty: no lines
    // The master column, by its alias in the print field list, from which loadDocument takes the
    // document number for the log.
    QString numberAlias;
    QString table, keyColumn; // the row counted
    int logFlag = 0;
    // Statements leave the table empty because they cover lines of many documents and have no
    // single row to count.
    bool counted() const { return !table.isEmpty(); }
};

// A kind outside 0 to 7 gets an empty record, so counted() is false for it. PrintSelectedBills
// calls this before it checks whether the style was found, when the kind may still be -1.
KindInfo kindInfo(int kind)
{
    KindInfo k;
    // %1 is the order table and %2 its key column: kind 2 joins ss_sale on a.referbillid=c.saleid,
    // kind 3 joins ot_out on c.outid.
    const QString chargeFrom = QStringLiteral(
        "((ac_charge a left join aa_company b on a.companyid=b.companyid) left join %1 c on "
        "a.referbillid=c.%2)");
    switch (kind) {
    case 0:
        k = {SaleSelectFrom, "saleid=", "saleid asc", SaleLineSelectFrom, "saleid=",
             "saledetailid asc", "单据编号", "ss_sale", "saleid", 0};
        break;
    case 1:
        k = {OutSelectFrom, "outid=", "outid asc", OutLineSelectFrom, "outid=", "outdetailid asc",
             "单据编号", "ot_out", "outid", 1};
        break;
    case 2:
        k = {chargeFrom.arg("ss_sale", "saleid"), " a.referbilltype=2 and chargeid=", "chargeid asc",
             {}, {}, {}, "收款单号", "ac_charge", "chargeid", 2};
        break;
    case 3:
        k = {chargeFrom.arg("ot_out", "outid"), " a.referbilltype=3 and chargeid=", "chargeid asc",
             {}, {}, {}, "付款单号", "ac_charge", "chargeid", 2};
        break;
    case 4:
    case 5:
        // The subtraction gives the referbilltype: 0 for kind 4 and 1 for kind 5. Neither the
        // company nor an order is joined here, unlike kinds 2 and 3.
        k = {"ac_charge a", QStringLiteral(" a.referbilltype=%1 and chargeid=").arg(kind - 4),
             "chargeid asc", {}, {}, {}, kind == 4 ? "收款单号" : "付款单号", "ac_charge",
             "chargeid", 2};
        break;
    case 6:
        // No condition prefix is set, as the caller's condition selects the rows. Sorting by
        // company, then document number, keeps one company's lines together.
        k.masterFrom = "(((ss_saledetail a left join aa_unit c on a.unitid=c.unitid) left join "
                       "ss_sale b on a.saleid=b.saleid) left join aa_company d on "
                       "b.companyid=d.companyid)";
        k.masterOrder = "b.companyid,b.billcode,a.tablecode asc";
        break;
    case 7:
        k.masterFrom = "(((ot_outdetail a left join aa_unit c on a.unitid=c.unitid) left join "
                       "ot_out b on a.outid=b.outid) left join aa_company d on "
                       "b.companyid=d.companyid)";
        k.masterOrder = "b.companyid,b.billcode,a.tablecode asc";
        break;
    default:
        break;
    }
    return k;
}

struct PrintStyle
{
    bool found = false;
    QString file, title, name;
    int kind = -1;
};

// A failed load and a missing row look the same to the caller: both return with found still false.
PrintStyle loadStyle(int styleKey)
{
    PrintStyle s;
    MemTable row;
    const PagedResult r = LoadPagedData(&row, PagedMode::AllRowsCounted, "pr_printcfg",
                                        "printcfgid,PrintFile,MydefineName,stylename,flag",
                                        "defaultstyle,curno asc", false, "printcfgid", 1,
                                        "printcfgid=" + QString::number(styleKey));
    if (!r.ok || row.recordCount() == 0)
        return s;
    s.found = true;
    s.file = row.valueAt(0, "PrintFile").toString();
    s.title = row.valueAt(0, "MydefineName").toString();
    s.name = row.valueAt(0, "stylename").toString();
    s.kind = row.valueAt(0, "flag").toInt();
    // A stored flag outside the known kinds, 8 for example, turns the style back into one not
    // found, so later code can rely on a kind from 0 to 7.
    s.found = s.kind >= 0 && s.kind <= 7;
    return s;
}

QString templatePath(const PrintStyle &style)
{
    return QDir(AppDir).filePath(QStringLiteral("Print/") + style.file);
}

// One document's data as its template reads it.
struct DocumentData
{
    int key = 0;
    // The tables belong to this struct and are lent to the report as plain pointers, so the
    // document has to live until prepareInto returns.
    std::unique_ptr<MemTable> master = std::make_unique<MemTable>();
    std::unique_ptr<MemTable> lines = std::make_unique<MemTable>();
    QString billCode;
};

// False when a load failed; an empty master means the document is not there.
bool loadDocument(int kind, const KindInfo &k, int key, const QString &condition, DocumentData &d)
{
    d.key = key;
    // Kinds 0 to 5 build the condition from the key and ignore the caller's; kinds 6 and 7 use the
    // caller's and ignore the key.
    const QString masterCondition =
        kind >= 6 ? condition : k.masterCondition + QString::number(key);
    if (!LoadPagedData(d.master.get(), PagedMode::AllRowsCounted, k.masterFrom,
                       BuildPrintFieldList(kind, 0), k.masterOrder, false, QString(), 1,
                       masterCondition).ok)
        return false;
    if (k.counted() && d.master->recordCount() > 0)
        d.billCode = d.master->valueAt(0, k.numberAlias).toString();
    // Kinds without a line query leave the line table as constructed, and prepareInto still hands
    // that table to the report.
    if (!k.lineFrom.isEmpty()
        && !LoadPagedData(d.lines.get(), PagedMode::AllRowsCounted, k.lineFrom,
                          BuildPrintFieldList(kind, 1), k.lineOrder, false, QString(), 1,
                          k.lineCondition + QString::number(key)).ok)
        return false;
    return true;
}

// The log rows and counts of the documents, all or none. Throws DbError.
void writePrintLogs(const KindInfo &k, const PrintStyle &style,
                    const std::vector<std::unique_ptr<DocumentData>> &docs)
{
    // An exception from one log row or update leaves before the commit, and the connection rolls
    // back as it closes. With three documents, a failure on the third also undoes the first two.
    DbConnection c(DataConnDefName);
    c.begin();
    const QString text = QStringLiteral("【打印】单据【") + style.name + QStringLiteral("】");
    for (const auto &d : docs) {
        InsertOperationLog(c, text, d->billCode, d->key, k.logFlag);
        // A count never set (null) counts from 0.
        c.exec("update " + k.table + " set printqty=coalesce(printqty,0)+1 where " + k.keyColumn
                   + "=?",
               {d->key});
    }
    c.commit();
}

// The caller's copy of the count follows the table's.
void raiseRow(MemTable *data, const QString &keyColumn, int key)
{
    // The list is optional: without a table, or without the count or key column, the stored count
    // has still been raised and there is just no copy to follow it.
    if (!data || !data->isActive() || !data->hasField("printqty") || !data->hasField(keyColumn))
        return;
    if (!data->locate(keyColumn, key))
        return;
    // A refused post is cancelled so the row does not stay in edit state. The count in the
    // database is already committed by then and is not affected.
    if (data->edit()) {
        data->setValue("printqty", data->asInt("printqty") + 1);
        if (!data->post())
            data->cancel();
    }
}

// The tables are attached for the time of prepare and detached afterwards, so the engine keeps no
// pointer to a document that is freed later. With append true the document joins those already
// prepared, which is how several ticked documents become one report.
void prepareInto(ReportEngine &report, const DocumentData &d, const QString &title, bool append)
{
    report.setDataSet(Master, d.master.get());
    report.setDataSet(Lines, d.lines.get());
    report.setTitle(title);
    report.prepare(append);
    report.setDataSet(Master, nullptr);
    report.setDataSet(Lines, nullptr);
}

void output(const ReportEngine &report, const QString &title, QWidget *parent, bool preview)
{
    if (preview)
        PreviewReport(report.prepared(), title, parent);
    else
        PrintReport(report.prepared(), title, parent);
}

// The first column found wins, so a table with both saleid and outid is treated as a list of
// sales. An empty result makes PrintSelectedBills answer NothingSelected.
QString keyColumnOf(const MemTable *data)
{
    for (const char *name : {"saleid", "outid", "chargeid"})
        if (data && data->hasField(QLatin1String(name)))
            return QLatin1String(name);
    return QString();
}

} // namespace

ReportDesignSources PrintDesignSources(int kind)
{
    ReportDesignSources sources;
    if (kind < 0 || kind >= PrintKindCount)
        return sources;
    sources.dataSets.append({Master, PrintFieldAliases(kind, 0)});
    const QStringList lines = PrintFieldAliases(kind, 1);
    if (!lines.isEmpty())
        sources.dataSets.append({Lines, lines});
    // This engine prints nothing. It takes the same function registration as a printing engine, so
    // the designer lists what a template can call when it is printed.
    ReportEngine report;
    AddReportFunctions(report);
    sources.functions = report.functions();
    return sources;
}

PrintDesignerOpener &PrintDesigner()
{
    // One opener for the whole process, returned by reference so that assigning to the result
    // replaces it.
    static PrintDesignerOpener opener;
    return opener;
}

PrintOutcome PrintBill(int design, int key, const QString &condition, MemTable *callerData,
                       int bump, int styleKey, QWidget *parent)
{
    try {
        const PrintStyle style = loadStyle(styleKey);
        if (!style.found)
            return PrintOutcome::NoStyle;
        ReportEngine report;
        AddReportFunctions(report);
        const QString path = templatePath(style);
        // The template is loaded ahead of the document and well ahead of the counting, so a
        // missing file ends the call with nothing logged.
        if (!report.loadFromFile(path)) {
            Prompts::info(parent, StyleFileMissingText);
            return PrintOutcome::NoTemplate;
        }
        const KindInfo k = kindInfo(style.kind);
        auto doc = std::make_unique<DocumentData>();
        if (!loadDocument(style.kind, k, key, condition, *doc))
            return PrintOutcome::Failed;
        if (design != 0) {
            // The designer edits the file as stored: no title, nothing counted or logged.
            const ReportDesignSources sources = PrintDesignSources(style.kind);
            if (PrintDesigner())
                PrintDesigner()(parent, path, sources);
            else
                DesignReportTemplate(parent, path, sources);
            return PrintOutcome::Designed;
        }
        const QString title = CompanyName + style.title;
        // Without a key this ends in the preview whatever PreviewBeforePrint says, and before the
        // counting. Statements called with key 0 leave here too; with a key of 1 or more they go
        // on to the output below.
        if (key < 1) {
            prepareInto(report, *doc, title, false);
            PreviewReport(report.prepared(), title, parent);
            return PrintOutcome::Output;
        }
        if (k.counted()) {
            // This check is for counted kinds; a statement whose condition finds no rows is still
            // printed.
            if (doc->master->recordCount() == 0)
                return PrintOutcome::NoDocument;
            PrintedBillCode = doc->billCode;
            std::vector<std::unique_ptr<DocumentData>> docs;
            // writePrintLogs takes a vector, so the document is moved in and taken back
            // afterwards. Between the two moves doc is null and must not be used.
            docs.push_back(std::move(doc));
            writePrintLogs(k, style, docs);
            doc = std::move(docs.front());
            if (bump == 1)
                raiseRow(callerData, k.keyColumn, key);
        }
        prepareInto(report, *doc, title, false);
        output(report, title, parent, PreviewBeforePrint);
        return k.counted() ? PrintOutcome::Counted : PrintOutcome::Output;
    } catch (const DbError &) {
        // The data routines have logged it; a failed print stays silent.
        return PrintOutcome::Failed;
    }
}

void PrintSelectedBills(QWidget *listWindow, GridView *view, MemTable *data, int styleKey,
                        std::function<void(PrintOutcome)> done)
{
    // Holds its own copy of the callback, because the function returns long before the outcome is
    // known.
    const auto finish = [done](PrintOutcome outcome) {
        if (done)
            done(outcome);
    };
    // The keys on the window thread, from the last ticked row to the first.
    const QString keyColumn = keyColumnOf(data);
    QList<int> keys;
    if (view && data && !keyColumn.isEmpty()) {
        const QList<int> rows = view->selectedSourceRows();
        // If rows 2, 5 and 9 come back in that order, the keys are taken as 9, 5, 2. The worker
        // then loads by these copied values and needs neither the view nor the table.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            keys.append(data->valueAt(*it, keyColumn).toInt());
    }
    if (keys.isEmpty()) {
        finish(PrintOutcome::NothingSelected);
        return;
    }
    // Turns null if the list window is destroyed while the worker runs, so the later step does not
    // pass on a dangling parent.
    const QPointer<QWidget> window(listWindow);
    RunWorker(listWindow, [=] {
        // Shared pointers keep these objects alive for both the worker and the window-thread step.
        // The outcome starts as Failed, so a path that sets nothing else reports a failure.
        auto outcome = std::make_shared<PrintOutcome>(PrintOutcome::Failed);
        auto report = std::make_shared<ReportEngine>();
        auto style = std::make_shared<PrintStyle>();
        auto docs = std::make_shared<std::vector<std::unique_ptr<DocumentData>>>();
        WorkBehindWait(PrintLoadingText, [&] {
            *style = loadStyle(styleKey);
            const KindInfo k = kindInfo(style->kind);
            if (!style->found || !k.counted()) {
                *outcome = PrintOutcome::NoStyle;
                return;
            }
            if (!report->loadFromFile(templatePath(*style))) {
                *outcome = PrintOutcome::NoTemplate;
                return;
            }
            for (const int key : keys) {
                auto d = std::make_unique<DocumentData>();
                if (!loadDocument(style->kind, k, key, QString(), *d))
                    return; // Failed: nothing written
                // A document deleted meanwhile, or of another kind than the style's.
                if (d->master->recordCount() > 0)
                    docs->push_back(std::move(d));
            }
            if (docs->empty()) {
                *outcome = PrintOutcome::NoDocument;
                return;
            }
            // The outcome becomes Counted after this call returns; an exception from it leaves
            // Failed, and the window step then prints nothing.
            writePrintLogs(k, *style, *docs);
            *outcome = PrintOutcome::Counted;
        });
        SyncStep([=] {
            if (*outcome == PrintOutcome::NoTemplate)
                Prompts::info(window, StyleFileMissingText);
            if (*outcome != PrintOutcome::Counted) {
                finish(*outcome);
                return;
            }
            // The keys ran from the last ticked row upwards, so the last document loaded is the
            // one ticked nearest the top of the list.
            PrintedBillCode = docs->back()->billCode;
            const QString title = CompanyName + style->title;
            // The functions have to be registered before the first prepare, which is when the
            // template's expressions need them.
            AddReportFunctions(*report);
            for (size_t i = 0; i < docs->size(); ++i)
                prepareInto(*report, *(*docs)[i], title, i > 0);
            const KindInfo k = kindInfo(style->kind);
            // Row by row: turning the table's observers off would reset the grid and lose
            // the operator's ticks.
            for (const auto &d : *docs)
                raiseRow(data, k.keyColumn, d->key);
            output(*report, title, window, PreviewBeforePrint);
            finish(PrintOutcome::Counted);
        });
    });
}
