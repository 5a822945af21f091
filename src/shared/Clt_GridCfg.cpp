/*
 * Lets an operator edit the column layout of a grid: the rows of a named set are loaded into a
 * memory table, five of their fields are shown in a grid, and the whole set is written back or
 * deleted. Load, save and restore run in workers that get copies of the set name, rows or
 * condition; their results come back through SyncStep, which fills the table or shows a message. A
 * snapshot of the editable values, taken at a fill and at a successful save, is what closing
 * compares the table with. GridName must be set before the first show, since that starts the load.
 */
#include "shared/Clt_GridCfg.h"

#include "platform/grid/GridView.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/GridKit.h"
#include "shared/KVZ63Clt.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTreeView>
#include <QSqlError>
#include <QSqlQuery>

// ---- data -------------------------------------------------------------------------------------

MemTable GridConfigTable(const GridColumnSet &set)
{
    MemTable t;
    using T = MemFieldType;
    // SaveGridColumns skips both key names, so a default set can be edited and saved as the
    // operator's own.
    t.addField(set.own ? QStringLiteral("stafflvcfgid") : QStringLiteral("gridcfgid"), T::Integer);
    if (set.own)
        t.addField(QStringLiteral("staffid"), T::Integer);
    // The order must match the values list below, because values are set by position. With the key
    // in front, gridname is field 1 of a default set; staffid makes it field 2 of an operator's
    // set.
    const struct { const char *name; T type; } fields[] = {
        {"gridname", T::Text},          {"s_truecolname", T::Text},      {"s_bycolname", T::Text},
        {"d_colcaption", T::Text},      {"m_colcaption", T::Text},       {"d_colwidth", T::Integer},
        {"m_colwidth", T::Integer},     {"d_colno", T::Integer},         {"m_colno", T::Integer},
        {"d_showflag", T::Integer},     {"m_showflag", T::Boolean},      {"d_colproperties", T::Integer},
        {"d_readonly", T::Integer},     {"d_decimalplaces", T::Integer}, {"d_coldisplayformat", T::Text},
        {"d_popupcontrolflag", T::Integer}, {"d_footer", T::Integer},    {"d_totalfooterkind", T::Integer},
        {"d_totalfooterposition", T::Integer}, {"d_groupfooter", T::Integer},
        {"d_groupfooterkind", T::Integer}, {"d_groupfooterposition", T::Integer},
    };
    for (const auto &f : fields)
        t.addField(QLatin1String(f.name), f.type);
    t.open();
    for (const GridCfgRow &r : set.rows) {
        t.append();
        int i = 0;
        t.setValue(i++, r.key);
        if (set.own)
            t.setValue(i++, r.staffid);
        // One value for each entry of fields, in the same order; a column added to one list alone
        // would shift the values after it into the wrong fields.
        const QVariantList values = {
            r.gridname, r.s_truecolname, r.s_bycolname, r.d_colcaption, r.m_colcaption,
            r.d_colwidth, r.m_colwidth, r.d_colno, r.m_colno, int(r.d_showflag), r.m_showflag,
            r.d_colproperties, int(r.d_readonly), r.d_decimalplaces, r.d_coldisplayformat,
            r.d_popupcontrolflag, int(r.d_footer), r.d_totalfooterkind, r.d_totalfooterposition,
            int(r.d_groupfooter), r.d_groupfooterkind, r.d_groupfooterposition,
        };
        for (const QVariant &v : values)
            t.setValue(i++, v);
        t.post();
    }
    t.mergeChangeLog();
    t.first();
    return t;
}

// Deletes the old set and inserts every row afresh, which also covers an operator who had no set
// yet. The staffid and gridname stored come from CurStaffId and the argument, not from the rows.
QString SaveGridColumns(const QString &gridName, const MemTable &rows)
{
    // An empty set (the load failed) would only delete the operator's layout.
    if (rows.recordCount() == 0 || rows.fieldCount() == 0)
        return SaveFailedText;
    try {
        static const QStringList skipped = {
            QStringLiteral("gridcfgid"), QStringLiteral("stafflvcfgid"), QStringLiteral("staffid"),
            QStringLiteral("gridname"),
        };
        QStringList names;
        QList<int> fields;
        for (int f = 1; f < rows.fieldCount(); ++f) {
            const QString name = rows.field(f).name;
            if (skipped.contains(name, Qt::CaseInsensitive))
                continue;
            // Column names cannot be bound and are joined into the statement text, so a name that
            // is no identifier stops the save before anything is deleted.
            if (!IsSqlIdentifier(name))
                throw DbError(QStringLiteral("不是列名：") + name);
            names << name;
            fields << f;
        }
        // The 22 fields that GridConfigTable adds after the key part, less gridname, give 21
        // names; with the two fixed columns that makes 23 placeholders, bound below as 0 to 22.
        const QString sql = QStringLiteral("insert into aa_stafflvcfg (staffid,gridname,%1)values(?,?%2)")
                                .arg(names.join(QLatin1Char(',')), QStringLiteral(",?").repeated(names.size()));

        DbConnection c(DataConnDefName);
        c.begin();
        c.exec(QStringLiteral("delete from aa_stafflvcfg where ") + OwnGridSetCondition(gridName));
        // Declared after c and therefore destroyed before it when an exception leaves the block,
        // so the statement does not outlive its connection.
        QSqlQuery q(c.database());
        if (!q.prepare(sql))
            throw DbError(q.lastError().text(), sql);
        for (int row = 0; row < rows.recordCount(); ++row) {
            q.bindValue(0, CurStaffId);
            q.bindValue(1, gridName);
            for (int i = 0; i < fields.size(); ++i) {
                const MemField &field = rows.field(fields.at(i));
                const QVariant v = rows.valueAt(row, fields.at(i));
                QVariant bound;
                // Texts and dates are stored as the text valueText makes of them, ticks as 1 or 0
                // (a null tick as 0), and other types as they are.
                switch (field.type) {
                case MemFieldType::Text:
                case MemFieldType::Date:
                case MemFieldType::DateTime:
                case MemFieldType::Timestamp:
                    bound = MemTable::valueText(v, field.type);
                    break;
                case MemFieldType::Boolean:
                    bound = v.toBool() ? 1 : 0;
                    break;
                default:
                    // A number the operator emptied has no value to store.
                    if (v.isNull())
                        throw DbError(QStringLiteral("第 %1 行的 %2 为空").arg(row + 1).arg(field.name), sql);
                    bound = v;
                    break;
                }
                q.bindValue(2 + i, bound);
            }
            if (!q.exec())
                throw DbError(q.lastError().text(), sql);
        }
        q.finish();
        c.commit();
        return QString();
    } catch (const DbError &e) {
        WriteErrorLog(ErrorCode::Insert, e.logText());
    } catch (const std::exception &e) {
        WriteErrorLog(ErrorCode::Insert, QString::fromUtf8(e.what()));
    }
    // The connection rolled back whatever was begun.
    return SaveFailedText;
}

// ---- the dialog -------------------------------------------------------------------------------

TFrm_Clt_GridCfg::TFrm_Clt_GridCfg(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Frm_Clt_GridCfg"));
    setWindowTitle(QStringLiteral("表格列配置"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(12);
    setFont(f);
    setFixedSize(692, 434);

    cxGDBTV_M = new GridView(this);
    cxGDBTV_M->setObjectName(QStringLiteral("cxGDBTV_M"));
    cxGDBTV_M->setGeometry(8, 10, 560, 416);
    cxGDBTV_M->setSortingEnabled(false);
    cxGDBTV_M->setRowCheckBoxesVisible(false);
    cxGDBTV_M->setFooterVisible(false);
    cxGDBTV_M->setIndicatorVisible(true);
    cxGDBTV_M->setIndicatorWidth(35);
    UseGridIndicatorCells(cxGDBTV_M);
    ApplyGridStyles(cxGDBTV_M);
    auto column = [](const char *field, const QString &caption, int width, GridEditorKind kind,
                     bool readOnly = false) {
        GridColumn c;
        c.field = QLatin1String(field);
        c.caption = caption;
        c.width = width;
        c.kind = kind;
        c.readOnly = readOnly;
        return c;
    };
    // The fields not listed here stay in the table unseen and go back with the save as they were
    // loaded. The system caption is read-only and serves as the reference for the operator's own.
    cxGDBTV_M->setColumns({
        column("d_colcaption", QStringLiteral("系统列名"), 120, GridEditorKind::Text, true),
        column("m_colcaption", QStringLiteral("自定义列名"), 120, GridEditorKind::Text),
        column("m_colwidth", QStringLiteral("自定义列宽"), 90, GridEditorKind::Text),
        column("m_colno", QStringLiteral("自定义顺序"), 90, GridEditorKind::Text),
        column("m_showflag", QStringLiteral("显示列"), 70, GridEditorKind::CheckBox),
    });
    // The table has no rows yet. FillGridConfigTable later assigns new contents to the same
    // object, so the pointer given here stays valid.
    cxGDBTV_M->setTable(&FDM_Master1);
    cxGDBTV_M->setEnterMovesToNextCell(true);

    SpeedButton7 = new QPushButton(QStringLiteral("恢复默认列配置"), this);
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    SpeedButton7->setFlat(true);
    SpeedButton7->setStyleSheet(QStringLiteral("color: green;"));
    SpeedButton7->setGeometry(576, 10, 110, 28);
    BitBtn1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(586, 356, 96, 30);
    BitBtn3 = new QPushButton(QStringLiteral("退出(&C)"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setGeometry(586, 394, 96, 30);
    // Push buttons in a QDialog are auto-default, so Enter could press one of them; here Enter has
    // to move from cell to cell.
    BitBtn1->setAutoDefault(false);
    BitBtn3->setAutoDefault(false);
    SpeedButton7->setAutoDefault(false);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_Clt_GridCfg::BitBtn1Click);
    connect(SpeedButton7, &QPushButton::clicked, this, &TFrm_Clt_GridCfg::SpeedButton7Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFrm_Clt_GridCfg::BitBtn3Click);
}

// The grid is a child widget, which the base class deletes after the members are destroyed;
// without this step it would still point to a destroyed FDM_Master1.
TFrm_Clt_GridCfg::~TFrm_Clt_GridCfg()
{
    // The grid lets go of the table before the table goes.
    cxGDBTV_M->setTable(nullptr);
}

// A show event comes again when the window is restored after a minimise; m_shown keeps that from
// loading the set over the operator's edits. Loading here and not in the constructor gives the
// opener time to set GridName.
void TFrm_Clt_GridCfg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        StartGridConfigLoad();
    }
}

void TFrm_Clt_GridCfg::ShowWait(bool show, const QString &text)
{
    ShowWaitStep(this, show, text);
    if (!show)
        FocusFirstGridRow(cxGDBTV_M);
}

void TFrm_Clt_GridCfg::ShowSaveMessage(const QString &text)
{
    ShowInfoBox(text, this);
}

// The snapshot is read back from the filled table, so a set just loaded compares as unchanged.
void TFrm_Clt_GridCfg::FillGridConfigTable(MemTable &&rows)
{
    FDM_Master1.assign(std::move(rows));
    m_filledTexts = ConfigTexts(FDM_Master1);
}

// Gives four texts a row: those of row r begin at index 4 * r, and three rows give twelve. A width
// changed from 80 to 90 and back to 80 thus counts as unchanged, while an emptied one differs.
QStringList TFrm_Clt_GridCfg::ConfigTexts(const MemTable &rows)
{
    static const QStringList fields = {QStringLiteral("m_colcaption"), QStringLiteral("m_colwidth"),
                                       QStringLiteral("m_colno"), QStringLiteral("m_showflag")};
    QStringList texts;
    for (int row = 0; row < rows.recordCount(); ++row)
        for (const QString &field : fields)
            texts << rows.valueAt(row, field).toString();
    return texts;
}

// The test of m_filledTexts has to come first, since the comparison dereferences it. An open
// editor is asked separately because its text is not in the table yet.
bool TFrm_Clt_GridCfg::HoldsUnsavedWork() const
{
    return m_filledTexts && RunningWorkerCount(this) == 0
           && (ConfigTexts(FDM_Master1) != *m_filledTexts || cxGDBTV_M->hasTypedOpenEditor());
}

// QDialog's close event also ends here; returning without hiding the dialog makes it ignore the
// close.
void TFrm_Clt_GridCfg::reject()
{
    if (HoldsUnsavedWork() && !AskDiscardUnsaved(this))
        return;
    QDialog::reject();
}

void TFrm_Clt_GridCfg::StartGridConfigLoad()
{
    // The worker copies what it needs; it touches the dialog only in its steps, which are
    // dropped once the dialog is gone.
    const QString name = GridName;
    RunWorker(this, [this, name] {
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); },
                       WaitTextLoading, [&] {
                           // The fill is part of the waited work, so the first row that ShowWait
                           // focuses on hiding belongs to the new set.
                           MemTable rows = GridConfigTable(LoadGridColumns(name, false));
                           SyncStep([&] { FillGridConfigTable(std::move(rows)); });
                       });
    });
}

void TFrm_Clt_GridCfg::StartGridConfigSave()
{
    // A cell being typed in goes into the table first; a value it refuses saves nothing.
    if (!cxGDBTV_M->commitEditTelling())
        return;
    if (FDM_Master1.isEditing())
        FDM_Master1.post();
    // The worker saves this copy and shares its ownership, so it does not read the table the grid
    // is bound to.
    auto rows = std::make_shared<MemTable>();
    rows->copyFrom(FDM_Master1);
    const QString name = GridName;
    RunWorker(this, [this, rows, name] {
        QString result;
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); },
                       WaitTextSaving, [&] { result = SaveGridColumns(name, *rows); });
        // Runs after WorkBehindWait has returned, so the message does not appear during the waited
        // work.
        SyncStep([&] {
            if (!result.isEmpty() && result != QLatin1String("no")) {
                ShowSaveMessage(result);
            } else {
                Changed = true;
                // The new snapshot comes from the rows that were stored, not from the table. The
                // table is not reloaded: after a default set was saved it keeps its gridcfgid key,
                // which the next save skips again.
                m_filledTexts = ConfigTexts(*rows);
                ShowSaveMessage(GridCfgSavedText);
            }
        });
    });
}

void TFrm_Clt_GridCfg::StartGridConfigRestore()
{
    if (FDM_Master1.isEditing())
        FDM_Master1.post();
    // DeleteRecord takes an empty condition as every row of the table, so this one must limit the
    // delete to the operator's set.
    const QString condition = OwnGridSetCondition(GridName);
    RunWorker(this, [this, condition] {
        QString result;
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); },
                       GridCfgRestoreWaitText,
                       [&] { result = DeleteRecord(QStringLiteral("aa_stafflvcfg"), condition); });
        // After a successful delete a second worker loads the set again, which also renews the
        // snapshot; after a failure the rows on screen stay as they are.
        SyncStep([&] {
            if (!result.isEmpty() && result != QLatin1String("no"))
                ShowSaveMessage(result);
            else
                StartGridConfigLoad();
        });
    });
}

// Changed is set on the press, without waiting for the worker, so it is true even when the save is
// refused or fails.
void TFrm_Clt_GridCfg::BitBtn1Click()
{
    StartGridConfigSave();
    Changed = true;
}

// Declining the question leaves both the stored set and Changed as they were.
void TFrm_Clt_GridCfg::SpeedButton7Click()
{
    if (!Prompts::question(this, GridCfgRestoreQuestion))
        return;
    StartGridConfigRestore();
    Changed = true;
}

// close() reaches reject() through the close event, so unsaved work is asked about here too.
void TFrm_Clt_GridCfg::BitBtn3Click()
{
    close();
}
