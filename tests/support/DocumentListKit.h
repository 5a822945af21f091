// Driving a document list (the order lists on TDocumentList) as an operator does: a stub of
// the receipt or payment editor, the failed-records dialog a batch ends with, print styles
// of a kind with a small template, the report outputs asked for, the print menu taken by the
// keyboard, the texts of a grid row.
#pragma once

#include "PagedListKit.h"
#include "ReportTestKit.h"

#include "platform/report/ReportOutput.h"
#include "frames/DocumentList.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/DataAccess.h"

#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

// A receipt or payment editor as the charge folder registers it: remembers what it was given and
// answers saved.
struct StubCharge {
    static inline QVariantMap given;
    static inline bool answerSaved = true;
    static QDialog *Make(QWidget *parent)
    {
        auto *d = new QDialog(parent);
        QTimer::singleShot(0, d, [d] {
            for (const char *p : {"BillId", "BillKind", "OpenMode", "ChargeId"})
                given.insert(QLatin1String(p), d->property(p));
            d->setProperty("Saved", answerSaved);
            d->accept();
        });
        return d;
    }
};

// Runs a list command and answers the failed-records dialog it ends with; the dialog's text,
// empty when none came.
inline QString FailedRecordsOf(TDocumentList *list, const std::function<void()> &command, const QString &screenshot = {})
{
    QString shown;
    QObject context;   // ends the wait for a dialog that never came
    OnModal<TFrm_Clt_ShowBillInfo>(&context, [&](TFrm_Clt_ShowBillInfo *dialog) {
        shown = dialog->Memo1->toPlainText();
        if (!screenshot.isEmpty())
            Screenshot(dialog->window(), screenshot);
        dialog->close();
    });
    command();
    [&] { QTRY_VERIFY(Idle(list) && RunningWorkerCount(list) == 0); }();
    return shown;
}

// A print style of the kind with a small template (the order number of each document).
inline int AddPrintStyle(int kind, const QString &name, bool isDefault)
{
    ReportTemplate t = SheetTemplate(150, 100);
    t.bands = {Band(ReportBandKind::MasterData, 8, {TextObject(u"Number"_s, {0, 0, 60, 6}, u"[frxDBDataset1.单据编号]"_s)},
                    u"frxDBDataset1"_s)};
    const int id = DataScalar(u"SELECT coalesce(max(printcfgid),0)+1 FROM pr_printcfg"_s).toInt();
    const QString file = u"list_style%1.json"_s.arg(id);
    QDir(AppDir).mkpath(u"Print"_s);
    t.saveFile(QDir(AppDir).filePath(u"Print/"_s + file));
    ExecData({u"INSERT INTO pr_printcfg (printcfgid, stylename, MydefineName, PrintFile, curno, flag, defaultstyle) "
              "VALUES (%1, '%2', '销售单', '%3', %1, %4, %5)"_s.arg(id).arg(name, file).arg(kind).arg(isDefault ? 1 : 0)});
    return id;
}

// Every report output asked for: its kind and the order numbers it shows.
struct OutputCapture {
    QList<ReportOutputKind> kinds;
    QList<QStringList> numbers;
    OutputCapture()
    {
        ReportOutput::hooks().output = [this](const ReportOutputRequest &r) {
            kinds.append(r.kind);
            QStringList n;
            for (const PreparedPage &p : r.report->pages)
                n += TextsNamed(p, u"Number"_s);
            numbers.append(n);
            return true;
        };
    }
    ~OutputCapture() { ReportOutput::resetHooks(); }
};

// 打印 pressed, then the menu's first item taken by the keyboard; the menu's item names.
inline QStringList PrintWithFirstStyle(TDocumentList *list, const QString &screenshot = {})
{
    list->SpeedButton19->click();
    QStringList names;
    [&] { QTRY_VERIFY(list->PM_Print && list->PM_Print->isVisible()); }();
    if (!list->PM_Print)
        return names;
    for (QAction *a : list->PM_Print->actions())
        names << a->objectName() + u'=' + a->text();
    // The menu is a window of its own: the screen shows it over the list.
    const QString folder = qEnvironmentVariable("TERVOLA_SCREENSHOTS");
    if (!screenshot.isEmpty() && !folder.isEmpty()) {
        // Only for the picture: the screen is read once the menu is painted on it.
        if (QTest::qWaitForWindowExposed(list->PM_Print)) {
            QTest::qWait(300);
            list->screen()->grabWindow(0).save(folder + u'/' + screenshot + u".png"_s);
        }
    }
    QTest::keyClick(list->PM_Print, Qt::Key_Down);
    QTest::keyClick(list->PM_Print, Qt::Key_Return);
    [&] { QTRY_VERIFY(!list->PM_Print->isVisible()); }();
    return names;
}

// The texts a grid row shows.
inline QStringList RowTexts(GridView *grid, int position)
{
    QStringList texts;
    const QAbstractItemModel *model = grid->treeView()->model();
    for (int c = 0; c < model->columnCount(); ++c)
        texts << model->index(position, c).data(Qt::DisplayRole).toString();
    return texts;
}

