// An edit box with a drop-down that shows a control of the host (a picker frame on a panel)
// under the box. (Grid cells drop the same panels down through their popup columns, see
// GridColumn::popupPanel and GridView::openPopup.)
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
// be typed in (setTextEditable(false)) a click on the text opens it too, and with
// setOpensOnDown(true) the plain Down key opens it.
#pragma once

#include <QLineEdit>
#include <QPointer>

class QFrame;
class QKeyEvent;

// The key that drops a picker down or puts it away: F4 alone or Alt+Down. Ctrl+F4 closes the
// window, and is never read as F4.
bool IsDropDownKey(const QKeyEvent &event);

// A character typed into a box or cell that is only picked from, a printable one without Ctrl,
// Alt or Meta, is the start of the search word: the caller drops the picker down and hands the
// key on with ForwardToDropDown.
bool IsPickerCharacter(const QKeyEvent &event);
// The key sent to the widget that holds the focus in the open drop-down of `from`, when the
// drop-down has taken it (the focus is in another window than from's); nowhere otherwise.
void ForwardToDropDown(const QKeyEvent &event, const QWidget *from);
// Gives the keys to the control of a drop-down that has just opened, at once, so that the
// character that opened it is the first one it gets: the control's focus proxy when it names
// one (a picker's search box), else its first visible control that takes the focus (a panel
// a host made around a picker, whose own proxy then leads on to the search box). Every
// drop-down opens through it: the boxes' and the grid cells'.
void FocusDropDownControl(QWidget *control);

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

    // True: the box shows its text and keeps its place in the Tab chain, but takes no typing
    // and drops nothing down (its button hidden), as a read-only box does.
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }

    // True: the plain Down key opens the drop-down (the editors' pick boxes).
    void setOpensOnDown(bool on) { m_opensOnDown = on; }
    bool opensOnDown() const { return m_opensOnDown; }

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
    QAction *m_button = nullptr;
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_controlParent;
    QFrame *m_popup = nullptr;
    bool m_editable = true;
    bool m_locked = false;
    bool m_opensOnDown = false;
    bool m_opening = false;
};
