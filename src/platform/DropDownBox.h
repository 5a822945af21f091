// An edit box with a drop-down that shows a control of the host (a picker frame on a panel)
// under the box, and the grid-cell editor made of it.
//
// The host gives the box its popup control once. Each time the drop-down opens the box
// emits initPopup() first, so the host can prepare the control (load its list, set its
// width); the drop-down then takes the control's size. The control is borrowed: it goes
// back to being hidden when the drop-down closes, and stays owned by the host.
//
//   box->setPopupControl(PL_Pop);
//   connect(box, &TDropDownBox::initPopup, this, [this] { PrepareTwoQuery(...); });
//
// Keys: F4 or Alt+Down opens or closes the drop-down, Escape closes it; with a box that cannot
// be typed in (setTextEditable(false)) a click on the text opens it too.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QFrame;

class TDropDownBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDropDownBox(QWidget *parent = nullptr);
    ~TDropDownBox() override;

    // The key of the chosen record (0 when none), kept beside the text.
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }

    void setPopupControl(QWidget *control);
    QWidget *popupControl() const { return m_control; }

    // False: the text is only set by a pick, and a click anywhere on the box opens it.
    void setTextEditable(bool editable);
    bool textEditable() const { return m_editable; }

    bool isDroppedDown() const;
    // The frame the control is shown in while dropped down (null before the first opening).
    QFrame *popupFrame() const { return m_popup; }

    // The box whose drop-down shows the widget (or one of its parents); null when none.
    static TDropDownBox *hostingBox(const QWidget *widget);

public slots:
    void showPopup();
    // Closes the drop-down; the control is hidden and handed back.
    void closePopup();
    // Closes the drop-down, focuses the box and puts the caret after its text.
    void closePopupAndFocus();

signals:
    // The drop-down is about to open: prepare the control now.
    void initPopup();
    // The drop-down has closed, whatever closed it.
    void popupClosed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placePopup();
    void release();

    qint64 m_tag = 0;
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_controlParent;
    QFrame *m_popup = nullptr;
    bool m_editable = true;
    bool m_opening = false;
};

// The grid-cell editor: a drop-down box in the cell. The host prepares the picker (in its
// cell mode) from initPopup, which names the cell and the editor. The picker writes the line
// itself, so the editor writes its text back into the cell only when the operator typed in
// it. Enter in a closed editor opens the drop-down; with immediatePopup the drop-down opens
// as soon as the editor does.
class TDropDownCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TDropDownCellDelegate(QWidget *popupControl, QObject *parent = nullptr);

    void setPopupControl(QWidget *control) { m_control = control; }
    QWidget *popupControl() const { return m_control; }
    void setImmediatePopup(bool on) { m_immediate = on; }
    void setTextEditable(bool editable) { m_editable = editable; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

signals:
    void initPopup(const QModelIndex &index, TDropDownBox *editor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_control;
    bool m_immediate = false;
    bool m_editable = false;
};

// ---- Moving on in a line grid after a pick ----------------------------------------------

// The view column that shows a field of the table behind the view (through proxy models
// down to a MemTableModel); -1 when none does.
int ViewColumnOfField(const QAbstractItemView *view, const QString &fieldName);

// Focuses the view; when the column is not the last visible one, the cell of the next
// visible column in the current row becomes current and its editor opens; otherwise the
// next row (first visible column) becomes current, when there is one.
void MoveToNextCell(QAbstractItemView *view, int column);
