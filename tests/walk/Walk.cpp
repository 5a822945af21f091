#include "Walk.h"
#include "WalkDesk.h"

#include "MainWindowKit.h"
#include "TestSupport.h"

#include "app/WindowRegistry.h"

#include "charges/AC_ChargeEdit1.h"
#include "frames/OrderEditor.h"
#include "outsourcing/OT_OutInfo1.h"
#include "partners/GoodsOpeners.h"
#include "platform/DateBox.h"
#include "platform/DropDownBox.h"
#include "platform/EnterChain.h"
#include "platform/Prompts.h"
#include "platform/Ribbon.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "platform/report/ReportOutput.h"
#include "reports/ReportFrame.h"
#include "sales/SS_SaleInfo1.h"
#include "sales/SS_SaleQuery1.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"
#include "shared/Workers.h"
#include "shell/ChildWindow.h"
#include "shell/Main.h"
#include "shell/ShellOpeners.h"
#include "shell/WindowOpeners.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QValidator>

#include <cmath>
#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;

GridView *GridOf(const QWidget *w)
{
    for (QWidget *p = const_cast<QWidget *>(w); p; p = p->parentWidget()) {
        if (auto *g = qobject_cast<GridView *>(p))
            return g;
        if (p->isWindow())
            break;
    }
    return nullptr;
}

namespace {

// How long a key may take to reach the program, and the program to settle after it. Both end
// at once when their condition holds; they only bound a program that never gets there.
constexpr int KeyArrivalMs = SanitizedBuild ? 60000 : 30000;
constexpr int SettleMs = SanitizedBuild ? 60000 : 20000;
// The focus and the active window must stay the same for this many turns of the event loop.
constexpr int QuietTurns = 3;

// ---- small readers ---------------------------------------------------------------------------

QString Describe(const QWidget *w)
{
    if (!w)
        return u"nothing"_s;
    QStringList parts;
    for (const QWidget *p = w; p && parts.size() < 4; p = p->parentWidget()) {
        QString part = QString::fromLatin1(p->metaObject()->className());
        if (!p->objectName().isEmpty())
            part += u'#' + p->objectName();
        parts << part;
        if (p->isWindow())
            break;
    }
    QString text = parts.join(u" in "_s);
    if (auto *e = qobject_cast<const QLineEdit *>(w)) {
        text += u" \""_s + e->text() + u'"';
        if (e->isReadOnly())
            text += u" (read-only)"_s;
    }
    return text;
}

QString WindowTitleOf(const QWidget *w)
{
    if (!w)
        return u"none"_s;
    const QWidget *top = w->window();
    QString title = top->windowTitle();
    if (title.isEmpty())
        title = QString::fromLatin1(top->metaObject()->className());
    return title;
}

// A child window by its caption, another window by its title.
QString DocumentTitle(const QWidget *w)
{
    if (auto *form = qobject_cast<const TChildForm *>(w))
        return form->caption();
    return WindowTitleOf(w);
}

// The line edit that takes a typed character when the widget has the focus.
QLineEdit *TypingBox(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e;
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->isEditable() ? c->lineEdit() : nullptr;
    return nullptr;
}

// A box a window opens on that is not as the operator types on: its text selected (a line
// box's whole text, a date or number box's section), or, in a dialog that opens on the caret,
// the caret after its text with nothing selected; how then says what is wrong. Null for a box as
// it should be and for any other focus (an empty box, one read only or masked, a grid's cell, a
// box only picked from).
QWidget *WrongOpeningBox(QWidget *focus, QString *how)
{
    if (GridOf(focus))
        return nullptr;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus)) {
        auto *inner = spin->findChild<QLineEdit *>();
        *how = u"its text not selected"_s;
        return !spin->isReadOnly() && inner && !inner->text().isEmpty() && !inner->hasSelectedText() ? spin : nullptr;
    }
    QLineEdit *box = TypingBox(focus);
    if (!box || box->isReadOnly() || !box->inputMask().isEmpty() || box->text().isEmpty())
        return nullptr;
    if (auto *drop = qobject_cast<TDropDownBox *>(box); drop && !drop->textEditable())
        return nullptr;
    if (OpensOnCaret(box->window())) {
        *how = u"not the caret after its text"_s;
        return box->hasSelectedText() || box->cursorPosition() != box->text().size() ? box : nullptr;
    }
    *how = u"its text not selected"_s;
    return box->selectedText() != box->text() ? box : nullptr;
}

// A report window opens on a condition the operator types into (a date, a box), nothing
// being counted yet; the name of the control it opened on otherwise, empty when it is right.
QString ReportOpenedAside(QWidget *window, QWidget *focus)
{
    auto *report = qobject_cast<TReportFrame *>(window);
    // One that counts at opening (月度汇总统计) opens on its rows, as a list does.
    if (!report || !focus || !window->isAncestorOf(focus) || report->cxGDBTV_M->dataRowCount() > 0)
        return QString();
    if (qobject_cast<QAbstractSpinBox *>(focus) || qobject_cast<QLineEdit *>(focus) || qobject_cast<QComboBox *>(focus))
        return QString();
    return Describe(focus);
}

bool IsCharacterKey(const QString &key)
{
    return key.size() == 1;
}

bool IsTextEditingKey(const QString &key)
{
    return IsCharacterKey(key) || key == u"BS" || key == u"Del" || key == u"Home" || key == u"End"
           || key == u"Space";
}

bool NumericField(const MemTable *table, const QString &field)
{
    if (!table)
        return false;
    const int f = table->fieldIndex(field);
    if (f < 0)
        return false;
    const MemFieldType t = table->field(f).type;
    return t == MemFieldType::Integer || t == MemFieldType::Double || t == MemFieldType::Currency;
}

bool DateField(const MemTable *table, const QString &field)
{
    const int f = table ? table->fieldIndex(field) : -1;
    if (f < 0)
        return false;
    const MemFieldType t = table->field(f).type;
    return t == MemFieldType::Date || t == MemFieldType::DateTime || t == MemFieldType::Timestamp;
}

// Whether a row of the select holds the word in any of its columns: a search for a word that
// none holds finds nothing, however the search reads the word.
bool SomeRowHolds(const QString &select, const QString &word, const QVariant &key = {})
{
    DbConnection c(DataConnDefName);
    QSqlQuery q = c.select(select, key.isValid() ? QVariantList{key} : QVariantList{});
    while (q.next()) {
        for (int i = 0; i < q.record().count(); ++i) {
            if (q.value(i).toString().contains(word, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

// A picker that takes rows into the order's lines: its dialog, the line field that names the
// row taken, and the rows its search reads.
struct PickSource
{
    const char *dialogClass;
    QString name;
    QString lineField;
    QString rows;       // every row the search reads
    QString row;        // the one a line names (bound)
    bool anyHolds(const QString &word) const { return SomeRowHolds(rows, word); }
    bool rowHolds(const QString &key, const QString &word) const { return SomeRowHolds(row, word, key); }
};

const QList<PickSource> &PickSources()
{
    static const QString pending =
        u"select * from ss_saledetail d join ss_sale s on s.saleid=d.saleid left join aa_company c on c.companyid=s.companyid"_s;
    static const QList<PickSource> sources = {
        {"TFrm_Clt_GoodsSel1", u"the products' picker"_s, u"tablecode"_s, u"select * from aa_goods"_s,
         u"select * from aa_goods where tablecode=?"_s},
        {"TFrm_OT_OutDetail1", u"待外协明细"_s, u"referbillid"_s, pending, pending + u" where d.saledetailid=?"_s},
    };
    return sources;
}

// The line cells that take no negative number while negative amounts are off: 宽, 高, 数量,
// 单价, 折扣, 税率, 成本价.
const QStringList &NonNegativeCells()
{
    static const QStringList fields = {u"d_width"_s, u"d_height"_s, u"qty"_s,      u"price"_s,
                                       u"disc"_s,    u"taxrate"_s,  u"costprice"_s};
    return fields;
}

// The fields of a line that name its product, which a pick fills and 清空数据 empties; and
// those the operator types whatever the product, which 清空数据 keeps.
const QStringList &ProductFields()
{
    static const QStringList fields = {u"goodsid"_s, u"tablecode"_s, u"name"_s, u"unitid"_s, u"price"_s};
    return fields;
}
const QStringList &TypedLineFields()
{
    static const QStringList fields = {u"qty"_s, u"d_width"_s, u"d_height"_s};
    return fields;
}

// TERVOLA_WALK_TRACE: every key with where the focus went.
bool Tracing()
{
    static const bool on = qEnvironmentVariableIsSet("TERVOLA_WALK_TRACE");
    return on;
}

// A worker of the window or of anything in it runs.
bool WorksInside(QObject *window)
{
    if (!window)
        return false;
    if (RunningWorkerCount(window) > 0)
        return true;
    const QList<QObject *> parts = window->findChildren<QObject *>();
    return std::any_of(parts.cbegin(), parts.cend(), [](QObject *o) { return RunningWorkerCount(o) > 0; });
}

QWidget *TopModal()
{
    return QApplication::activeModalWidget();
}

// ---- the walk's own model of the lines ----------------------------------------------------------

// What a line holds, its keys aside; blanks, and a 0 in a number field, show the operator as
// little as an empty cell (lines come in with either).
QStringList LineValues(const MemTable &lines, int row, const QStringList &keyFields)
{
    QStringList values;
    for (int f = 0; f < lines.fieldCount(); ++f) {
        if (keyFields.contains(lines.field(f).name, Qt::CaseInsensitive))
            continue;
        const QString text = lines.textAt(row, f).trimmed();
        bool number = false;
        const bool zero = text.toDouble(&number) == 0 && number && lines.field(f).type != MemFieldType::Text;
        values << (zero ? QString() : text);
    }
    return values;
}

// A line as 添加 left it, for each table the walk has seen a key add one to.
QHash<const MemTable *, QStringList> &FreshLines()
{
    static QHash<const MemTable *, QStringList> fresh;
    return fresh;
}

// The same by the table's fields: an order opened again (修改单据 after a save) starts a new
// table whose 添加 leaves the line the walk learned in the first.
QString TableShape(const MemTable &lines)
{
    QStringList fields;
    for (int f = 0; f < lines.fieldCount(); ++f)
        fields << lines.field(f).name;
    return fields.join(u',');
}

QHash<QString, QStringList> &FreshLinesByShape()
{
    static QHash<QString, QStringList> fresh;
    return fresh;
}

void LearnFreshLine(const MemTable &lines, const QStringList &values)
{
    FreshLines().insert(&lines, values);
    FreshLinesByShape().insert(TableShape(lines), values);
}

// The line as 添加 leaves it in the table, or null while the walk knows none.
const QStringList *FreshLineOf(const MemTable &lines)
{
    if (auto own = FreshLines().constFind(&lines); own != FreshLines().cend())
        return &*own;
    if (auto same = FreshLinesByShape().constFind(TableShape(lines)); same != FreshLinesByShape().cend())
        return &*same;
    return nullptr;
}

// Tells the walk where a line went in, so that it can learn a fresh one once the key is through.
class LineWatch : public MemTableObserver
{
public:
    ~LineWatch() override { watch(nullptr); }
    void watch(MemTable *table)
    {
        if (table == m_table)
            return;
        if (m_table)
            m_table->detachObserver(this);
        m_table = table;
        inserted = -1;
        if (m_table)
            m_table->attachObserver(this);
    }
    MemTable *table() const { return m_table; }
    int inserted = -1;

    bool onOwnerThread() const override { return QThread::currentThread() == qApp->thread(); }
    void memTableAboutToReset() override { inserted = -1; }
    void memTableReset() override {}
    void memTableAboutToInsert(int row) override { inserted = row; }
    void memTableInserted() override {}
    void memTableAboutToRemove(int) override { inserted = -1; }
    void memTableRemoved() override {}
    void memTableRowsChanged(int, int) override {}
    void memTableCurrentChanged(int) override {}
    void memTableDestroyed() override
    {
        FreshLines().remove(m_table);
        m_table = nullptr;
    }

private:
    MemTable *m_table = nullptr;
};

// ---- what the program shows at one moment ------------------------------------------------------

struct Moment
{
    QString key;
    QPointer<QWidget> focus;
    QString focusText;
    int cursor = -1;
    QString selected;                 // the focused box's selected text
    int selectionStart = -1;
    QString focusButton;              // the focused button's caption
    QPointer<QWidget> active;
    QPointer<QWidget> popup;
    QPointer<QWidget> modal;
    // Compared only: the popup or window may be gone since.
    const QWidget *popupId = nullptr;
    const QWidget *modalId = nullptr;
    QString modalTitle;
    // A message box was the top modal window, with this text (its id is modalId). A box lives
    // on the stack of the call that showed it: once answered, `modal` no longer points to it,
    // so the key that answered it is judged by these.
    bool box = false;
    QString boxText;
    // The box asks over typed work ("单据尚未保存，是否放弃？", or the category editor's own
    // "当前数据已更改，是否保存？"): the key that answers it may let the work go.
    bool asksDiscard() const { return boxText.contains(u"单据尚未保存"_s) || boxText.contains(u"当前数据已更改"_s); }
    KeyTipLevel tips = KeyTipLevel::None;
    QHash<QWidget *, QString> guarded;
    QPointer<GridView> grid;          // the family's line grid
    bool inGrid = false;
    bool cellEditor = false;
    bool cellRefused = false;         // a number cell holds a text its field cannot take
    bool firstCell = false;
    int cellRow = -1;                 // the line of the current cell (in the table)
    bool typing = false;              // the focus is in a box or cell being typed in (TypingPlace)
    QString cellField, cellText;
    QString stored;
    QString shown;
    QPointer<QWidget> familyWindow;
    const QWidget *familyId = nullptr;   // compared only: the window may be gone since
    QString familyTitle;
    QString work;
    bool typedWork = false;
    QHash<const QWidget *, QString> asideWork;   // the documents set aside, by window
    QPointer<QMdiSubWindow> child;    // the main window's active child window
    const QWidget *childId = nullptr;
    const QWidget *activeId = nullptr;
};

// A document the walk follows in a window: what it started with and the number drawn for it.
// A window the walk leaves for another (a list's copy opens an order beside it) keeps its own.
struct Document
{
    QPointer<QWidget> window;
    const QWidget *windowId = nullptr;
    QString startWork;
    QString drawnNumber;
    bool numberTyped = false;
};

// Where a box, dialog or popup was opened from: the window and control that held the focus.
struct Opener
{
    QPointer<QWidget> shown;          // the box, dialog or popup
    const QWidget *shownId = nullptr;
    QPointer<QWidget> window;
    QPointer<QWidget> focus;
    QString focusText;                // what the focused box held then, and its caret and selection
    int cursor = -1;
    QString selected;
    bool fromGrid = false;
    QPointer<GridView> grid;
    QString key;                      // the key that opened it
};

class WalkDriver : public QObject
{
public:
    WalkDriver(WalkFamily &family, TFrm_Main &main, const KeySource &source, bool mayRunTips)
        : m_family(family), m_main(main), m_source(source), m_mayRunTips(mayRunTips)
    {
    }

    WalkOutcome run()
    {
        m_phase = Phase::Open;
        QTimer::singleShot(0, this, [this] { step(); });
        m_loop.exec();
        WalkDesk::ReleaseModifiers();
        return m_outcome;
    }

private:
    enum class Phase { Open, AwaitKey, Move, Settle, Finish, Done };

    void schedule(int ms)
    {
        QTimer::singleShot(ms, this, [this] { step(); });
    }

    void fail(const QString &invariant, const QString &detail)
    {
        if (m_outcome.failed())
            return;
        m_outcome.invariant = invariant;
        m_outcome.detail = detail;
        finish();
    }

    void finish()
    {
        m_phase = Phase::Finish;
        m_clock.start();
        schedule(0);
    }

    void step()
    {
        switch (m_phase) {
        case Phase::Open:
            m_phase = Phase::Settle;
            m_afterKey = false;
            m_clock.start();
            m_quiet = 0;
            schedule(0);
            // A modal window runs its loop here; the walk goes on from its timers.
            m_family.open(m_main);
            return;
        case Phase::AwaitKey:
            if (WalkDesk::KeyDelivered(m_keyCode)) {
                m_phase = Phase::Settle;
                m_clock.start();
                m_quiet = 0;
                schedule(0);
            } else if (WalkDesk::KeyLost(m_keyCode) || m_clock.elapsed() > KeyArrivalMs) {
                failKeyLost();
            } else {
                schedule(1);
            }
            return;
        case Phase::Move:
            moveStep();
            return;
        case Phase::Settle:
            settle();
            return;
        case Phase::Finish:
            unwind();
            return;
        case Phase::Done:
            return;
        }
    }

    // The X server sent the key to no window of the program, or it never got through: both
    // focuses named, and the key's way with them.
    void failKeyLost()
    {
        const unsigned long xFocus = WalkDesk::InputFocusWindow();
        QString xWindow = WalkDesk::WindowName(xFocus);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->testAttribute(Qt::WA_WState_Created) && w->internalWinId() == xFocus)
                xWindow += u" (%1, %2)"_s.arg(Describe(w), w->isVisible() ? u"shown"_s : u"hidden"_s);
        }
        const QString where = WalkDesk::KeyLost(m_keyCode)      ? u"the root window: no window of the program held the focus"_s
                              : WalkDesk::KeyArrived(m_keyCode) ? u"the program but no window of it"_s
                                                                : u"no window of the program"_s;
        fail(u"focus"_s, u"the key went to %1; the X server focuses %2, Qt's active window is %3\n    its way:\n      %4"_s.arg(
                             where, xWindow, WindowTitleOf(QApplication::activeWindow()),
                             WalkDesk::KeyWay().join(u"\n      "_s)));
    }

    // ---- settling ---------------------------------------------------------------------------

    QString unsettledReason() const
    {
        if (m_family.opening())
            return u"the window %1 is on its way"_s.arg(m_family.name());
        // A worker may wait for the operator's answer to a box or dialog it asked for: one
        // where no worker works (of the window, or of a picker in it).
        if (RunningWorkerCount() > 0) {
            QWidget *modal = TopModal();
            if (!modal || WorksInside(modal) || WorksInside(QApplication::activePopupWidget()))
                return u"a worker runs"_s;
        }
        QWidget *popup = QApplication::activePopupWidget();
        QWidget *active = QApplication::activeWindow();
        // A mnemonic or a box's letter clicks its button a moment later.
        for (QWidget *top : {popup, active, TopModal()}) {
            if (!top)
                continue;
            for (QAbstractButton *b : top->findChildren<QAbstractButton *>()) {
                if (b->isDown() && b->isVisible())
                    return u"the button %1 is being clicked"_s.arg(Describe(b));
            }
        }
        if (popup)
            return QString();
        if (QWidget *modal = TopModal(); modal && active != modal)
            return u"the window %1 waits for the focus (active: %2)"_s.arg(WindowTitleOf(modal),
                                                                           WindowTitleOf(active));
        if (!active)
            return u"no window is active (the X server focuses %1)"_s.arg(
                WalkDesk::WindowName(WalkDesk::InputFocusWindow()));
        if (!WalkDesk::HoldsInputFocus(active))
            return u"the X server focuses %1 while Qt's active window is %2"_s.arg(
                WalkDesk::WindowName(WalkDesk::InputFocusWindow()), WindowTitleOf(active));
        return QString();
    }

    void settle()
    {
        const QString reason = unsettledReason();
        if (!reason.isEmpty()) {
            m_quiet = 0;
            if (m_clock.elapsed() > SettleMs)
                fail(u"settle"_s, u"the program did not settle: "_s + reason);
            else
                schedule(2);
            return;
        }
        const QList<QWidget *> now = {QApplication::focusWidget(), QApplication::activeWindow(),
                                      QApplication::activePopupWidget(), TopModal()};
        if (m_quiet > 0 && now != m_lastQuiet)
            m_quiet = 0;
        m_lastQuiet = now;
        if (++m_quiet < QuietTurns) {
            schedule(0);
            return;
        }
        settled();
    }

    // The first line a key added in the window itself (a picker's or a dialog's pick brings a
    // line with something in it): what 添加 leaves a line holding.
    void learnFreshLine()
    {
        TOrderEditor *e = m_family.orderEditor();
        MemTable *table = e ? &e->FDM_Detail1 : nullptr;
        const int row = m_lines.table() == table ? m_lines.inserted : -1;
        m_lines.watch(table);
        m_lines.inserted = -1;
        const bool inWindow = !m_before.popupId && (!m_before.modalId || m_before.modalId == m_family.window());
        // 添加, or a move on past the last line; lines a load brings in after a key are none.
        const bool adding = m_before.key == u"A-a" || m_before.inGrid
                            || (e && m_before.focus && m_before.focus == e->SpBtAdd);
        if (m_afterKey && inWindow && adding && row >= 0 && row < table->recordCount() && !FreshLines().contains(table))
            LearnFreshLine(*table, LineValues(*table, row, {e->values().keyField, e->values().lineKeyField}));
    }

    void settled()
    {
        learnFreshLine();
        // A window the walk opens must be there to walk in.
        if (!m_afterKey && !m_family.window()) {
            fail(u"walk"_s, u"the window %1 never opened (after %2 keys)"_s.arg(m_family.name()).arg(m_outcome.keys.size()));
            return;
        }
        const Moment after = capture(QString());
        if (Tracing()) {
            std::fprintf(stderr, "  %-8s -> %s%s | active %s%s%s%s\n",
                         m_afterKey ? m_before.key.toUtf8().constData() : "(open)",
                         Describe(after.focus).toUtf8().constData(),
                         after.inGrid ? (u" [cell "_s + after.cellField + u']').toUtf8().constData() : "",
                         WindowTitleOf(after.active).toUtf8().constData(),
                         after.popup ? " | popup" : "", after.tips != KeyTipLevel::None ? " | tips" : "",
                         after.typedWork ? " | typed work" : "");
            if (!m_afterKey && m_family.lineGrid())
                std::fprintf(stderr, "  line grid: %s\n", m_family.lineGrid()->shownFields().join(u' ').toUtf8().constData());
        }
        if (m_afterKey) {
            check(m_before, after);
            if (m_outcome.failed())
                return;
        } else {
            startDocument(after);
            if (after.modalId)
                m_seenModals.insert(after.modalId);
            if (after.childId)
                m_seenChildren.insert(after.childId);
            // The window opens where the operator types, as any window a key opens.
            QWidget *opened = m_family.window();
            if (!after.popup && after.focus && opened && (opened == after.focus || opened->isAncestorOf(after.focus))
                && !checkOpenedOn(u"%1 opened"_s.arg(m_family.name()), opened, after.focus))
                return;
            // A window that opens into its amount box has entered it.
            QLineEdit *typing = TypingBox(after.focus);
            m_amountEntered = typing && !typing->isReadOnly() ? AmountBoxOf(after.focus) : nullptr;
            m_amountTyped.clear();
        }
        trackOpeners(after);
        noteDocumentStart(m_afterKey ? &m_before : nullptr, after);

        // The walk closed its window: it opens it again, as the operator would.
        if (!m_family.window()) {
            m_phase = Phase::Open;
            schedule(0);
            return;
        }

        const WalkView view = viewOf(after);
        const QString key = m_source(view);
        if (key.isEmpty()) {
            finish();
            return;
        }
        const bool move = IsWalkMove(key);
        if (!move && !WalkDesk::IsKeyName(key)) {
            fail(u"keys"_s, u"unknown key \""_s + key + u'"');
            return;
        }
        // A tip's letter runs a ribbon command: a walk stays in its window.
        if (view.tipsShow && !m_mayRunTips && (IsCharacterKey(key) || key == u"Enter" || key == u"Space")) {
            m_outcome.invalid = true;
            finish();
            return;
        }
        // A minimise goes from a window with nothing open over it: the picker, menu, box or key
        // tips would close on the way, which is no operator's way (a replay cut short may ask).
        if (move && (view.tipsShow || view.popup || view.messageBox)) {
            m_outcome.invalid = true;
            finish();
            return;
        }
        m_before = capture(key);
        m_lineKeysBefore.clear();
        for (const PickSource &p : PickSources())
            m_lineKeysBefore.insert(p.lineField, LineKeys(p.lineField));
        m_outcome.keys << key;
        m_afterKey = true;
        if (move) {
            makeMove(key);
            return;
        }
        m_keyCode = WalkDesk::TypeKey(key);
        m_phase = Phase::AwaitKey;
        m_clock.start();
        schedule(0);
    }

    // The active window (or the main window under it) minimised and restored through the window
    // manager, step by step from the walk's timers; the program then settles as after a key.
    void makeMove(const QString &move)
    {
        QWidget *window = QApplication::activeWindow();
        if (!window) {
            fail(u"settle"_s, u"%1 did not come about: no window is active"_s.arg(move));
            return;
        }
        m_move = std::make_unique<WalkDesk::MinimiseTrip>(window, move == u"Minimise-main"_s ? &m_main : window);
        m_moveModal = TopModal();
        m_phase = Phase::Move;
        m_clock.start();
        schedule(0);
    }

    void moveStep()
    {
        // A box the program brought up on the way is where the move ends.
        if (QWidget *modal = TopModal(); modal && modal != m_moveModal) {
            m_moveModal = modal;
            m_move->retarget(modal);
        }
        if (m_move->step()) {
            m_move.reset();
            m_phase = Phase::Settle;
            m_clock.start();
            m_quiet = 0;
            schedule(0);
        } else if (m_clock.elapsed() > SettleMs) {
            const QString state = m_move->state();
            m_move.reset();
            fail(u"settle"_s, u"%1 did not come about: %2"_s.arg(m_before.key, state));
        } else {
            schedule(2);
        }
    }

    void unwind()
    {
        if (m_main.dxRibbon1 && m_main.dxRibbon1->keyTipLevel() != KeyTipLevel::None)
            m_main.dxRibbon1->leaveKeyTips();
        if (m_clock.elapsed() > SettleMs) {
            // Something keeps opening windows: leave it to the main window's end.
            m_phase = Phase::Done;
            m_loop.quit();
            return;
        }
        // The next look first: closing a window may run a loop of its own (a question).
        schedule(5);
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        if (QWidget *modal = TopModal()) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                // Yes lets the walk's windows go (the unsaved work dropped); asked whether to save
                // ("当前数据已更改，是否保存？"), No does.
                QAbstractButton *no = box->button(QMessageBox::No);
                QAbstractButton *yes = box->button(QMessageBox::Yes);
                if (no && box->text().contains(u"是否保存"_s))
                    no->click();
                else if (yes)
                    yes->click();
                else if (QAbstractButton *escape = box->escapeButton())
                    escape->click();
                else
                    box->accept();
            } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
                dialog->reject();
            } else {
                modal->close();
            }
            return;
        }
        if (RunningWorkerCount() > 0)
            return;
        m_phase = Phase::Done;
        m_loop.quit();
    }

    // ---- moments --------------------------------------------------------------------------------

    Moment capture(const QString &key) const
    {
        Moment m;
        m.key = key;
        m.focus = QApplication::focusWidget();
        m.focusText = WidgetText(m.focus);
        if (auto *button = qobject_cast<QAbstractButton *>(m.focus.data()))
            m.focusButton = button->text();
        if (QLineEdit *e = TypingBox(m.focus)) {
            m.cursor = e->cursorPosition();
            m.selected = e->selectedText();
            m.selectionStart = e->selectionStart();
        }
        m.active = QApplication::activeWindow();
        m.activeId = m.active;
        m.child = m_main.MdiArea->activeSubWindow();
        m.childId = m.child;
        m.popup = QApplication::activePopupWidget();
        m.modal = TopModal();
        m.popupId = m.popup;
        m.modalId = m.modal;
        m.modalTitle = m.modal ? WindowTitleOf(m.modal) : QString();
        if (auto *box = qobject_cast<QMessageBox *>(m.modal.data())) {
            m.box = true;
            m.boxText = box->text();
        }
        if (m_main.dxRibbon1)
            m.tips = m_main.dxRibbon1->keyTipLevel();
        for (const GuardedBox &g : m_family.guardedBoxes()) {
            if (g.box)
                m.guarded.insert(g.box, WidgetText(g.box));
        }
        m.grid = m_family.lineGrid();
        if (m.grid && m.focus && (m.grid == m.focus || m.grid->isAncestorOf(m.focus))) {
            m.inGrid = true;
            QTreeView *tree = m.grid->treeView();
            m.cellEditor = m.focus != tree && tree->isAncestorOf(m.focus);
            const QModelIndex current = tree->currentIndex();
            m.cellField = m.grid->shownFields().value(current.column());
            m.cellRow = m.grid->focusedSourceRow();
            // No current cell (no lines): Shift+Tab leaves the grid as from its first cell.
            m.firstCell = !current.isValid()
                          || (current.row() == 0 && current.column() == 0 && !current.parent().isValid());
            if (m.cellEditor) {
                m.cellText = WidgetText(m.focus);
                double typed = 0;
                const bool number = TypedNumber(m.cellText, &typed);
                m.cellRefused = qobject_cast<QLineEdit *>(m.focus.data())
                                && NumericField(m.grid->table(), m.cellField) && !m.cellText.trimmed().isEmpty()
                                && (!number
                                    || (typed < 0 && !AllowNegativeAmount && NonNegativeCells().contains(m.cellField)));
            }
        }
        m.typing = TypingPlace(m) != nullptr;
        m.stored = m_family.storedSignature();
        m.shown = m_family.shownDocument();
        m.familyWindow = m_family.window();
        m.familyId = m.familyWindow;
        m.familyTitle = m.familyWindow ? DocumentTitle(m.familyWindow) : QString();
        m.work = m.familyWindow ? m_family.workState() : QString();
        m.typedWork = m.familyWindow && !m.work.isEmpty() && m.work != m_doc.startWork;
        for (const Document &d : m_aside) {
            if (d.window)
                m.asideWork.insert(d.windowId, m_family.workStateOf(d.window));
        }
        return m;
    }

    WalkView viewOf(const Moment &m) const
    {
        WalkView v;
        v.step = m_outcome.keys.size();
        v.tipsShow = m.tips != KeyTipLevel::None;
        v.messageBox = qobject_cast<QMessageBox *>(m.modal.data()) != nullptr;
        v.otherDialog = m.modal && !v.messageBox && m.modal != m_family.window();
        v.popup = m.popup != nullptr;
        if (auto *menu = qobject_cast<QMenu *>(m.popup.data())) {
            v.menu = true;
            v.menuId = menu;
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator() && action->isVisible() && action->isEnabled())
                    v.menuItems << action->text();
            }
            if (QAction *active = menu->activeAction())
                v.menuItem = active->text();
        }
        v.inGrid = m.inGrid;
        v.listRows = !m.inGrid && GridOf(m.focus) != nullptr;
        v.cellEditor = m.cellEditor;
        if (m.inGrid && m.grid)
            v.numberCell = NumericField(m.grid->table(), m.cellField) || DateField(m.grid->table(), m.cellField);
        v.amountBox = AmountBoxOf(m.focus) != nullptr;
        v.typingBox = m.typing;
        if (m.typing) {
            v.caret = m.cursor;
            v.textLength = int(m.focusText.size());
            v.selection = !m.selected.isEmpty();
        }
        v.mainActive = m.active == &m_main && !m.modal;
        v.button = qobject_cast<QAbstractButton *>(m.focus.data()) != nullptr;
        v.typedWork = m.typedWork;
        v.window = m.familyTitle;
        if (v.otherDialog)
            v.dialog = QString::fromLatin1(m.modal->metaObject()->className());
        v.focusName = m.focus ? m.focus->objectName() : QString();
        v.cellField = m.inGrid ? m.cellField : QString();
        if (TOrderEditor *e = m_family.orderEditor())
            v.partyPicked = !e->Box_Company->text().isEmpty();
        for (const Document &d : m_aside) {
            if (d.window && m.asideWork.contains(d.windowId) && !m.asideWork.value(d.windowId).isEmpty()
                && m.asideWork.value(d.windowId) != d.startWork)
                v.asideWork = true;
        }
        return v;
    }

    // The document starts (the window opened, a save stored it, a new one was begun): what it
    // starts with is what typed work is measured against, and its number is the drawn one.
    void startDocument(const Moment &m)
    {
        m_doc.window = m.familyWindow;
        m_doc.windowId = m.familyId;
        m_doc.startWork = m.work;
        m_doc.drawnNumber = WidgetText(m_family.numberBox());
        m_doc.numberTyped = false;
    }

    // The walk went over to another window: the document of the one it leaves waits aside, and
    // the one it comes back to goes on where it was.
    void switchDocument(const Moment &after)
    {
        m_aside.removeIf([](const Document &d) { return !d.window; });
        if (m_doc.window)
            m_aside << m_doc;
        for (qsizetype i = 0; i < m_aside.size(); ++i) {
            if (m_aside.at(i).windowId == after.familyId && m_aside.at(i).window) {
                m_doc = m_aside.takeAt(i);
                return;
            }
        }
        startDocument(after);
    }

    void noteDocumentStart(const Moment *before, const Moment &after)
    {
        if (!before)
            return;
        if (after.familyId != m_doc.windowId || !m_doc.window) {
            switchDocument(after);
            return;
        }
        const bool stored = before->stored != after.stored;
        // The box a save brought up may start the next document as it goes.
        if (before->stored != after.stored && qobject_cast<QMessageBox *>(after.modal.data()))
            m_saveBox = after.modalId;
        const bool newOrder = (before->boxText.contains(u"是否重新开单"_s) || (before->modalId && before->modalId == m_saveBox))
                              && !after.modal;
        // Typed work given up for what the command brings (a copy over it).
        const bool replaced = before->asksDiscard() && !after.modal && after.work != before->work;
        if (stored || newOrder || replaced) {
            startDocument(after);
            return;
        }
        QWidget *number = m_family.numberBox();
        if (number && before->focus && (before->focus == number || number->isAncestorOf(before->focus))
            && before->guarded.value(number) != after.guarded.value(number))
            m_doc.numberTyped = true;
    }

    void trackOpeners(const Moment &after)
    {
        // Closed ones go first.
        while (!m_openers.isEmpty() && (!m_openers.last().shown || !m_openers.last().shown->isVisible()))
            m_openers.removeLast();
        QWidget *top = after.popup ? after.popup.data() : after.modal.data();
        if (top && (m_openers.isEmpty() || m_openers.last().shownId != top) && m_afterKey) {
            Opener o;
            o.shown = top;
            o.shownId = top;
            o.window = m_before.popup ? m_before.popup.data() : m_before.active.data();
            o.focus = m_before.focus;
            o.focusText = m_before.focusText;
            o.cursor = m_before.cursor;
            o.selected = m_before.selected;
            o.fromGrid = m_before.inGrid;
            o.grid = m_before.grid;
            o.key = m_before.key;
            m_openers << o;
        }
    }

    // The guarded amount box the widget is in, if any.
    QWidget *AmountBoxOf(QWidget *w) const
    {
        if (!w)
            return nullptr;
        for (const GuardedBox &g : m_family.guardedBoxes()) {
            if (g.amount && g.box && (w == g.box || g.box->isAncestorOf(w)))
                return g.box;
        }
        return nullptr;
    }

    // ---- the invariants ----------------------------------------------------------------------

    void check(const Moment &b, const Moment &a)
    {
        checkTips(b, a);
        checkFocus(a);
        checkTyped(b, a);
        checkReturn(b, a);
        checkGrid(b, a);
        checkBackInGrid(b, a);
        checkNewLine(b, a);
        checkRefusal(b, a);
        checkFooter(a);
        checkHeader(b, a);
        checkAmountLeft(b, a);
        checkAmountEntered(b, a);
        checkPickWord(b, a);
        checkUnsaved(b, a);
        checkReplaced(b, a);
        checkChildReturn(b, a);
        checkCloseKey(b, a);
        checkModalKeys(b, a);
        checkTrap(b, a);
        checkNothingToSave(b, a);
        checkBoxEntered(b, a);
        checkBackAfterQuestion(b, a);
        checkRoundTrip(b, a);
        checkEnterKeepsCaret(b, a);
        checkLinePick(b, a);
        checkSaved(b, a);
    }

    void checkTips(const Moment &b, const Moment &a)
    {
        if (a.tips != KeyTipLevel::None && b.tips == KeyTipLevel::None && b.key != u"Alt" && b.key != u"F10")
            fail(u"tips"_s, u"the ribbon's key tips show after %1"_s.arg(b.key));
    }

    void checkFocus(const Moment &a)
    {
        QWidget *fw = a.focus;
        Ribbon *ribbon = m_main.dxRibbon1;
        const bool tips = a.tips != KeyTipLevel::None;
        // The walk's window is gone and nothing else is open: the main window alone, where the
        // ribbon is all there is to focus.
        const bool mainAlone = !a.popup && !a.modal && a.active == &m_main && m_main.ChildWindows().isEmpty();
        if (mainAlone)
            return;
        if (fw && ribbon && (fw == ribbon || ribbon->isAncestorOf(fw)) && !tips) {
            fail(u"focus"_s, u"the focus is on the ribbon (%1) while no key tip shows"_s.arg(Describe(fw)));
            return;
        }
        if (!fw) {
            // A window of text alone (关于我们) takes its keys itself.
            const QList<QWidget *> parts = a.active ? a.active->findChildren<QWidget *>() : QList<QWidget *>();
            if (std::none_of(parts.cbegin(), parts.cend(), [](QWidget *w) {
                    return w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
                }))
                return;
            fail(u"focus"_s, u"no control has the focus (active window %1)"_s.arg(WindowTitleOf(a.active)));
            return;
        }
        if (!fw->isVisible() || !fw->isEnabled()) {
            fail(u"focus"_s, u"the focus is on %1, which is %2"_s.arg(Describe(fw), fw->isVisible() ? u"disabled"_s
                                                                                                     : u"hidden"_s));
            return;
        }
        // A menu takes the keys, with the focus or leaving it where the menu was opened.
        const bool menu = qobject_cast<QMenu *>(a.popup.data()) != nullptr;
        QWidget *top = a.popup && !menu ? a.popup.data() : a.active.data();
        // A menu opened in a picker leaves the focus in the picker.
        const bool underMenu = menu && (fw == a.popup || (fw->window()->windowType() == Qt::Popup
                                                          && fw->window()->isVisible()));
        if (fw->window() != top && !underMenu) {
            fail(u"focus"_s, u"the focus is on %1 in window %2, not in the active window %3"_s.arg(
                                 Describe(fw), WindowTitleOf(fw), WindowTitleOf(top)));
            return;
        }
        if (top == &m_main && !tips && !underMenu) {
            QMdiSubWindow *sub = m_main.MdiArea->activeSubWindow();
            if (!sub || !sub->isAncestorOf(fw)) {
                fail(u"focus"_s, u"the focus is on %1, outside the active child window %2"_s.arg(
                                     Describe(fw), sub ? sub->windowTitle() : u"(none)"_s));
                return;
            }
            // The window itself is no place to type while it has controls to take the focus.
            const QList<QWidget *> parts = fw == sub->widget() ? fw->findChildren<QWidget *>() : QList<QWidget *>();
            if (std::any_of(parts.cbegin(), parts.cend(), [](QWidget *w) {
                    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
                }))
                fail(u"focus"_s, u"the focus rests on the child window %1 itself, on none of its controls"_s.arg(
                                     Describe(fw)));
        }
    }

    void checkTyped(const Moment &b, const Moment &a)
    {
        // Alt and a letter is a command, never text.
        if (b.key.startsWith(u"A-"_s) && b.key.size() == 3 && b.focus == a.focus && b.focus
            && WidgetText(a.focus).size() > b.focusText.size()
            && WidgetText(a.focus).contains(b.key.at(2)) && !b.focusText.contains(b.key.at(2))) {
            fail(u"typed"_s, u"%1 typed \"%2\" into %3"_s.arg(b.key, b.key.mid(2), Describe(a.focus)));
            return;
        }
        // A box only picked from takes a typed character as its picker's search word: the
        // picker opens (the character's landing in its search box is checked below). A locked
        // box (a stored voucher's) takes none.
        auto *pickOnly = qobject_cast<TDropDownBox *>(b.focus.data());
        if (pickOnly && !pickOnly->textEditable() && pickOnly->popupControl() && pickOnly->isEnabled()
            && !pickOnly->isLocked()
            && IsCharacterKey(b.key) && b.key != u" " && !b.popupId && b.tips == KeyTipLevel::None
            && b.modalId == a.modalId && !a.popup) {
            fail(u"typed"_s, u"\"%1\" typed into %2, a box only picked from, opened no picker"_s.arg(
                                 b.key, Describe(pickOnly)));
            return;
        }
        // A menu takes the keys (its items' letters), never text.
        if (!IsCharacterKey(b.key) || b.tips != KeyTipLevel::None || b.modalId != a.modalId
            || (b.popupId && b.popupId != a.popupId) || b.box
            || qobject_cast<QMenu *>(b.popup.data()))
            return;
        // A box it opened takes what was typed (a cell's picker, a cell editor).
        QLineEdit *box = TypingBox(a.focus);
        if (!box && a.popup)
            box = TypingBox(a.popup->focusWidget());
        if (!box || box->isReadOnly() || !box->isVisible() || box->hasAcceptableInput() == false)
            return;
        // A mask places characters by its own positions.
        if (!box->inputMask().isEmpty())
            return;
        // A validator may refuse the character: the text then stays as it was (a cell's editor
        // opened by the key shows the cell's text).
        if (box->validator()) {
            QString alone(b.key.at(0));
            int pos = 1;
            const bool refused = box->validator()->validate(alone, pos) == QValidator::Invalid;
            if (refused || (box == b.focus.data() && box->text() == b.focusText))
                return;
        }
        if (box == b.focus.data() && b.focusText.size() >= box->maxLength())
            return;
        const QChar c = b.key.at(0);
        const int caret = box->cursorPosition();
        if (caret <= 0 || box->text().at(caret - 1) != c)
            fail(u"typed"_s, u"\"%1\" did not reach %2 (its text is \"%3\")"_s.arg(c).arg(Describe(box), box->text()));
    }

    void checkReturn(const Moment &b, const Moment &a)
    {
        if (b.key != u"Esc" || b.tips != KeyTipLevel::None || m_openers.isEmpty())
            return;
        const Opener &o = m_openers.last();
        // The popup Esc closed: back to the control it dropped down from.
        if (b.popupId && !a.popupId && o.shownId == b.popupId) {
            QWidget *fw = a.focus;
            const bool back = o.fromGrid ? (o.grid && fw && (fw == o.grid || o.grid->isAncestorOf(fw)))
                                         : (fw && fw == o.focus);
            if (!back && !a.modal)
                fail(u"return"_s, u"Esc closed the picker of %1, and the focus went to %2"_s.arg(
                                      Describe(o.focus), Describe(fw)));
            return;
        }
        // A dialog or box Esc closed: back in the window it came from, while that one is open.
        const bool modalClosed = b.modalId && (!b.modal || !b.modal->isVisible());
        if (modalClosed && !a.popup && o.shownId == b.modalId && o.window && o.window->isVisible()
            && !QApplication::activePopupWidget()) {
            QWidget *top = o.window->window();
            if (a.active != top)
                fail(u"return"_s, u"Esc closed %1, and window %2 is active instead of %3"_s.arg(
                                      b.modalTitle, WindowTitleOf(a.active), WindowTitleOf(top)));
        }
    }

    void checkGrid(const Moment &b, const Moment &a)
    {
        static const QStringList moves = {u"Tab"_s, u"S-Tab"_s, u"Enter"_s, u"Up"_s, u"Down"_s, u"Left"_s, u"Right"_s};
        if (!b.inGrid || b.popupId || b.modalId != a.modalId || b.tips != KeyTipLevel::None || !moves.contains(b.key))
            return;
        if (b.key == u"S-Tab" && b.firstCell)
            return;
        // A refused value's message, or the cell's own picker, is where the key may lead.
        if (qobject_cast<QMessageBox *>(TopModal()) || a.popup)
            return;
        GridView *grid = b.grid;
        QWidget *fw = a.focus;
        if (!grid || !fw || !(fw == grid || grid->isAncestorOf(fw)))
            fail(u"grid"_s, u"%1 in the line grid's cell %2 took the focus out of the grid, to %3"_s.arg(
                                b.key, b.cellField, Describe(fw)));
    }

    // A box a move in the line grid brought up (a refused value's message) gives the focus back to
    // the grid once answered.
    void checkBackInGrid(const Moment &b, const Moment &a)
    {
        static const QStringList moves = {u"Tab"_s, u"S-Tab"_s, u"Enter"_s, u"Up"_s, u"Down"_s, u"Left"_s, u"Right"_s};
        if (!b.box || a.modalId == b.modalId || a.modal || a.popup
            || m_openers.isEmpty())
            return;
        const Opener &o = m_openers.last();
        if (o.shownId != b.modalId || !o.fromGrid || !moves.contains(o.key) || !o.grid || !o.grid->isVisible()
            || !o.window || a.active != o.window->window())
            return;
        QWidget *fw = a.focus;
        if (!fw || !(fw == o.grid || o.grid->isAncestorOf(fw)))
            fail(u"return"_s, u"%1 answered the box \"%2\" that %3 in the line grid brought up, and the focus went to %4"_s.arg(
                                  b.key, b.boxText, o.key, Describe(fw)));
    }

    // 添加 gives the new line's code cell the focus, its picker one drop-down away.
    void checkNewLine(const Moment &b, const Moment &a)
    {
        TOrderEditor *e = m_family.orderEditor();
        if (b.key != u"A-a" || b.popupId || b.modalId != a.modalId || a.popup || b.tips != KeyTipLevel::None || !e
            || !b.focus || !e->isAncestorOf(b.focus) || !e->SpBtAdd->isEnabled() || !e->SpBtAdd->isVisible()
            || e->window() != a.active || qobject_cast<QMessageBox *>(a.modal.data()))
            return;
        GridView *grid = e->cxGDBTV_D1;
        QWidget *fw = a.focus;
        const QModelIndex current = grid->treeView()->currentIndex();
        const int lastRow = grid->dataRowCount() - 1;
        if (!fw || !grid->isAncestorOf(fw) || grid->focusedSourceRow() != grid->sourceRowAt(lastRow)
            || grid->shownFields().value(current.column()) != u"tablecode"_s)
            fail(u"grid"_s, u"添加 left the focus on %1, not in the new line's code cell (cell %2 of line %3 of %4)"_s.arg(
                                Describe(fw), grid->shownFields().value(current.column()))
                                .arg(grid->focusedSourceRow() + 1)
                                .arg(lastRow + 1));
    }

    // The footer's 数量 counts the lines of the order: the blank ones are none of them.
    void checkFooter(const Moment &a)
    {
        TOrderEditor *e = m_family.orderEditor();
        if (!e)
            return;
        const QVariant footer = e->cxGDBTV_D1->footerValue(u"qty"_s);
        if (!footer.isValid())
            return;
        const MemTable &lines = e->FDM_Detail1;
        const QList<int> counted = CountedLines(e);
        double qty = 0;
        for (int r : counted)
            qty += lines.valueAt(r, u"qty"_s).toDouble();
        if (std::abs(footer.toDouble() - qty) > 1e-9 && Tracing()) {
            const QStringList keys = {e->values().keyField, e->values().lineKeyField};
            std::fprintf(stderr, "fresh: %s\n", FreshLines().value(&lines).join(u',').toUtf8().constData());
            for (int r = 0; r < lines.recordCount(); ++r)
                std::fprintf(stderr, "row %d: %s\n", r, LineValues(lines, r, keys).join(u',').toUtf8().constData());
        }
        if (std::abs(footer.toDouble() - qty) > 1e-9)
            fail(u"footer"_s, u"the footer's 数量 shows %1, the lines of the order hold %2 (%3 of %4 lines blank)"_s.arg(
                                  footer.toString(), QString::number(qty))
                                  .arg(lines.recordCount() - counted.size())
                                  .arg(lines.recordCount()));
    }

    void checkRefusal(const Moment &b, const Moment &a)
    {
        // A round trip away from the window and back (the key tips, another child window, a
        // minimise) leaves no cell: the value is told when the cell is left on coming back.
        if (!b.cellRefused || b.key == u"Esc" || IsTextEditingKey(b.key) || b.tips != KeyTipLevel::None
            || RoundTripStep(b))
            return;
        if (qobject_cast<QMessageBox *>(a.modal.data()))
            return;
        static const QStringList leaving = {u"Tab"_s, u"S-Tab"_s, u"Enter"_s, u"Up"_s, u"Down"_s,
                                            u"A-s"_s,  u"A-a"_s,   u"C-p"_s,   u"F2"_s, u"C-Enter"_s};
        const bool stillThere = a.focus == b.focus && b.focus && b.focus->isVisible();
        // Ctrl+Enter is no command of a line cell: where it leaves everything as it was, the
        // cell was not left.
        if (b.key == u"C-Enter" && stillThere && !a.popup && a.modalId == b.modalId)
            return;
        if (leaving.contains(b.key) || !stillThere)
            fail(u"refusal"_s, u"the cell %1 holds \"%2\", which it cannot take, and %3 %4 without its message"_s.arg(
                                   b.cellField, b.cellText, b.key,
                                   stillThere ? u"left it standing"_s : u"left it"_s));
    }

    void checkHeader(const Moment &b, const Moment &a)
    {
        if (b.stored != a.stored || b.familyId != a.familyId)
            return;   // saved or opened anew: the next document starts with boxes of its own
        // A new order, or one a command brings in over typed work given up.
        if (b.boxText.contains(u"是否重新开单"_s) || b.asksDiscard()
            || (b.modalId && b.modalId == m_saveBox))
            return;
        for (const GuardedBox &g : m_family.guardedBoxes()) {
            QWidget *box = g.box;
            if (!box || !g.keyed || !b.guarded.contains(box) || !a.guarded.contains(box))
                continue;
            const QString was = b.guarded.value(box);
            const QString now = a.guarded.value(box);
            if (was == now)
                continue;
            QWidget *fw = b.focus;
            if (fw && (fw == box || box->isAncestorOf(fw)))
                continue;
            if (g.amount && AmountAsLeft(was) == now)
                continue;
            // Its own picker, or a picker whose pick writes it too.
            bool picked = false;
            for (const Opener &o : m_openers) {
                if (o.shownId && (o.shownId == b.popupId || o.shownId == b.modalId)) {
                    QWidget *from = o.focus;
                    picked = from && (from == box || box->isAncestorOf(from));
                    for (const QPointer<QWidget> &p : g.pickedBy)
                        picked = picked || (from && p && (from == p || p->isAncestorOf(from)));
                }
            }
            if (picked)
                continue;
            fail(u"header"_s, u"%1 changed from \"%2\" to \"%3\" at %4 while the focus was on %5"_s.arg(
                                  g.name, was, now, b.key, Describe(fw)));
            return;
        }
    }

    // An order's amount box the key left holds what the keys typed into it, or 0 where that was
    // no amount it may hold (a voucher reads its amount at the save).
    void checkAmountLeft(const Moment &b, const Moment &a)
    {
        TOrderEditor *e = m_family.orderEditor();
        if (!e || b.stored != a.stored || b.familyId != a.familyId || a.modalId != b.modalId || a.popup
            || b.tips != KeyTipLevel::None)
            return;
        for (const GuardedBox &g : m_family.guardedBoxes()) {
            QWidget *box = g.box;
            const auto within = [box](QWidget *w) { return w && (w == box || box->isAncestorOf(w)); };
            if (!g.amount || !box || !e->isAncestorOf(box) || !within(b.focus) || within(a.focus) || !b.guarded.contains(box))
                continue;
            const QString typed = b.guarded.value(box);
            const QString now = WidgetText(box);
            if (now != AmountAsLeft(typed)) {
                fail(u"amount"_s, u"%1 left %2 holding \"%3\" after \"%4\" was typed (it should hold \"%5\")"_s.arg(
                                      b.key, g.name, now, typed, AmountAsLeft(typed)));
                return;
            }
        }
    }

    // An amount box entered from elsewhere (by Tab, Enter, its shortcut, or a box answered) has
    // its text selected: the digits typed next replace it. The walk follows the digits it typed from the entry on, and the box
    // must hold exactly them; any other key ends the following.
    void checkAmountEntered(const Moment &b, const Moment &a)
    {
        // Where the focus stood before the key, or before the box the key answered.
        QWidget *from = b.focus;
        if (b.box && !m_openers.isEmpty() && m_openers.last().shownId == b.modalId)
            from = m_openers.last().focus;
        QWidget *was = AmountBoxOf(from);
        QWidget *now = AmountBoxOf(a.focus);
        // A window the key opened (业务收款 from a list) may open into its amount box.
        const bool opened = a.familyId != b.familyId && a.familyWindow && a.modal == a.familyWindow.data();
        const bool quiet = !b.popupId && !a.popupId && b.tips == KeyTipLevel::None && a.tips == KeyTipLevel::None
                           && b.stored == a.stored;
        QLineEdit *typing = TypingBox(a.focus);
        // Coming back from a round trip (another child window and back) enters nothing: the box
        // is as it was left (the return rule).
        if (now && now != was && quiet && !RoundTripStep(b) && (b.familyId == a.familyId || opened) && typing
            && !typing->isReadOnly()
            && a.active == now->window() && !qobject_cast<QMessageBox *>(a.modal.data())) {
            m_amountEntered = now;
            m_amountTyped.clear();
            return;
        }
        if (!m_amountEntered)
            return;
        const bool digit = b.key.size() == 1 && b.key.at(0).isDigit();
        if (!quiet || b.familyId != a.familyId || !digit || b.modalId != a.modalId || now != m_amountEntered.data()
            || AmountBoxOf(b.focus) != now) {
            m_amountEntered = nullptr;
            return;
        }
        m_amountTyped += b.key;
        const QString text = WidgetText(now);
        if (text != m_amountTyped) {
            fail(u"amount"_s, u"the amount box %1, entered by a key, holds \"%2\" after the digits \"%3\" were typed into it"_s.arg(
                                  Describe(now), text, m_amountTyped));
            m_amountEntered = nullptr;
        }
    }

    // The pickers that take rows into the order's lines, F2's products and 待外协明细's sales
    // lines: the word typed where the focus starts is the search word, so each row taken holds
    // it, and a word no row holds takes none, whatever Ctrl+Enter or Enter does. The walk
    // follows words typed from the picker's opening, while no other key intervenes.
    static const PickSource *PickSourceOf(const QWidget *dialog)
    {
        for (const PickSource &p : PickSources()) {
            if (dialog && dialog->inherits(p.dialogClass))
                return &p;
        }
        return nullptr;
    }

    QStringList LineKeys(const QString &field) const
    {
        TOrderEditor *e = m_family.orderEditor();
        if (!e || e->FDM_Detail1.fieldIndex(field) < 0)
            return {};
        QStringList keys;
        for (int r = 0; r < e->FDM_Detail1.recordCount(); ++r)
            keys << e->FDM_Detail1.textAt(r, e->FDM_Detail1.fieldIndex(field));
        return keys;
    }

    void checkPickWord(const Moment &b, const Moment &a)
    {
        const PickSource *opened = a.modalId != b.modalId && !a.popup ? PickSourceOf(a.modal) : nullptr;
        if (opened) {
            m_pickDialog = a.modalId;
            m_pickSource = opened;
            m_pickWord.clear();
            m_pickLines = m_lineKeysBefore.value(opened->lineField);
            // A word left in a box from before is no part of what the walk knows.
            m_pickFollowed = true;
            for (QLineEdit *box : a.modal->findChildren<QLineEdit *>())
                m_pickFollowed = m_pickFollowed && (box->text().isEmpty() || !box->isVisible());
            return;
        }
        if (!m_pickDialog || b.modalId != m_pickDialog)
            return;
        const bool closed = a.modalId != m_pickDialog;
        if (IsCharacterKey(b.key) && b.key != u" " && !b.popupId && !closed)
            m_pickWord += b.key;
        else if (b.key == u"BS" && !closed)
            m_pickWord.chop(1);
        else if (b.key != u"C-Enter" && b.key != u"Enter")
            m_pickFollowed = false;
        const QStringList now = LineKeys(m_pickSource->lineField);
        if (m_pickFollowed && !m_pickWord.isEmpty()) {
            // The rows this key took: the lines' keys beyond those before it.
            QStringList taken = now;
            for (const QString &k : std::as_const(m_pickLines))
                taken.removeOne(k);
            const bool none = !m_pickSource->anyHolds(m_pickWord);
            for (const QString &k : std::as_const(taken)) {
                if (none || !m_pickSource->rowHolds(k, m_pickWord)) {
                    fail(u"pick"_s, u"\"%1\" typed into %2, and %3 took %4 %5 into the order, %6"_s.arg(
                                        m_pickWord, m_pickSource->name, b.key, m_pickSource->lineField, k,
                                        none ? u"though no row holds the word"_s : u"which does not hold the word"_s));
                    return;
                }
            }
        }
        m_pickLines = now;
        if (closed)
            m_pickDialog = nullptr;
    }

    // The category editor's 取消退出 gives the typed work up without a question, pressed by
    // Enter or Space where it has the focus or by its Alt+C.
    static bool GivesUpTheCategory(const Moment &b)
    {
        if (b.familyTitle != u"分类资料"_s)
            return false;
        return b.key == u"A-c"_s
               || (b.focusButton == u"取消退出(&C)"_s && (b.key == u"Enter"_s || b.key == u"Space"_s));
    }

    void checkUnsaved(const Moment &b, const Moment &a)
    {
        // Closed: gone, or hidden until its workers end (another window of the family over it
        // is no closing).
        const bool closed = !b.familyWindow || !b.familyWindow->isVisible();
        if (!b.familyId || !closed || !b.typedWork)
            return;
        if (b.stored != a.stored)
            return;   // saved, then closed by the save
        if (b.asksDiscard() || GivesUpTheCategory(b))
            return;
        fail(u"unsaved"_s, u"%1 closed the window %2 with typed work, without asking \"单据尚未保存，是否放弃？\""_s.arg(
                               b.key, b.familyTitle));
    }

    // A window the walk left holds its typed work until the operator gives it up: a command of
    // another window (a list's 复制单据) that brings a document into it asks first. What it
    // holds after such a command is a document of its own.
    void checkReplaced(const Moment &b, const Moment &a)
    {
        if (b.stored != a.stored)
            return;
        for (Document &d : m_aside) {
            if (!d.window || !b.asideWork.contains(d.windowId))
                continue;
            const QString was = b.asideWork.value(d.windowId);
            const QString now = m_family.workStateOf(d.window);
            if (was == now)
                continue;
            if (was != d.startWork && !was.isEmpty() && !b.asksDiscard()) {
                fail(u"unsaved"_s, u"%1 replaced the typed work of the window %2, without asking \"单据尚未保存，是否放弃？\""_s.arg(
                                       b.key, DocumentTitle(d.window)));
                return;
            }
            d.startWork = now;
            d.drawnNumber.clear();
            d.numberTyped = false;
        }
    }

    // A child window the walk left for another, brought forward again by Ctrl+Tab, has the
    // focus where the walk left it (where the menu or box the walk left it by was opened from).
    void checkChildReturn(const Moment &b, const Moment &a)
    {
        if (b.childId != a.childId && b.child) {
            // A place gone on the way (a cell's editor closed) is no place to come back to.
            QWidget *place = m_openers.isEmpty() ? b.focus.data() : m_openers.first().focus.data();
            if (place && b.child->isAncestorOf(place))
                m_childPlaces.insert(b.childId, place);
            else
                m_childPlaces.remove(b.childId);
        }
        const bool switched = b.key == u"C-Tab" || b.key == u"S-C-Tab";
        if (!switched || b.childId == a.childId || !a.child || b.popupId || b.modalId || a.popup || a.modal
            || a.tips != KeyTipLevel::None)
            return;
        QWidget *place = m_childPlaces.value(a.childId);
        if (!place || !place->isVisible() || !place->isEnabled() || a.focus == place)
            return;
        fail(u"return"_s, u"%1 brought %2 forward with the focus on %3; the walk left it on %4"_s.arg(
                              b.key, DocumentTitle(a.child->widget()), Describe(a.focus), Describe(place)));
    }

    // A box the key entered from another control (Tab, Shift+Tab, Enter or a shortcut) has its
    // text selected, so the characters typed next replace it: while the walk types into it and
    // nothing else happens, it holds just them. Grid cells keep their own rule (the grid), boxes
    // only picked from open their picker, and a box a mask or validator shapes is left alone.
    static bool PlainTypingBox(QWidget *w)
    {
        QLineEdit *box = TypingBox(w);
        if (!box || box->isReadOnly() || !box->inputMask().isEmpty() || box->validator() || GridOf(w))
            return false;
        auto *drop = qobject_cast<TDropDownBox *>(box);
        return !drop || (drop->textEditable() && !drop->popupControl());
    }

    void checkBoxEntered(const Moment &b, const Moment &a)
    {
        static const QStringList entering = {u"Tab"_s, u"S-Tab"_s, u"Enter"_s};
        const bool quiet = !b.popupId && !a.popupId && b.modalId == a.modalId && b.tips == KeyTipLevel::None
                           && a.tips == KeyTipLevel::None && b.stored == a.stored && b.familyId == a.familyId
                           && !b.box;
        // A dialog the key opened opens on its first box, its text selected. Opened: never seen
        // before (a dialog a box or picker closed over is come back to).
        const bool opened = a.modal && !m_seenModals.contains(a.modalId);
        if (a.modalId)
            m_seenModals.insert(a.modalId);
        if (opened && !b.box && !b.popupId && !qobject_cast<QMessageBox *>(a.modal.data()) && !a.popup
            && a.focus && a.focus->window() == a.modal.data()
            && !checkOpenedOn(u"%1 opened %2"_s.arg(b.key, a.modalTitle), a.modal, a.focus))
            return;
        // So does a child window a key opened, on the box it opens on.
        const bool childOpened = a.child && !m_seenChildren.contains(a.childId) && !a.modal;
        if (a.childId)
            m_seenChildren.insert(a.childId);
        if (childOpened && !a.popup && a.focus && a.child->isAncestorOf(a.focus)
            && !checkOpenedOn(u"%1 opened %2"_s.arg(b.key, a.child->windowTitle()), a.child->widget(), a.focus))
            return;
        const bool byKey = entering.contains(b.key) || (b.key.startsWith(u"A-"_s) && b.key.size() == 3);
        if (quiet && byKey && a.focus && a.focus != b.focus && PlainTypingBox(a.focus)) {
            m_boxEntered = a.focus;
            m_boxTyped.clear();
            return;
        }
        if (!m_boxEntered)
            return;
        QLineEdit *box = TypingBox(m_boxEntered);
        const bool character = IsCharacterKey(b.key) && b.key != u" ";
        if (!quiet || !character || b.focus != m_boxEntered.data() || a.focus != m_boxEntered.data() || !box
            || m_boxTyped.size() >= box->maxLength()) {
            m_boxEntered = nullptr;
            return;
        }
        m_boxTyped += b.key;
        if (box->text() != m_boxTyped) {
            fail(u"typed"_s, u"the box %1, entered by a key, holds \"%2\" after \"%3\" was typed into it"_s.arg(
                                 Describe(box), box->text(), m_boxTyped));
            m_boxEntered = nullptr;
        }
    }

    // A question answered so that the window stays (否 to "单据尚未保存，是否放弃？") gives the
    // focus back to the box that held it with its text, caret and selection as they were: the
    // next key lands where the operator left off. Judged by what was recorded while the question
    // was up, never through the question itself (gone by now).
    void checkBackAfterQuestion(const Moment &b, const Moment &a)
    {
        if (!b.asksDiscard() || a.modalId == b.modalId || a.modal || a.popup || m_openers.isEmpty())
            return;
        const Opener &o = m_openers.last();
        if (o.shownId != b.modalId || !o.focus || a.focus != o.focus.data() || a.work != b.work
            || !TypingBox(o.focus))
            return;
        QLineEdit *box = TypingBox(o.focus);
        if (box->text() != o.focusText || box->cursorPosition() != o.cursor || box->selectedText() != o.selected)
            fail(u"return"_s, u"after \"%1\" answered the question, %2 holds \"%3\" with the caret at %4 and \"%5\" selected; "
                              "it was left holding \"%6\" with the caret at %7 and \"%8\" selected"_s.arg(
                                  b.key, Describe(box), box->text(), QString::number(box->cursorPosition()),
                                  box->selectedText(), o.focusText, QString::number(o.cursor), o.selected));
    }

    // A window or dialog just opened rests where the operator types next: a report with nothing
    // counted on a condition, a box with its text selected. `opening` names the opening in the
    // message ("Enter opened 外协资料"); false once it failed.
    bool checkOpenedOn(const QString &opening, QWidget *window, QWidget *focus)
    {
        if (const QString aside = ReportOpenedAside(window, focus); !aside.isEmpty()) {
            fail(u"focus"_s, u"%1 on %2, not on a condition"_s.arg(opening, aside));
            return false;
        }
        QString how;
        if (QWidget *first = WrongOpeningBox(focus, &how)) {
            fail(u"typed"_s, u"%1 on %2 with %3"_s.arg(opening, Describe(first), how));
            return false;
        }
        return true;
    }

    // The box a key leaves the focus in to type: an editable line box (also a cell's editor), not
    // one a mask places characters in or one only picked from. Null for any other focus.
    static QLineEdit *TypingPlace(const Moment &m)
    {
        QLineEdit *box = TypingBox(m.focus);
        if (!box || box->isReadOnly() || !box->isVisible() || !box->inputMask().isEmpty())
            return nullptr;
        if (auto *drop = qobject_cast<TDropDownBox *>(box); drop && !drop->textEditable())
            return nullptr;
        // A cell is typed in only with its editor open.
        if (m.inGrid && !m.cellEditor)
            return nullptr;
        return box;
    }

    // The keys and moves of a round trip: they take the focus out of the window walked in and
    // bring it back, and do nothing else (the key tips woken and left, another child window and
    // back, the window minimised and restored).
    static bool RoundTripStep(const Moment &b)
    {
        if (b.popupId || b.box)
            return false;
        if (b.key == u"Alt"_s || b.key == u"F10"_s || IsWalkMove(b.key))
            return true;
        if (b.key == u"Esc"_s)
            return b.tips != KeyTipLevel::None;
        return (b.key == u"C-Tab"_s || b.key == u"S-C-Tab"_s) && !b.modalId && b.tips == KeyTipLevel::None;
    }

    static QString CaretText(const QString &text, int cursor, const QString &selected)
    {
        return u"\"%1\" with the caret at %2 and \"%3\" selected"_s.arg(text, QString::number(cursor), selected);
    }

    // The focus taken from a box or cell being typed in and brought straight back (round-trip
    // steps alone on the way) finds it still being typed in: the box focused, or the cell's editor
    // open on the same cell, with its text, caret and selection as the operator left them (an
    // amount or date box may hold what it reads instead, as it holds once left). The next
    // character typed then lands at that caret ("typed").
    void checkRoundTrip(const Moment &b, const Moment &a)
    {
        checkTypedAfterTrip(b, a);
        if (!m_trip.on) {
            if (!b.typing || !RoundTripStep(b))
                return;
            // Away: the key tips took the focus, another child window came forward, or the move.
            const bool away = IsWalkMove(b.key) || ((b.key == u"Alt"_s || b.key == u"F10"_s) && a.tips != KeyTipLevel::None)
                              || (b.key.endsWith(u"C-Tab"_s) && a.childId != b.childId);
            if (!away)
                return;
            m_trip = RoundTrip();
            m_trip.on = true;
            m_trip.focus = b.focus;
            m_trip.cell = b.cellEditor;
            m_trip.grid = b.grid;
            m_trip.row = b.cellRow;
            m_trip.field = b.cellField;
            m_trip.text = b.focusText;
            m_trip.cursor = b.cursor;
            m_trip.selected = b.selected;
            m_trip.selectionStart = b.selectionStart;
            m_trip.amount = AmountBoxOf(b.focus) != nullptr;
            m_trip.activeId = b.activeId;
            m_trip.childId = b.childId;
            m_trip.modalId = b.modalId;
            m_trip.familyId = b.familyId;
            m_trip.place = b.cellEditor ? u"the cell %1 of line %2"_s.arg(b.cellField).arg(b.cellRow + 1) : Describe(b.focus);
        } else if (!RoundTripStep(b)) {
            m_trip.on = false;
            return;
        }
        m_trip.keys << b.key;
        // Something else came of it: no round trip.
        if (a.popup || a.modalId != m_trip.modalId || a.stored != b.stored || a.familyId != m_trip.familyId) {
            m_trip.on = false;
            return;
        }
        if (a.tips != KeyTipLevel::None || a.activeId != m_trip.activeId || a.childId != m_trip.childId)
            return;   // still away
        m_trip.on = false;
        const QString way = m_trip.keys.join(u' ');
        const QString left = CaretText(m_trip.text, m_trip.cursor, m_trip.selected);
        QLineEdit *now = TypingBox(a.focus);
        const bool same = m_trip.cell ? a.cellEditor && a.grid == m_trip.grid && a.cellRow == m_trip.row
                                            && a.cellField == m_trip.field && now
                                      : a.focus && a.focus == m_trip.focus.data() && now;
        if (!same) {
            QString where = Describe(a.focus);
            if (a.inGrid)
                where += a.cellEditor ? u" (the editor of the cell %1 of line %2)"_s.arg(a.cellField).arg(a.cellRow + 1)
                                      : u" (the cell %1 of line %2, no editor open)"_s.arg(a.cellField).arg(a.cellRow + 1);
            fail(u"return"_s, u"%1 took the focus from %2, being typed in (%3), and brought it back to %4"_s.arg(
                                  way, m_trip.place, left, where));
            return;
        }
        // A box that reads its text once left holds what it read: an amount as left, a date box
        // its date (a text that is no date yet leaves the date it held).
        if (now->text() != m_trip.text) {
            auto *date = qobject_cast<TDateBox *>(now);
            if ((m_trip.amount && now->text() == AmountAsLeft(m_trip.text))
                || (date && now->text() == TDateBox::DateText(date->date())))
                return;
        }
        if (now->text() != m_trip.text || now->cursorPosition() != m_trip.cursor || now->selectedText() != m_trip.selected) {
            fail(u"return"_s, u"%1 took the focus from %2 and brought it back: it holds %3; it was left holding %4"_s.arg(
                                  way, m_trip.place, CaretText(now->text(), now->cursorPosition(), now->selectedText()),
                                  left));
            return;
        }
        m_afterTrip = m_trip;
        m_afterTrip.box = now;
    }

    // The character typed next in the box come back to lands at its caret, over its selection.
    void checkTypedAfterTrip(const Moment &b, const Moment &a)
    {
        const RoundTrip t = std::exchange(m_afterTrip, RoundTrip());
        QLineEdit *box = t.box;
        if (!box || !IsCharacterKey(b.key) || b.key == u" "_s || TypingBox(b.focus) != box || TypingBox(a.focus) != box
            || b.popupId || a.popup || b.tips != KeyTipLevel::None || a.modalId != b.modalId
            || box->text() == t.text)
            return;
        const int from = t.selected.isEmpty() ? t.cursor : t.selectionStart;
        const QString expected = t.text.left(from) + b.key + t.text.mid(from + t.selected.size());
        if (box->text() != expected)
            fail(u"typed"_s, u"\"%1\" typed into %2 after %3 took the focus from it and brought it back made it \"%4\"; "
                             "it was left holding %5, so it should hold \"%6\""_s.arg(
                                 b.key, t.place, t.keys.join(u' '), box->text(), CaretText(t.text, t.cursor, t.selected),
                                 expected));
    }

    // Enter that leaves the focus in its box with the text as it was (a search run behind the
    // wait window, a command refused) leaves its caret and selection as they were too: the
    // next key lands where the operator left off.
    void checkEnterKeepsCaret(const Moment &b, const Moment &a)
    {
        if (b.key != u"Enter"_s || b.popupId || a.popup || b.box || a.modal || a.modalId != b.modalId
            || b.tips != KeyTipLevel::None || a.tips != KeyTipLevel::None || !b.focus || a.focus != b.focus
            || b.familyId != a.familyId)
            return;
        QLineEdit *box = TypingBox(a.focus);
        if (!box || box->text() != b.focusText)
            return;
        if (box->cursorPosition() != b.cursor || box->selectedText() != b.selected)
            fail(u"return"_s, u"Enter left %1 holding \"%2\" with the caret at %3 and \"%4\" selected; it had the caret "
                              "at %5 and \"%6\" selected"_s.arg(Describe(box), box->text(),
                                                              QString::number(box->cursorPosition()), box->selectedText(),
                                                              QString::number(b.cursor), b.selected));
    }

    // No control keeps the keyboard: from each, Tab, Shift+Tab, F6 or Esc goes somewhere else.
    // The walk notes which of them left the focus where it was, and fails once all four have.
    void checkTrap(const Moment &b, const Moment &a)
    {
        static const QStringList leaving = {u"Tab"_s, u"S-Tab"_s, u"F6"_s, u"Esc"_s};
        if (b.focus != m_trapWidget.data() || !b.focus) {
            m_trapWidget = b.focus;
            m_trapKeys.clear();
        }
        if (!leaving.contains(b.key) || b.popupId || a.popup || b.tips != KeyTipLevel::None
            || a.tips != KeyTipLevel::None || b.modalId != a.modalId || a.focus != b.focus)
            return;
        m_trapKeys.insert(b.key);
        if (m_trapKeys.size() == leaving.size())
            fail(u"focus"_s, u"%1 keeps the keyboard: Tab, Shift+Tab, F6 and Esc all left the focus on it"_s.arg(
                                 Describe(b.focus)));
    }

    // A key typed in a modal dialog acts in that dialog: the main window's child windows
    // behind it stay as they were (Ctrl+Tab switches the dialog's own tabs, if any).
    void checkModalKeys(const Moment &b, const Moment &a)
    {
        // The main window minimised under the dialog and restored may come back with no child
        // window active until it is active itself: no key of the dialog.
        if (b.modalId && b.modalId == a.modalId && b.childId != a.childId && !IsWalkMove(b.key))
            fail(u"focus"_s, u"%1 in the dialog %2 switched the main window's child window behind it"_s.arg(
                                 b.key, b.modalTitle));
    }

    // A document stored by its save, which can save nothing more (its save button off), takes
    // no typing into its amount: what is typed there could never be stored.
    void checkNothingToSave(const Moment &b, const Moment &a)
    {
        if (!IsCharacterKey(b.key) || b.familyId != a.familyId || !b.familyWindow || !b.work.isEmpty()
            || b.stored != a.stored || b.popupId || a.popup || b.modalId != a.modalId)
            return;
        QWidget *box = AmountBoxOf(b.focus);
        if (box && b.guarded.contains(box) && b.guarded.value(box) != WidgetText(box))
            fail(u"typed"_s, u"\"%1\" changed %2 of a document that can save nothing more (\"%3\" to \"%4\")"_s.arg(
                                 b.key, Describe(box), b.guarded.value(box), WidgetText(box)));
    }

    // Ctrl+F4 closes the window (asking over typed work); it is no F4 and opens no picker.
    void checkCloseKey(const Moment &b, const Moment &a)
    {
        if (b.key == u"C-F4" && !b.popupId && a.popup && !qobject_cast<QMenu *>(a.popup.data())
            && b.tips == KeyTipLevel::None)
            fail(u"close"_s, u"Ctrl+F4 on %1 opened a picker"_s.arg(Describe(b.focus)));
    }

    // A product cell's picker: picking the product the line holds leaves the line as it was;
    // 清空数据 empties the line's product and keeps what was typed besides (数量, the sizes).
    QString LineField(int row, const QString &field) const
    {
        TOrderEditor *e = m_family.orderEditor();
        const MemTable *t = e ? &e->FDM_Detail1 : nullptr;
        const int f = t ? t->fieldIndex(field) : -1;
        if (f < 0 || row < 0 || row >= t->recordCount())
            return QString();
        const QString text = t->textAt(row, f).trimmed();
        bool number = false;
        return text.toDouble(&number) == 0 && number && t->field(f).type != MemFieldType::Text ? QString() : text;
    }

    void checkLinePick(const Moment &b, const Moment &a)
    {
        TOrderEditor *e = m_family.orderEditor();
        GridView *grid = e ? e->cxGDBTV_D1 : nullptr;
        if (!grid || b.familyId != a.familyId) {
            m_linePicker = nullptr;
            return;
        }
        // The picker opens from a product cell: the line as it was then.
        if (!m_linePicker && !b.popupId && a.popup && b.inGrid
            && (b.cellField == u"tablecode" || b.cellField == u"name")) {
            m_linePicker = a.popupId;
            m_pickRow = grid->focusedSourceRow();
            m_pickLineBefore = LineValues(e->FDM_Detail1, m_pickRow, {e->values().keyField, e->values().lineKeyField});
            m_pickGoods = LineField(m_pickRow, u"goodsid"_s);
            m_pickTyped.clear();
            for (const QString &f : TypedLineFields())
                m_pickTyped << LineField(m_pickRow, f);
            // Opened by F4 alone, the picker stands on the line's own product.
            m_pickUntouched = b.key == u"F4";
            return;
        }
        if (!m_linePicker || b.popupId != m_linePicker)
            return;
        if (a.popupId == m_linePicker) {
            if (b.key != u"C-Enter")
                m_pickUntouched = false;
            return;
        }
        // Closed: by which key, on what.
        m_linePicker = nullptr;
        if (m_pickRow < 0 || m_pickRow >= e->FDM_Detail1.recordCount() || a.modal)
            return;
        const bool cleared = (b.key == u"Enter" || b.key == u"Space") && b.focus
                             && b.focus->objectName() == u"SpBtClear";
        if (cleared) {
            for (const QString &f : ProductFields()) {
                if (!LineField(m_pickRow, f).isEmpty()) {
                    fail(u"pick"_s, u"清空数据 left the line's %1 holding \"%2\""_s.arg(f, LineField(m_pickRow, f)));
                    return;
                }
            }
            for (int i = 0; i < TypedLineFields().size(); ++i) {
                const QString f = TypedLineFields().at(i);
                if (LineField(m_pickRow, f) != m_pickTyped.value(i)) {
                    fail(u"pick"_s, u"清空数据 changed the line's %1 from \"%2\" to \"%3\""_s.arg(
                                        f, m_pickTyped.value(i), LineField(m_pickRow, f)));
                    return;
                }
            }
            return;
        }
        if (m_pickUntouched && b.key == u"C-Enter" && !m_pickGoods.isEmpty()
            && LineField(m_pickRow, u"goodsid"_s) != m_pickGoods) {
            fail(u"pick"_s, u"F4 then Ctrl+Enter on the line of product %1 put product %2 in its place"_s.arg(
                                m_pickGoods, LineField(m_pickRow, u"goodsid"_s)));
            return;
        }
        if (m_pickGoods.isEmpty() || LineField(m_pickRow, u"goodsid"_s) != m_pickGoods)
            return;
        const QStringList now = LineValues(e->FDM_Detail1, m_pickRow, {e->values().keyField, e->values().lineKeyField});
        if (now != m_pickLineBefore)
            fail(u"pick"_s, u"%1 on the picker of the line's own product changed the line from\n      %2\n    to\n      %3"_s.arg(
                                b.key, m_pickLineBefore.join(u','), now.join(u',')));
    }

    void checkSaved(const Moment &b, const Moment &a)
    {
        if (b.stored == a.stored || b.shown.isEmpty())
            return;
        const QString stored = m_family.storedDocument();
        if (Tracing())
            std::fprintf(stderr, "  saved: %s\n", stored.toUtf8().constData());
        if (stored != b.shown) {
            fail(u"saved"_s, u"the window showed\n      %1\n    and the save stored\n      %2"_s.arg(b.shown, stored));
            return;
        }
        if (const QString fault = m_family.storedFault(); !fault.isEmpty()) {
            fail(u"saved"_s, fault + u"\n      stored: "_s + stored);
            return;
        }
        if (!m_doc.numberTyped && !m_doc.drawnNumber.isEmpty() && !stored.contains(u"编号="_s + m_doc.drawnNumber + u';'))
            fail(u"saved"_s, u"the number drawn was %1, none was typed, and the save stored\n      %2"_s.arg(
                                 m_doc.drawnNumber, stored));
    }

    WalkFamily &m_family;
    TFrm_Main &m_main;
    KeySource m_source;
    bool m_mayRunTips = false;
    QEventLoop m_loop;
    WalkOutcome m_outcome;
    Phase m_phase = Phase::Open;
    QElapsedTimer m_clock;
    int m_quiet = 0;
    QList<QWidget *> m_lastQuiet;
    int m_keyCode = 0;
    bool m_afterKey = false;
    LineWatch m_lines;
    Moment m_before;
    QList<Opener> m_openers;
    Document m_doc;               // the document of the window the walk stands in
    QList<Document> m_aside;      // those of the windows it left open
    QHash<const QWidget *, QPointer<QWidget>> m_childPlaces;   // where the walk left each child window
    const QWidget *m_saveBox = nullptr;
    const QWidget *m_pickDialog = nullptr;   // compared only: the picker followed
    const PickSource *m_pickSource = nullptr;
    QString m_pickWord;
    QStringList m_pickLines;                 // the lines' keys of its rows before the key
    QHash<QString, QStringList> m_lineKeysBefore;
    bool m_pickFollowed = false;
    // A round trip on its way: where the focus was taken from, and how it stood there.
    struct RoundTrip
    {
        bool on = false;
        QPointer<QLineEdit> box;
        QPointer<QWidget> focus;
        bool cell = false;
        QPointer<GridView> grid;
        int row = -1;
        QString field;
        QString place;                    // named for a message
        QString text;
        int cursor = -1;
        QString selected;
        int selectionStart = -1;
        bool amount = false;
        const QWidget *activeId = nullptr;   // compared only
        const QWidget *childId = nullptr;
        const QWidget *modalId = nullptr;
        const QWidget *familyId = nullptr;
        QStringList keys;                 // the way
    };
    RoundTrip m_trip;
    RoundTrip m_afterTrip;   // a round trip judged, until the key after it
    std::unique_ptr<WalkDesk::MinimiseTrip> m_move;   // a minimise on its way
    const QWidget *m_moveModal = nullptr;             // compared only: the dialog over it
    QSet<const QWidget *> m_seenChildren;   // compared only: likewise, the child windows
    QSet<const QWidget *> m_seenModals;  // compared only: every dialog the walk has seen up
    QPointer<QWidget> m_trapWidget;      // the control the trap rule watches, and the keys that
    QSet<QString> m_trapKeys;            // left the focus on it
    QPointer<QWidget> m_boxEntered;      // a box a key entered, while characters follow
    QString m_boxTyped;
    const QWidget *m_linePicker = nullptr;   // compared only: a product cell's open picker
    int m_pickRow = -1;                      // its line, and what the line held at its opening
    QStringList m_pickLineBefore;
    QString m_pickGoods;
    QStringList m_pickTyped;
    bool m_pickUntouched = false;            // nothing but F4 and Ctrl+Enter so far
    QPointer<QWidget> m_amountEntered;   // the amount box a key entered, while digits follow
    QString m_amountTyped;
};

// ---- the keys an operator types ------------------------------------------------------------------

struct Weighted
{
    const char *key;
    int weight;
};

// Letters and digits the fixtures' codes and initials are made of, then the rest.
const Weighted GeneralKeys[] = {
    {"p", 5},   {"0", 5},     {"1", 5},     {"2", 4},     {"3", 2},     {"5", 2},    {"9", 1},
    {"j", 2},   {"b", 2},     {"a", 1},     {"x", 1},     {"k", 1},     {"w", 1},    {"-", 2},
    {".", 1},   {"Tab", 10},  {"S-Tab", 4}, {"Enter", 9}, {"Esc", 2},   {"Up", 2},   {"Down", 5},
    {"Left", 2}, {"Right", 2}, {"F4", 3},   {"F2", 1},    {"C-Enter", 2}, {"A-a", 3}, {"C-p", 1},
    {"A-y", 1}, {"A-p", 1},   {"A-t", 1},   {"A-s", 2},   {"Alt", 1},   {"F10", 1},  {"BS", 2},
    {"Del", 1}, {"Space", 1}, {"A-n", 1},   {"S-F10", 1}, {"Home", 1},  {"End", 1},  {"C-F4", 1},
    {"F6", 1},  {"S-F6", 1},
};
// In the line grid: along the line's cells, and typing into them.
const Weighted GridKeys[] = {
    {"Tab", 10}, {"Right", 5}, {"Left", 3}, {"Enter", 7}, {"S-Tab", 2}, {"Up", 2}, {"Down", 3},
    {"p", 3},    {"0", 2},     {"1", 3},    {"2", 2},     {"5", 2},     {"-", 2},  {".", 2},
    {"x", 1},    {"j", 1},     {"BS", 1},   {"Esc", 2},   {"F4", 2},    {"A-a", 3}, {"A-s", 2},
    {"C-Enter", 1}, {"F2", 3}, {"A-t", 1},  {"C-F4", 1},  {"Del", 1},
};
// A dialog the window opened (the products' picker, the column set-up): a word typed where
// the focus starts, then Ctrl+Enter; or a look around and out.
const Weighted DialogKeys[] = {
    {"x", 3}, {"p", 2}, {"1", 2}, {"j", 1}, {"k", 1}, {"w", 1}, {"C-Enter", 5}, {"Enter", 2},
    {"Esc", 8}, {"Tab", 1}, {"Down", 1}, {"Space", 1}, {"BS", 1},
};
// A walk for the lines, in a cell that is no number: on along the line.
const Weighted AlongKeys[] = {
    {"Tab", 12}, {"Enter", 4}, {"Right", 2}, {"Left", 1}, {"1", 1}, {"p", 1}, {"A-s", 1}, {"F2", 1},
};
// In a number or date cell of the line grid, or an amount box: digits, signs, points and
// letters, and the keys that leave it.
const Weighted NumberKeys[] = {
    {"1", 4}, {"2", 3}, {"5", 3}, {"0", 3}, {"9", 1}, {"-", 4}, {".", 4}, {"x", 2}, {"a", 1},
    {"BS", 2}, {"Tab", 6}, {"Enter", 5}, {"S-Tab", 1}, {"Up", 2}, {"Down", 2}, {"Left", 1}, {"Right", 1},
    {"Esc", 1}, {"A-s", 2}, {"A-a", 1}, {"F2", 1}, {"C-Enter", 1},
};
const Weighted PickerKeys[] = {
    {"p", 4}, {"0", 3}, {"1", 3}, {"j", 2}, {"b", 1}, {"x", 1}, {"Down", 4}, {"Up", 2}, {"Enter", 5},
    {"C-Enter", 5}, {"Esc", 3}, {"Tab", 2}, {"S-Tab", 1}, {"F2", 1}, {"C-p", 1}, {"A-s", 1}, {"BS", 1},
};
const Weighted MenuKeys[] = {
    {"Down", 4}, {"Up", 2}, {"Enter", 2}, {"Esc", 4}, {"Tab", 1}, {"S-Tab", 1}, {"p", 1}, {"1", 1}, {"C-Enter", 1},
};
const Weighted BoxKeys[] = {
    {"y", 3}, {"n", 3}, {"Enter", 3}, {"Esc", 2}, {"Tab", 1}, {"Left", 1}, {"Right", 1}, {"Space", 1},
};
const Weighted TipKeys[] = {{"Esc", 4}, {"Alt", 2}, {"F10", 1}};
// A search word's characters: some that the rows hold (codes, dates, prices), some none does.
const Weighted WordKeys[] = {
    {"p", 3}, {"0", 3}, {"1", 3}, {"2", 1}, {"4", 1}, {"9", 1}, {"j", 2}, {"w", 2}, {"x", 1}, {"k", 1},
};
// A supplier's code or initials, typed into the party box.
const Weighted PartyKeys[] = {{"0", 2}, {"w", 2}, {"1", 1}};

// One key of the table, with `boost` more weight on `boosted`.
template <size_t N>
QString Draw(std::mt19937 &rng, const Weighted (&keys)[N], int boost = 0, const QString &boosted = u"Esc"_s)
{
    int total = boost;
    for (const Weighted &k : keys)
        total += k.weight;
    int pick = std::uniform_int_distribution<int>(0, total - 1)(rng);
    if (pick < boost)
        return boosted;
    pick -= boost;
    for (const Weighted &k : keys) {
        if (pick < k.weight)
            return QString::fromLatin1(k.key);
        pick -= k.weight;
    }
    return u"Tab"_s;
}

// Ways the keys alone seldom go, walked straight by the errand walks from the window each
// starts in, then left to the walk's own draws. Line walks:
//  外协开单  a supplier picked, a line added, Shift+Tab to 待外协明细's button and Enter, a word
//            typed into its search box, then Ctrl+Enter or Enter;
//  业务查询  a row that is not audited opened in 修改单据, whose lines the walk then works
//            through as the grid's own walk does (cells typed into, lines added, F4 and F2);
//  业务开单  a line with its product, then a negative number typed into one of the cells that
//            take none (单价 half the time: the money a clerk types most) and left by a key.
// Chain walks:
//  业务开单  a customer and a line with its product picked, a 预收金额 of one to three digits
//            typed (most beyond 实际金额), 收款方式 picked, then Alt+S.
// It draws only in those windows: the walks of the others stay as they were.
class Errand
{
public:
    enum Kind { None, Lines, Save };
    explicit Errand(Kind kind) : m_kind(kind) {}

    // The next key of the way; empty where the walk's own draw goes on.
    QString next(const WalkView &v, std::mt19937 &rng)
    {
        if (m_kind == None || v.tipsShow || v.messageBox || v.menu)
            return QString();
        // A plan ends by itself; the other ways within a bound of keys.
        if (v.window == u"业务开单")
            return followPlan(v, rng);
        if (m_kind != Lines || m_keys >= MaxKeys)
            return QString();
        const QString key = v.window == u"外协开单" ? towardsPending(v, rng) : towardsEditedOrder(v, rng);
        if (!key.isEmpty())
            ++m_keys;
        return key;
    }
    // The walk stands in an order opened for editing, whose lines it works through.
    bool editsLines(const WalkView &v) const { return m_kind == Lines && v.window == u"修改单据"; }

private:
    static int Between(std::mt19937 &rng, int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(rng);
    }

    QString towardsPending(const WalkView &v, std::mt19937 &rng)
    {
        if (m_pendingDone)
            return QString();
        if (v.dialog == u"TFrm_OT_OutDetail1") {
            if (!m_inPending) {
                m_inPending = true;
                m_wordLeft = Between(rng, 1, 3);
            }
            if (m_wordLeft > 0) {
                --m_wordLeft;
                return Draw(rng, WordKeys);
            }
            return Between(rng, 0, 2) == 0 ? u"Enter"_s : u"C-Enter"_s;
        }
        // Closed: the rest of the walk is its own.
        if (m_inPending)
            m_pendingDone = true;
        if (m_pendingDone || !v.dialog.isEmpty())
            return QString();
        if (!v.partyPicked) {
            if (v.popup)
                return m_partyTyped ? u"C-Enter"_s : QString();
            if (v.focusName != u"Box_Company")
                return QString();
            m_partyTyped = true;
            return Draw(rng, PartyKeys);
        }
        if (v.popup)
            return QString();
        // The line bar's last button is a Shift+Tab from the grid's first cell.
        if (v.focusName == u"SpdBillCnt")
            return u"Enter"_s;
        return v.inGrid ? u"S-Tab"_s : u"A-a"_s;
    }

    QString towardsEditedOrder(const WalkView &v, std::mt19937 &rng)
    {
        // An audited order shows read-only: back to the list for another row.
        if (v.window == u"单据明细")
            return v.dialog.isEmpty() && !v.popup ? u"Esc"_s : QString();
        if (v.window != u"业务查询" || !v.listRows)
            return QString();
        if (m_downs < 0)
            m_downs = Between(rng, 1, 2);
        if (m_downs > 0) {
            --m_downs;
            return u"Down"_s;
        }
        m_downs = -1;
        return u"Enter"_s;
    }

    // One key of a planned way, typed only where the walk stands as the plan expects; a way
    // that went elsewhere (a box that refused, a picker with no row) is left to the walk.
    struct Step
    {
        std::function<bool(const WalkView &)> where;
        QString key;
        int upTo = 0;   // 0: typed once, where it must hold; else typed while it holds, at most this often
    };

    QString followPlan(const WalkView &v, std::mt19937 &rng)
    {
        if (!m_planned) {
            m_planned = true;
            m_plan = m_kind == Lines ? negativeCellPlan(rng) : savePlan(rng);
        }
        while (!m_plan.isEmpty()) {
            Step &s = m_plan.first();
            const bool repeated = s.upTo > 0;
            if (s.where(v) && (!repeated || s.upTo-- > 0)) {
                const QString key = s.key;
                if (!repeated)
                    m_plan.removeFirst();
                return key;
            }
            if (!repeated) {
                m_plan.clear();
                break;
            }
            m_plan.removeFirst();
        }
        return QString();
    }

    // A line and its product, from the window's first box: Alt+A, F4 on the code, Ctrl+Enter.
    static QList<Step> linePicked()
    {
        return {
            {[](const WalkView &v) { return !v.popup && v.dialog.isEmpty(); }, u"A-a"_s},
            {[](const WalkView &v) { return v.inGrid && !v.popup && v.cellField == u"tablecode"; }, u"F4"_s},
            {[](const WalkView &v) { return v.popup; }, u"C-Enter"_s},
        };
    }

    QList<Step> negativeCellPlan(std::mt19937 &rng)
    {
        static const QStringList others = {u"qty"_s, u"d_width"_s, u"d_height"_s, u"disc"_s, u"taxrate"_s,
                                           u"costprice"_s};
        const QString target = Between(rng, 0, 1) == 0 ? u"price"_s : others.at(Between(rng, 0, int(others.size()) - 1));
        static const QStringList leaving = {u"Tab"_s, u"Enter"_s, u"Up"_s, u"Down"_s, u"S-Tab"_s};
        QList<Step> plan = linePicked();
        const auto along = [target](const WalkView &v) { return v.inGrid && !v.popup && v.cellField != target; };
        const auto at = [target](const WalkView &v) { return v.inGrid && !v.popup && v.cellField == target; };
        // Tab along the line up to the cell; the sign and a digit, then a key that leaves.
        plan.append({along, u"Tab"_s, 30});
        plan.append({at, u"-"_s});
        plan.append({at, QString::number(Between(rng, 1, 9))});
        plan.append({at, leaving.at(Between(rng, 0, int(leaving.size()) - 1))});
        return plan;
    }

    QList<Step> savePlan(std::mt19937 &rng)
    {
        const auto focusOn = [](const char *name) {
            return [name = QString::fromLatin1(name)](const WalkView &v) { return !v.popup && v.focusName == name; };
        };
        const auto popup = [](const WalkView &v) { return v.popup; };
        QList<Step> plan = {{focusOn("Box_Company"), u"F4"_s}, {popup, u"C-Enter"_s}};
        plan.append(linePicked());
        // Alt+Y goes to 优惠金额; Enter past 实际金额 to 预收金额.
        plan.append({[](const WalkView &v) { return !v.popup; }, u"A-y"_s});
        plan.append({[](const WalkView &v) { return !v.popup && v.focusName != u"Edit7"; }, u"Enter"_s, 3});
        const int digits = Between(rng, 1, 3);
        for (int i = 0; i < digits; ++i)
            plan.append({focusOn("Edit7"), QString::number(Between(rng, i == 0 ? 1 : 0, 9))});
        plan.append({focusOn("Edit7"), u"Enter"_s});
        plan.append({focusOn("Box_SKFS"), u"F4"_s});
        plan.append({popup, u"C-Enter"_s});
        plan.append({[](const WalkView &v) { return !v.popup; }, u"A-s"_s});
        return plan;
    }

    static constexpr int MaxKeys = 16;
    Kind m_kind;
    int m_keys = 0;
    bool m_planned = false;
    QList<Step> m_plan;
    bool m_partyTyped = false, m_inPending = false, m_pendingDone = false;
    int m_wordLeft = 0;
    int m_downs = -1;
};

// Round trips: the focus taken out of the window and brought straight back, most often from a
// box or cell just typed in (the key tips woken and left, another child window by Ctrl+Tab and
// back, the window minimised and restored), now and then from anywhere (a minimise). Drawn with
// a die of their own and not counted in the walk's length, so that the walk's own draws stay
// as its seed had them: the walk goes on where it was, a round trip being no change. From a
// box whose caret stands after its text, half the trips (in a dialog, all: its minimise is rarer)
// go with the caret one step in (Left before, End after), where a caret put back at the end
// shows.
class RoundTrips
{
public:
    explicit RoundTrips(quint32 seed) : m_rng(seed * 2654435761u + 0x5bd1e995u) {}

    // The next key or move of a round trip; empty where the walk's own draw goes on. `last` is
    // the key before.
    QString next(const WalkView &v, const QString &last)
    {
        if (!m_plan.isEmpty()) {
            if (holds(m_plan.first().where, v)) {
                ++m_keys;
                return m_plan.takeFirst().key;
            }
            m_plan.clear();
        }
        if (!holds(Where::Quiet, v))
            return QString();
        static const QStringList entering = {u"Tab"_s, u"S-Tab"_s, u"Enter"_s};
        const bool typedIn = v.typingBox && (IsTextEditingKey(last) || last == u"Left"_s || last == u"Right"_s
                                             || entering.contains(last));
        const bool caretInside = v.typingBox && v.caret >= 0 && v.caret < v.textLength;
        // After a key typed into a box: one in eight, one in three where the caret stands within
        // the text, and half as often in a dialog, where a minimise is the only way; a minimise
        // one key in 400 elsewhere. A minimise costs the desk's time.
        if (!roll(!typedIn ? 400 : (caretInside ? 3 : 8) * (v.mainActive ? 1 : 2)))
            return QString();
        const QString minimise = !v.mainActive && roll(2) ? u"Minimise-main"_s : u"Minimise"_s;
        if (!typedIn) {
            ++m_keys;
            return minimise;
        }
        QList<Step> trip;
        const int way = std::uniform_int_distribution<int>(0, 6)(m_rng);
        if (way < 3 && v.mainActive) {
            trip = {{way == 2 ? u"F10"_s : u"Alt"_s, Where::Quiet}, {u"Esc"_s, Where::Tips}};
        } else if (way < 5 && v.mainActive) {
            // There and back: Ctrl+Tab again (the way back where two windows are open) or
            // Ctrl+Shift+Tab.
            trip = {{u"C-Tab"_s, Where::Quiet}, {roll(2) ? u"C-Tab"_s : u"S-C-Tab"_s, Where::Main}};
        } else {
            trip = {{minimise, Where::Quiet}};
        }
        if (!v.inGrid && v.textLength > 0 && v.caret == v.textLength && !v.selection && (!v.mainActive || roll(2))) {
            trip.prepend({u"Left"_s, Where::Quiet});
            trip.append({u"End"_s, Where::Box});
        }
        m_plan = trip;
        ++m_keys;
        return m_plan.takeFirst().key;
    }
    // The keys and moves drawn so far.
    int keys() const { return m_keys; }

private:
    enum class Where { Quiet, Tips, Main, Box };
    struct Step
    {
        QString key;
        Where where;   // what must hold for it to be typed
    };

    static bool holds(Where where, const WalkView &v)
    {
        const bool quiet = !v.tipsShow && !v.popup && !v.menu && !v.messageBox;
        switch (where) {
        case Where::Quiet:
            return quiet;
        case Where::Tips:
            return v.tipsShow;
        case Where::Main:
            return quiet && v.mainActive;
        case Where::Box:
            return quiet && v.typingBox;
        }
        return false;
    }

    bool roll(int sides) { return std::uniform_int_distribution<int>(0, sides - 1)(m_rng) == 0; }

    std::mt19937 m_rng;
    QList<Step> m_plan;
    int m_keys = 0;
};

QString Message(const QString &family, const QString &origin, const WalkOutcome &o, const QStringList &shortest)
{
    return u"walk %1 (%2) broke \"%3\" at key %4 of %5:\n    %6\n  keys: %7\n  shortest that still fails: %8\n"
           "  as a fixed case: QTest::newRow(\"...\") << u\"%8\"_s;"_s.arg(
               family, origin, o.invariant, QString::number(o.keys.size()), KeysText(o.keys), o.detail, KeysText(o.keys),
               KeysText(shortest));
}

} // namespace

bool TypedNumber(const QString &text, double *value)
{
    static const QRegularExpression number(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"_s);
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return false;
    if (value)
        *value = t.toDouble();
    return true;
}

QString AmountAsLeft(const QString &typed)
{
    double value = 0;
    if (!TypedNumber(typed, &value) || (value < 0 && !AllowNegativeAmount))
        return u"0"_s;
    return typed;
}

QString AmountValue(const QString &typed)
{
    double value = 0;
    TypedNumber(AmountAsLeft(typed), &value);
    return QString::number(value, 'f', 2);
}

QList<int> CountedLines(const MemTable &lines, const QStringList &keyFields)
{
    const QStringList *fresh = FreshLineOf(lines);
    const int code = lines.fieldIndex(u"tablecode"_s);
    const int name = lines.fieldIndex(u"name"_s);
    const auto named = [&](int r) {
        return (code >= 0 && !lines.textAt(r, code).trimmed().isEmpty())
               || (name >= 0 && !lines.textAt(r, name).trimmed().isEmpty());
    };
    QList<int> rows;
    for (int r = 0; r < lines.recordCount(); ++r) {
        if (fresh ? LineValues(lines, r, keyFields) != *fresh : named(r))
            rows << r;
    }
    return rows;
}

QList<int> CountedLines(TOrderEditor *e)
{
    return e ? CountedLines(e->FDM_Detail1, {e->values().keyField, e->values().lineKeyField}) : QList<int>();
}

QString WidgetText(const QWidget *w)
{
    if (!w)
        return QString();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(w))
        return p->toPlainText();
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        return s->text();
    return QString();
}

GridView *WalkFamily::lineGrid() const
{
    TOrderEditor *e = orderEditor();
    return e ? e->cxGDBTV_D1 : nullptr;
}

QString WorkStateOf(const QList<GuardedBox> &boxes, TOrderEditor *e)
{
    if (e && !e->BitBtn1->isEnabled())
        return QString();
    QStringList texts;
    for (const GuardedBox &g : boxes) {
        if (!g.box)
            continue;
        // A date box is work by its date: a text that is no date yet leaves the date it held.
        if (auto *date = qobject_cast<TDateBox *>(g.box.data()))
            texts << TDateBox::DateText(date->date());
        else
            texts << (g.amount ? AmountValue(WidgetText(g.box)) : WidgetText(g.box));
    }
    if (e) {
        const MemTable &lines = e->FDM_Detail1;
        for (int r : CountedLines(e)) {
            QStringList values;
            for (int f = 0; f < lines.fieldCount(); ++f)
                values << lines.textAt(r, f);
            texts << values.join(u',');
        }
    }
    return texts.join(u'|');
}

QString WalkFamily::workState() const
{
    return WorkStateOf(guardedBoxes(), orderEditor());
}

QStringList ParseKeys(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

QString KeysText(const QStringList &keys)
{
    return keys.join(u' ');
}

bool IsWalkMove(const QString &name)
{
    return name == u"Minimise"_s || name == u"Minimise-main"_s;
}

WalkOutcome RunWalk(const FamilyMaker &make, const KeySource &source, bool mayRunRibbonTips)
{
    // Boxes speak Chinese, as the program's do.
    static const bool chinese = Prompts::installChineseTranslations();
    Q_UNUSED(chinese);
    std::unique_ptr<WalkFamily> family = make();
    FreshLines().clear();
    FreshLinesByShape().clear();
    TestHome home;
    // Boxes and questions show for real and are answered by keys; file dialogs stay answered
    // "cancelled", and printing is caught.
    Prompts::handlers().info = nullptr;
    Prompts::handlers().question = nullptr;
    ReportOutput::hooks().output = [](const ReportOutputRequest &) { return true; };
    TFrm_Main::SetLoginRunner([](int) { return true; });
    TFrm_Main::SetProgramTerminator([] {});
    // Every window as the program wires them.
    RegisterWindowOpeners();

    WalkOutcome outcome;
    {
        TFrm_Main main;
        if (!ShowMain(main)) {
            outcome.invariant = u"settle"_s;
            outcome.detail = u"the main window never became active"_s;
            return outcome;
        }
        // The welcome page stays open behind every window, as after a login.
        main.ResetChildTabs();
        WalkDesk::WatchKeys();
        // ShowMain logs the seller in afresh: the walk's settings go on top.
        AllowEditBillCode = true;
        AllowEditBillDate = true;
        PreviewAfterSave = false;
        PreviewBeforePrint = false;
        family->prepare();
        WalkDriver driver(*family, main, source, mayRunRibbonTips);
        QElapsedTimer clock;
        clock.start();
        outcome = driver.run();
        if (Tracing())
            std::fprintf(stderr, "  walk of %d keys: %lld ms\n", int(outcome.keys.size()), clock.elapsed());
        family.reset();
    }
    // Windows freed later, workers ended, registrations gone: the next walk starts clean.
    [] { QTRY_COMPARE(RunningWorkerCount(), 0); }();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearWindowOpeners();
    ReportOutput::resetHooks();
    TFrm_Main::SetLoginRunner({});
    TFrm_Main::SetProgramTerminator({});
    return outcome;
}

WalkOutcome ReplayWalk(const FamilyMaker &family, const QStringList &keys, bool mayRunRibbonTips)
{
    int next = 0;
    return RunWalk(
        family, [&](const WalkView &) { return next < keys.size() ? keys.at(next++) : QString(); },
        mayRunRibbonTips);
}

namespace {

// The walks that go for the commands: a third of them.
bool CommandWalk(quint32 seed)
{
    return seed % 3 == 2;
}

} // namespace

int RandomWalkLength(quint32 seed, int length)
{
    // A command's round (a menu walked down, the window it opened worked in, back by Ctrl+Tab,
    // the command again) takes some thirty keys.
    return CommandWalk(seed) ? length * 3 / 2 : length;
}

WalkOutcome RandomWalk(const FamilyMaker &family, quint32 seed, int length)
{
    std::mt19937 rng(seed);
    // A third of the walks go for the lines: a line added, then along its cells to the number
    // cells far on the right, where most of what a clerk types lands.
    const bool lineWalk = seed % 3 == 0;
    // Another third go back and forth along the window's boxes by Shift+Tab and Enter, entering
    // its amount boxes again and again.
    const bool chainWalk = seed % 3 == 1;
    // The rest go for the commands: buttons pressed, menus opened often (most keys on a list's
    // rows), each walked to an item drawn for it (three times in four the one taken last: an
    // operator repeats a command), and the windows changed by Ctrl+Tab.
    const bool commandWalk = CommandWalk(seed);
    // Two line walks in three, and one chain walk in two, go on an errand where their window
    // has one.
    Errand errand(lineWalk && (seed / 3) % 3 != 0  ? Errand::Lines
                  : chainWalk && (seed / 3) % 2 == 0 ? Errand::Save
                                                     : Errand::None);
    const QWidget *menuSeen = nullptr;
    QString menuTarget, lastTaken;
    int menuMoves = 0;
    // A line walk picks a product for its first line, and now and then picks it again (or
    // empties the line by 清空数据) once it typed a number into the line: F4 from the grid.
    bool numberTyped = false, productPicked = false;
    QStringList inPicker;   // the keys planned for a picker F4 opens on purpose
    const auto draw = [&](const WalkView &v) -> QString {
        if (v.tipsShow)
            return Draw(rng, TipKeys);
        if (v.messageBox)
            return Draw(rng, BoxKeys);
        if (const QString key = errand.next(v, rng); !key.isEmpty())
            return key;
        if (!inPicker.isEmpty()) {
            // Home and F4 from the grid, the rest in the picker they open.
            const bool fromGrid = inPicker.first() == u"Home"_s || inPicker.first() == u"F4"_s;
            if (fromGrid ? v.inGrid && !v.popup : v.popup && !v.menu)
                return inPicker.takeFirst();
            inPicker.clear();
        }
        // Lines worked through: the grid's own draws, and a picker's rows looked at.
        const bool alongLines = lineWalk && !errand.editsLines(v);
        // A menu closed is opened anew the next time, also the same one.
        if (!v.menu)
            menuSeen = nullptr;
        if (v.menu && commandWalk && !v.menuItems.isEmpty()) {
            if (v.menuId != menuSeen) {
                menuSeen = v.menuId;
                menuMoves = 0;
                const bool again =
                    v.menuItems.contains(lastTaken) && std::uniform_int_distribution<int>(0, 3)(rng) > 0;
                menuTarget = again ? lastTaken
                                   : v.menuItems.at(std::uniform_int_distribution<int>(0, int(v.menuItems.size()) - 1)(rng));
            }
            if (v.menuItem == menuTarget) {
                lastTaken = menuTarget;
                return u"Enter"_s;
            }
            return ++menuMoves > v.menuItems.size() + 1 ? u"Esc"_s : u"Down"_s;
        }
        // Alt closes a menu as it goes down, and the chord's letter then reaches whatever the
        // window system focuses before the window under the menu is active again: an operator
        // is never that quick, so a walk gives no Alt chord to a menu.
        if (v.menu)
            return Draw(rng, MenuKeys);
        if (v.popup)
            return Draw(rng, PickerKeys, alongLines ? 10 : 0);
        // A dialog the window opened (the product picker, the column set-up): the operator
        // looks around and leaves it.
        if (v.otherDialog)
            return Draw(rng, DialogKeys);
        if (v.amountBox && chainWalk)
            return Draw(rng, NumberKeys, 8, u"S-Tab"_s);
        // The first line the walk stands in gets a product by F4 and Ctrl+Enter, so that there is
        // a product to pick again.
        if (v.inGrid && alongLines && !v.popup && v.cellField == u"tablecode"_s && !productPicked) {
            productPicked = true;
            inPicker = {u"C-Enter"_s};
            return u"F4"_s;
        }
        // Picked again, or emptied by the picker's 清空数据 (its second button).
        if (v.inGrid && alongLines && numberTyped && !v.cellEditor
            && std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
            numberTyped = false;
            // The product's own picker: from the line's first cell, its code.
            inPicker = std::uniform_int_distribution<int>(0, 1)(rng) == 0
                           ? QStringList{u"F4"_s, u"Tab"_s, u"Tab"_s, u"Enter"_s}
                           : QStringList{u"F4"_s, u"C-Enter"_s};
            return u"Home"_s;
        }
        if (v.numberCell || v.amountBox) {
            const QString key = Draw(rng, NumberKeys);
            numberTyped = numberTyped || (v.numberCell && key.size() == 1 && key.at(0).isDigit());
            return key;
        }
        if (v.inGrid)
            return alongLines ? Draw(rng, AlongKeys) : Draw(rng, GridKeys);
        if (chainWalk)
            return Draw(rng, GeneralKeys, 25, u"Enter"_s);
        if (commandWalk) {
            const int die = std::uniform_int_distribution<int>(0, 7)(rng);
            // Typed work in a window a command opened: back to where the command came from, to
            // run it again over that work (a list's 复制单据 over a typed order).
            if (die == 0 || (v.typedWork && !lastTaken.isEmpty() && die <= 2))
                return u"C-Tab"_s;
            // A list's rows: their menu, most of the time; a button: pressed, half the time.
            if (v.listRows && die <= 5)
                return u"S-F10"_s;
            if (v.button && die <= 4)
                return u"Enter"_s;
            return Draw(rng, GeneralKeys, 12, u"S-F10"_s);
        }
        return Draw(rng, GeneralKeys, lineWalk ? 20 : 0, u"A-a"_s);
    };
    // The round trips go between the walk's own keys, beyond its length.
    RoundTrips trips(seed);
    QString last;
    return RunWalk(family, [&](const WalkView &v) -> QString {
        if (v.step - trips.keys() >= length)
            return QString();
        if (const QString step = trips.next(v, std::exchange(last, QString())); !step.isEmpty())
            return step;
        last = draw(v);
        return last;
    });
}

QStringList ShrinkWalk(const FamilyMaker &family, const QStringList &keys, const QString &invariant)
{
    // Delta debugging: drop chunks, halving their size, while the walk still breaks the same
    // invariant; a replay that breaks it before its last key keeps the keys up to there.
    // Bounded in replays and in time, so that a failure that makes every replay wait for its
    // bound still ends with a list within the test's own limit.
    QStringList current = keys;
    int chunks = 2;
    int replays = 0;
    constexpr int MaxReplays = 150;
    constexpr qint64 MaxShrinkMs = SanitizedBuild ? 300000 : 180000;
    QElapsedTimer clock;
    clock.start();
    const auto mayReplay = [&] { return replays < MaxReplays && clock.elapsed() < MaxShrinkMs; };
    while (current.size() > 1 && mayReplay()) {
        const int size = std::max<int>(1, int(current.size()) / chunks);
        bool dropped = false;
        for (int start = 0; start < current.size() && mayReplay(); start += size) {
            QStringList candidate = current;
            candidate.remove(start, std::min<int>(size, int(current.size()) - start));
            if (candidate.isEmpty())
                continue;
            ++replays;
            const WalkOutcome o = ReplayWalk(family, candidate);
            if (!o.invalid && o.invariant == invariant) {
                current = o.keys;
                chunks = std::max(chunks - 1, 2);
                dropped = true;
                break;
            }
        }
        if (!dropped) {
            if (size == 1)
                break;
            chunks = std::min<int>(chunks * 2, int(current.size()));
        }
    }
    return current;
}

namespace {

// A walk that ended before its keys did walked less than it was asked to.
WalkOutcome Walked(WalkOutcome o, int drawn)
{
    if (!o.failed() && !o.invalid && o.keys.size() < drawn) {
        o.invariant = u"walk"_s;
        o.detail = u"the walk typed %1 of its %2 keys"_s.arg(o.keys.size()).arg(drawn);
    }
    return o;
}

} // namespace

QString CheckSeed(const FamilyMaker &family, quint32 seed, int length)
{
    // The fault runs (scripts/walk-faults.sh) want the first failing seed only: the seeds
    // after it are not walked and nothing is shrunk.
    static bool failedBefore = false;
    const bool firstFailureOnly = qEnvironmentVariableIntValue("TERVOLA_WALK_FIRST_FAILURE") == 1;
    if (firstFailureOnly && failedBefore)
        return QString();
    const QString name = family()->name();
    length = RandomWalkLength(seed, length);
    const WalkOutcome o = Walked(RandomWalk(family, seed, length), length);
    if (!o.failed())
        return QString();
    failedBefore = true;
    // Told before the shrinking, which may take long: the seed and keys are what a fix needs.
    std::fprintf(stderr, "walk %s (seed %u) broke \"%s\": %s\n  keys: %s\n%s",
                 name.toUtf8().constData(), seed, o.invariant.toUtf8().constData(), o.detail.toUtf8().constData(),
                 KeysText(o.keys).toUtf8().constData(), firstFailureOnly ? "" : "  shrinking...\n");
    if (firstFailureOnly)
        return Message(name, u"seed %1"_s.arg(seed), o, o.keys);
    const QStringList shortest = ShrinkWalk(family, o.keys, o.invariant);
    const QString message = Message(name, u"seed %1"_s.arg(seed), o, shortest);
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    return message;
}

QString CheckKeys(const FamilyMaker &family, const QStringList &keys, bool mayRunRibbonTips)
{
    const WalkOutcome o = Walked(ReplayWalk(family, keys, mayRunRibbonTips), int(keys.size()));
    if (o.invalid)
        return u"the keys left the walk (a ribbon command by its tip, or a minimise over a picker, menu, box or "
               "the key tips): "_s + KeysText(o.keys);
    if (!o.failed())
        return QString();
    return Message(family()->name(), u"fixed keys"_s, o, o.keys);
}

int WalkCount(int suiteCount)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TERVOLA_WALKS", &ok);
    return ok && n > 0 ? n : suiteCount;
}

quint32 FirstWalkSeed(quint32 suiteSeed)
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("TERVOLA_WALK_SEED").toUInt(&ok);
    return ok ? seed : suiteSeed;
}

int WalkLength()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TERVOLA_WALK_LENGTH", &ok);
    return ok && n > 0 ? n : 40;
}

void AddSeedRows(quint32 suiteSeed, int suiteCount)
{
    QTest::addColumn<quint32>("seed");
    const quint32 first = FirstWalkSeed(suiteSeed);
    for (int i = 0; i < WalkCount(suiteCount); ++i)
        QTest::addRow("seed %u", first + quint32(i)) << first + quint32(i);
}

QString ExploredKeys()
{
    return qEnvironmentVariable("TERVOLA_WALK_KEYS");
}

int RunWalkProgram(int argc, char **argv, const std::function<int(int, char **)> &run)
{
    // Nothing a walk may reach goes out to the network.
    qputenv("TERVOLA_TIMESERVER", "127.0.0.1");
    qputenv("TERVOLA_TIMESERVER_PORT", "9");
    qputenv("TERVOLA_UPDATE_URL", "http://127.0.0.1:9");
    QString error;
    if (!WalkDesk::Start(&error)) {
        std::fprintf(stderr, "keyboard walk: %s\n", error.toUtf8().constData());
        return 1;
    }
    const int result = run(argc, argv);
    WalkDesk::Stop();
    return result;
}
