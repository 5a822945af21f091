/*
 * Turns stored layout rows into grid columns, a select list and editor captions. An operator's
 * rows come through LoadPagedData, the defaults over a connection of their own, and ReadRow brings
 * both into the same GridCfgRow form. BuildGridColumns uses the resulting set twice, for the
 * columns and for the select list, while ApplyLabelCaptions uses it to rename labels. The m_
 * values are what is shown; the d_ caption is the one a label is matched by. No state is kept here
 * between calls.
 */
#include "shared/GridLayout.h"

#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <typeinfo>

namespace {

const QString OwnTable = QStringLiteral("aa_stafflvcfg");

// Reads rows from anything that answers a column's value by name (null when absent).
template <typename ValueOf> GridCfgRow ReadRow(ValueOf value, bool own)
{
    // The fallbacks below equal the initial values in GridCfgRow, so a null column and an
    // untouched member mean the same; change both together.
    GridCfgRow r;
    auto text = [&](const char *name) { return value(QLatin1String(name)).toString(); };
    auto number = [&](const char *name, int fallback) {
        const QVariant v = value(QLatin1String(name));
        // Only null takes the fallback. A null d_totalfooterkind becomes 4, but a stored 0 stays
        // 0.
        return v.isNull() ? fallback : v.toInt();
    };
    auto flag = [&](const char *name, bool fallback) {
        const QVariant v = value(QLatin1String(name));
        return v.isNull() ? fallback : v.toInt() != 0;
    };
    // The two tables name their key differently, and only operators' rows have a staffid; every
    // other column is read under the same name from both.
    r.key = number(own ? "stafflvcfgid" : "gridcfgid", 0);
    r.staffid = own ? number("staffid", 0) : 0;
    r.gridname = text("gridname");
    r.s_truecolname = text("s_truecolname");
    r.s_bycolname = text("s_bycolname");
    r.d_colcaption = text("d_colcaption");
    r.m_colcaption = text("m_colcaption");
    r.d_colwidth = number("d_colwidth", 80);
    r.m_colwidth = number("m_colwidth", 80);
    r.d_colno = number("d_colno", 0);
    r.m_colno = number("m_colno", 0);
    r.d_showflag = flag("d_showflag", true);
    r.m_showflag = flag("m_showflag", true);
    r.d_colproperties = number("d_colproperties", 0);
    r.d_readonly = flag("d_readonly", false);
    r.d_decimalplaces = number("d_decimalplaces", 0);
    r.d_coldisplayformat = text("d_coldisplayformat");
    r.d_popupcontrolflag = number("d_popupcontrolflag", 0);
    r.d_footer = flag("d_footer", false);
    r.d_totalfooterkind = number("d_totalfooterkind", 4);
    r.d_totalfooterposition = number("d_totalfooterposition", 0);
    r.d_groupfooter = flag("d_groupfooter", false);
    r.d_groupfooterkind = number("d_groupfooterkind", 4);
    r.d_groupfooterposition = number("d_groupfooterposition", 0);
    return r;
}

QString SetOrder(bool visibleOnly)
{
    // With hidden rows included, m_showflag ascending puts 0 before 1, so the hidden ones lead and
    // m_colno orders each group.
    return visibleOnly ? QStringLiteral("m_colno asc") : QStringLiteral("m_showflag asc,m_colno asc");
}

GridColumnSet LoadOwnSet(const QString &gridName, bool visibleOnly)
{
    GridColumnSet set;
    set.gridName = gridName;
    set.own = true;
    QString condition = OwnGridSetCondition(gridName);
    if (visibleOnly)
        condition += QStringLiteral(" and m_showflag=1");
    MemTable rows;
    // All rows without a count: the layout load leaves the pager's figures to the lists.
    const PagedResult r = LoadPagedData(&rows, PagedMode::AllRows, OwnTable, QStringLiteral("*"),
                                        SetOrder(visibleOnly), false, QString(), 0, condition);
    // A failed select returns with loaded false and no rows, which the callers treat like an
    // operator without a set: they go on to the defaults.
    if (!r.ok)
        return set;
    set.loaded = true;
    for (int i = 0; i < rows.recordCount(); ++i)
        set.rows << ReadRow([&](const QString &name) { return rows.valueAt(i, name); }, true);
    return set;
}

} // namespace

// ---- loaders ----------------------------------------------------------------------------------

QString OwnGridSetCondition(const QString &gridName)
{
    // The name is filled in last, so a percent sign in it cannot be taken for a placeholder.
    return QStringLiteral("staffid=%1 and gridname=%2").arg(CurStaffId).arg(SqlQuoted(gridName));
}

GridColumnSet LoadDefaultGridColumns(const QString &gridName, bool visibleOnly)
{
    GridColumnSet set;
    set.gridName = gridName;
    try {
        DbConnection c(GridConnDefName);
        QString sql = QStringLiteral("select * from xt_gridcfg where gridname=%1")
                          .arg(SqlQuoted(gridName));
        if (visibleOnly)
            sql += QStringLiteral(" and m_showflag=1");
        sql += QStringLiteral(" order by ") + SetOrder(visibleOnly);
        QSqlQuery q = c.select(sql);
        // The record is taken once for all rows, as the columns do not change while the query
        // advances.
        const QSqlRecord record = q.record();
        QList<GridCfgRow> rows;
        while (q.next())
            rows << ReadRow(
                [&](const QString &name) {
                    // A column the table lacks gives -1 and so an invalid value, which ReadRow
                    // counts as null and replaces by its fallback.
                    const int i = record.indexOf(name);
                    return i < 0 ? QVariant() : q.value(i);
                },
                false);
        // Rows reach the set only after the whole read, so an exception on the way cannot leave
        // half a layout marked as loaded.
        set.rows = rows;
        set.loaded = true;
    } catch (...) {
        // A default set that cannot be read leaves the grid without columns, silently.
        set.rows.clear();
        set.loaded = false;
    }
    return set;
}

GridColumnSet LoadGridColumns(const QString &gridName, bool visibleOnly)
{
    GridColumnSet set = LoadOwnSet(gridName, visibleOnly);
    // The test is on rows, not on loaded, so an empty set and a failed one both fall back. The
    // caller can tell which set it got by the own member.
    if (!set.isEmpty())
        return set;
    return LoadDefaultGridColumns(gridName, visibleOnly);
}

GridColumnSet LoadLabelConfig(const QString &gridName)
{
    // An operator's hidden row is left out here, so its label finds no match and
    // ApplyLabelCaptions empties it. In the default set hidden rows are included and still give a
    // caption.
    GridColumnSet set = LoadOwnSet(gridName, true);
    if (!set.isEmpty())
        return set;
    return LoadDefaultLabelConfig(gridName);
}

GridColumnSet LoadDefaultLabelConfig(const QString &gridName)
{
    return LoadDefaultGridColumns(gridName, false);
}

void ResetDefaultGridColumns()
{
    try {
        DbConnection c(GridConnDefName);
        // There is no where clause: all sets in the defaults table are reset in one statement.
        // Operators' rows live in another table and keep their values.
        c.exec(QStringLiteral("update xt_gridcfg set m_colcaption=d_colcaption,m_colwidth=d_colwidth,"
                              "m_colno=d_colno,m_showflag=d_showflag"));
    } catch (...) {
        // The program starts all the same; the loaders still read whatever the rows hold.
    }
}

// ---- code tables ------------------------------------------------------------------------------

QString GridPropertiesClassName(int kind)
{
    // The position in this array is the kind code, so the order must stay, and a name added at the
    // end needs the bound below raised with it.
    static const char *const names[] = {
        "TcxTextEditProperties",  "TcxImageProperties",        "TcxCheckBoxProperties",
        "TcxImageComboBoxProperties", "TcxCurrencyEditProperties", "TcxPopupEditProperties",
        "TcxDateEditProperties",  "TcxCalcEditProperties",     "TcxComboBoxProperties",
    };
    return kind >= 0 && kind <= 8 ? QString::fromLatin1(names[kind]) : QString();
}

GridSummaryKind GridSummaryKindOf(int code)
{
    // The code is cast straight to the enum, so the stored codes and the enumerator values must
    // stay in step.
    return code >= 0 && code <= 5 ? GridSummaryKind(code) : GridSummaryKind::None;
}

GridSummaryPosition GridSummaryPositionOf(int code)
{
    // Every code but 1 becomes Footer, 7 included; GridColumnsFromSet therefore asks
    // IsGridSummaryCode first.
    return code == 1 ? GridSummaryPosition::Group : GridSummaryPosition::Footer;
}

bool IsGridSummaryCode(int kindCode, int positionCode)
{
    return kindCode >= 0 && kindCode <= 5 && positionCode >= 0 && positionCode <= 1;
}

// ---- the grid-building rule -------------------------------------------------------------------

QList<GridColumn> GridColumnsFromSet(const GridColumnSet &set, const GridBuildOptions &options)
{
    QList<GridColumn> columns;
    for (int i = 0; i < set.rows.size(); ++i) {
        const GridCfgRow &row = set.rows.at(i);
        GridColumn col;
        int kind = row.d_colproperties;
        // Only the local copy changes. The customize callback still finds 8 in row.d_colproperties
        // and can tell a former combo column by it.
        if (options.readOnlyList && kind == 8)
            kind = 0;
        col.field = row.s_truecolname;
        col.caption = row.m_colcaption;
        col.width = row.m_colwidth;
        // The position in the set counts, not m_colno, so gaps and duplicates do no harm: m_colno
        // 10, 20, 20 give orders 0, 1, 2.
        col.order = i;
        col.visible = row.m_showflag;
        col.kind = GridEditorKindOf(kind);
        col.readOnly = row.d_readonly;
        // Other kinds keep GridColumn's own decimals and format, though the summaries below use
        // d_coldisplayformat for any kind.
        if (kind == 4) {
            col.decimals = row.d_decimalplaces;
            col.displayFormat = row.d_coldisplayformat;
        }
        bool summarised = false;
        // Both codes must be in range: kind 3 with position 2 gives no summary and leaves
        // summarised false.
        if (options.groupSummaries && row.d_groupfooter
            && IsGridSummaryCode(row.d_groupfooterkind, row.d_groupfooterposition)) {
            col.groupSummary = GridSummary::of(GridSummaryKindOf(row.d_groupfooterkind),
                                               row.d_coldisplayformat,
                                               GridSummaryPositionOf(row.d_groupfooterposition));
            summarised = true;
        }
        if (options.footers && row.d_footer
            && IsGridSummaryCode(row.d_totalfooterkind, row.d_totalfooterposition)) {
            col.footerSummary = GridSummary::of(GridSummaryKindOf(row.d_totalfooterkind),
                                                row.d_coldisplayformat,
                                                GridSummaryPositionOf(row.d_totalfooterposition));
            summarised = true;
        }
        // The first column labels the footer row and the group footers when it sums nothing.
        if (i == 0 && !summarised && options.footers) {
            col.footerSummary = GridSummary::of(GridSummaryKind::Count, QStringLiteral("合计"));
            if (options.groupSummaries)
                col.groupSummary = GridSummary::of(GridSummaryKind::Count, QStringLiteral("小计"));
        }
        // Runs last, so the window's additions can override anything set above, the first column's
        // labels included.
        if (options.customize)
            options.customize(col, row);
        columns << col;
    }
    return columns;
}

QString GridSelectList(const GridColumnSet &set, const QString &keyFields)
{
    // Key "saleid" and a column "companyid" with second field "by_companyname" give
    // "saleid,companyid,by_companyname". Names that occur twice are not merged.
    QStringList parts;
    if (!keyFields.isEmpty())
        parts << keyFields;
    for (const GridCfgRow &row : set.rows) {
        parts << row.s_truecolname;
        if (!row.s_bycolname.isEmpty())
            parts << row.s_bycolname;
    }
    return parts.join(QLatin1Char(','));
}

QString BuildGridColumns(GridView *view, MemTable *table, const GridColumnSet &set,
                         const GridBuildOptions &options)
{
    // The table is closed before the columns are replaced. Either pointer may be null; the select
    // list is answered all the same, but without a view customize does not run.
    if (table)
        table->close();
    if (view) {
        view->setColumns(GridColumnsFromSet(set, options));
        view->setFooterVisible(options.footers);
    }
    return GridSelectList(set, options.keyFields);
}

// ---- labels -----------------------------------------------------------------------------------

QString CustomLabelCaption(const GridColumnSet &labels, const QString &caption)
{
    const QString colon = QStringLiteral("：");
    // A label's own key, "(&Y)" before the colon, stays with its new caption.
    static const QRegularExpression keyBeforeColon(QStringLiteral("\\(&[A-Za-z0-9]\\)(?=：$)"));
    // "优惠金额(&Y)：" is compared as "优惠金额：". If that row's m_colcaption is "折扣", the answer is
    // "折扣(&Y)：". The lookahead keeps the colon out of the match, and without a key captured() is
    // empty and adds nothing. The first matching row wins.
    const QRegularExpressionMatch key = keyBeforeColon.match(caption);
    const QString plain = key.hasMatch() ? caption.left(key.capturedStart()) + colon : caption;
    for (const GridCfgRow &row : labels.rows)
        if (row.d_colcaption + colon == plain)
            return row.m_colcaption + key.captured() + colon;
    return QString();
}

void ApplyLabelCaptions(QWidget *container, const GridColumnSet &labels)
{
    // Without this guard an empty set would match nothing and blank every label.
    if (!container || !labels.loaded || labels.isEmpty())
        return;
    static const QStringList skipped = {
        QStringLiteral("LB_UpdateLog"), QStringLiteral("LB_GoodsItem"),
        QStringLiteral("LB_BillTitle"), QStringLiteral("LB_RightMsg"),
    };
    for (QObject *child : container->children()) {
        // Plain labels only: controls built on a label keep their own texts.
        auto *label = qobject_cast<QLabel *>(child);
        // The null test must precede typeid, which throws on a null pointer. isVisibleTo also
        // holds for labels of a window not yet shown, where isVisible would be false.
        if (!label || typeid(*label) != typeid(QLabel) || !label->isVisibleTo(container))
            continue;
        const QString name = label->objectName();
        if (skipped.contains(name) || name.contains(QLatin1String("LB_Fixed")))
            continue;
        // Matching needs the default caption still in place. Once "客户：" has become "顾客：", a second
        // pass looks for "顾客" among the defaults and, finding none, empties the label.
        label->setText(CustomLabelCaption(labels, label->text()));
    }
}
