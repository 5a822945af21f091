// The one-column lookup picker: the names of one small table (a dictionary or the
// departments), shown as the drop-down of a box (box mode) or of a line-grid cell (cell mode).
// It is the two-column picker with the list of kind Other (the same search, select, page,
// loading and keys); what differs is the pick, which writes the name alone (the key into a
// box's tag, nothing but the name into a line), and the add button, which opens the
// dictionary item editor or the department editor.
#pragma once

#include "shared/AA_TwoQuery.h"

struct DictionaryKind;

// The dictionary kind the add button creates for a table and the caller's condition (the
// two kinds of "aa_chargeitem" are told apart by " typeflag=0" / " typeflag=1"); null for a
// table that is none of them, such as "aa_department".
const DictionaryKind *OneQueryEditorKind(const QString &fromText, const QString &extraWhere);

// Cell mode: the name into `field` of the current line of `line` (a row appended when it has
// none), left in edit state. False when the line cannot take it.
bool PutOneQueryName(MemTable &line, const QString &field, const QString &name);

// The select of one load: the two-column picker's for kind Other (entries in use, the
// caller's condition, the first PageSize rows by key). Any thread.
inline PagedResult LoadOneQueryPage(MemTable *target, const TwoQuerySource &source,
                                    const QString &searchWhere)
{
    return LoadTwoQueryPage(target, source, searchWhere, 1);
}

class TFrm_AA_OneQuery : public TFrm_AA_TwoQuery
{
    Q_OBJECT
public:
    explicit TFrm_AA_OneQuery(QWidget *owner = nullptr);

    // What the item editor gets from the add button: the kind's label and caption, kept from
    // the last preparation of a dictionary table (empty at creation).
    QString FieldLabel;
    QString KindCaption;

    // The pick of the focused row.
    void PickOneQueryRow();
    void PickTwoQueryRow() override { PickOneQueryRow(); }
    void SpBtAddClick() override;
};

// Sets the picker up and starts the load; window thread, from the host's initPopup. In box
// mode the line arguments are nullptr, in cell mode targetBox.
void PrepareOneQuery(TFrm_AA_OneQuery *frame, int cellMode, MemTable *lineDataSet,
                     QWidget *lineGrid, GridView *lineView, const QString &lineField,
                     QWidget *popupPanel, TDropDownBox *targetBox, const QString &fromText,
                     const QString &keyField, const QString &fieldList, const QString &orderText,
                     const QString &extraWhere);
