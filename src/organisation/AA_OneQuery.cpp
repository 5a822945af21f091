/*
 * Picks one name from a small table and writes it to a box or to a line of a grid. PrepareOneQuery
 * must run before each use: it stores the source and the target and starts the inherited load into
 * FDM_Pop. PickOneQueryRow then takes the current row of FDM_Pop and follows CellMode to the
 * target. SpBtAddClick opens the editor that belongs to the source table, with FDM_Pop and its
 * view as the host.
 */
#include "organisation/AA_OneQuery.h"

#include "organisation/AA_BaseEdit1.h"
#include "organisation/Clt_DepartmentEdit1.h"
#include "organisation/Departments.h"
#include "organisation/Dictionaries.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"
#include "shared/EditorOpeners.h"
#include "shared/Rights.h"
#include "shared/TextHelpers.h"

#include <QLineEdit>
#include <QToolButton>

const DictionaryKind *OneQueryEditorKind(const QString &fromText, const QString &extraWhere)
{
    const QString condition = extraWhere.trimmed();
    for (const DictionaryKind &k : DictionaryKinds()) {
        // The first match wins. A kind without a condition accepts whatever condition comes with
        // its table; otherwise the trimmed text must be equal, so " typeflag=1" finds the kind
        // whose condition is "typeflag=1".
        if (k.table == fromText && (k.condition.isEmpty() || k.condition == condition))
            return &k;
    }
    return nullptr;
}

bool PutOneQueryName(MemTable &line, const QString &field, const QString &name)
{
    // A line already being edited is not started again, so its other unsaved values stay. Nothing
    // is posted here; that is left to the host.
    if (!line.isEditing()) {
        const bool started = line.isEmpty() ? line.append() : line.edit();
        if (!started)
            return false;
    }
    return line.hasField(field) && line.setValue(field, name);
}

TFrm_AA_OneQuery::TFrm_AA_OneQuery(QWidget *owner)
    : TFrm_AA_TwoQuery(owner)
{
    setObjectName(QStringLiteral("Frm_AA_OneQuery"));
    QList<GridColumn> columns;
    int order = 0;
    for (const auto &[field, width] : {std::pair{"name", 165}, std::pair{"namecode", 90}}) {
        GridColumn c;
        c.field = QLatin1String(field);
        c.width = width;
        c.order = order++;
        c.readOnly = true;
        columns << c;
    }
    cxGDBTV_Q->setColumns(columns);
}

void PrepareOneQuery(TFrm_AA_OneQuery *frame, int cellMode, MemTable *lineDataSet,
                     QWidget *lineGrid, GridView *lineView, const QString &lineField,
                     QWidget *popupPanel, TDropDownBox *targetBox, const QString &fromText,
                     const QString &keyField, const QString &fieldList, const QString &orderText,
                     const QString &extraWhere)
{
    if (!frame)
        return;
    TFrm_AA_OneQuery &f = *frame;
    f.Preparing = true;
    f.ResetSearch();
    f.FDM_Pop.close();
    f.cxGDBTV_Q->setToolTip(QStringLiteral("双击选择数据......"));

    f.CellMode = cellMode;
    f.PopupPanel = popupPanel;
    f.FromText = fromText;
    f.KeyField = keyField;
    f.FieldList = fieldList;
    f.OrderText = orderText;
    f.ExtraWhere = extraWhere;
    // The other mode's targets keep what an earlier preparation left; PickOneQueryRow looks at
    // CellMode first and so does not use them.
    if (cellMode != 0) {
        f.LineDataSet = lineDataSet;
        f.LineGrid = lineGrid;
        f.LineView = lineView;
        f.LineField = lineField;
    } else {
        f.TargetBox = targetBox;
        if (targetBox)
            f.PickedKey = targetBox->tag();
    }
    // The load takes no arguments, so the source members must be set by now.
    f.RunTwoQueryLoad();
    f.Preparing = false;

    if (const DictionaryKind *kind = OneQueryEditorKind(fromText, extraWhere)) {
        f.FieldLabel = kind->label;
        f.KindCaption = kind->caption;
    }
}

void TFrm_AA_OneQuery::PickOneQueryRow()
{
    // Nothing to pick: the box and the line stay as they are.
    if (FDM_Pop.recordCount() == 0 || FDM_Pop.currentRow() < 0)
        return;
    const int row = FDM_Pop.currentRow();
    const QString name = FDM_Pop.valueAt(row, QStringLiteral("name")).toString();
    if (CellMode != 0) {
        if (!LineDataSet)
            return;
        if (!PutOneQueryName(*LineDataSet, LineField, name)) {
            ShowInfoBox(TwoQueryLineRefusedText, this);
            return;
        }
        // The name is in the line before Picked goes out, so a receiver already reads the new
        // value.
        emit Picked();
        LeaveCell();
        return;
    }
    PickedKey = FDM_Pop.valueAt(row, KeyField).toLongLong();
    if (TargetBox) {
        TargetBox->setText(name);
        TargetBox->setTag(PickedKey);
    }
    emit Picked();
    LeaveBox();
}

void TFrm_AA_OneQuery::SpBtAddClick()
{
    EditorRequest request;
    request.openMode = 0;
    request.parent = this;
    request.hostTable = &FDM_Pop;
    request.hostView = cxGDBTV_Q;
    // Departments are no dictionary kind, and FieldLabel and KindCaption may still stem from an
    // earlier table, so this case is decided before they are used.
    if (FromText == DepartmentTable) {
        if (!DepartmentRights.check(DepartmentRights.add(), QStringLiteral("新增"), this))
            return;
        OpenDepartmentEditor(request);
        return;
    }
    if (!DictionaryRights.check(DictionaryRights.add(), QStringLiteral("新增"), this))
        return;
    OpenDictionaryEditor(request, KindCaption, FromText, KeyField, FieldLabel);
}
