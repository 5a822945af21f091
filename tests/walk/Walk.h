// The keyboard walk: seeded random walks of operator keys through a window of the program,
// shown in the main window on a desk of its own (WalkDesk.h), with the invariants checked
// after every key once the program has settled (no worker running, the window the X server
// focuses is the one Qt calls active, the focus steady for a few turns of the event loop):
//
//  focus      the focus is on a visible, enabled control of the active window, or of a box,
//             panel or picker it opened; never the ribbon unless its key tips show;
//  tips       the ribbon's key tips show only after Alt or F10 pressed alone;
//  typed      a character typed into a box that takes it lands before its caret; one typed
//             into a box only picked from opens its picker, unless the box is locked;
//  header     a guarded box (number, amounts, party, ...) changes only when it had the focus
//             at the key, or its own picker did (or the document was saved or started anew);
//  grid       Tab, Enter and the arrows keep the focus in the line grid (Shift+Tab leaves it
//             only from the first cell);
//  refusal    a cell whose value its field cannot hold shows its message at the key that
//             leaves it;
//  return     Esc on a picker gives the focus back to the box or cell it dropped down from;
//             a closed box or dialog gives it back to the window it came from; a child window
//             Ctrl+Tab brings forward again has the focus where the walk left it; a box or cell
//             being typed in that the focus left and came straight back to (the key tips woken
//             and left, another child window by Ctrl+Tab and back, the window minimised and
//             restored) is still being typed in: the box focused, the cell's editor open on the
//             same cell, with its text, caret and selection as left (and the next character
//             lands at that caret: "typed");
//  unsaved    a window with typed work closes only after "单据尚未保存，是否放弃？" (the category
//             editor: after its own "当前数据已更改，是否保存？", or by its 取消退出), and a window
//             the walk left keeps its typed work until that question is answered (a list's
//             复制单据 into it asks first);
//  saved      a saved document is what the window showed (lines, 数量, amounts), numbered with
//             the number drawn for it unless one was typed into the number box;
//  footer     the footer's 数量 sums the lines the walk counts as typed, also with a cell open;
//  amount     an order's amount box, once left, holds what the keys typed into it, or 0; an
//             amount box entered by a key holds just the digits typed after (they replace);
//  pick       each row the products' picker (F2) or 待外协明细 takes into the lines holds the
//             word typed into it, and a word no row holds takes none;
//  walk       the window opened each time the walk opened it, and every key drawn was typed;
//  close      Ctrl+F4 opens no picker;
// and, under the names above: a stored order keeps its own rules read from the database (its
// sums are its lines', a prepayment within 实际金额 while negatives are off, no product name
// without its code) ("saved"); a negative number in 宽, 高, 数量, 单价, 折扣, 税率 or 成本价 is
// refused at the key that leaves it while negatives are off ("refusal"); 清空数据 empties a
// line's product and keeps 数量 and the sizes, and F4 then Ctrl+Enter or any pick of the line's
// own product leaves the line as it was ("pick"); a box entered by Tab, Shift+Tab, Enter or a
// shortcut, and the box any window or dialog opens on, has its text selected (a dialog that opens
// on the caret, the caret after its text); a box only picked from
// opens its picker on a typed character; a document that can save nothing more takes no typing
// ("typed"); a question answered so that the window stays, and an Enter that leaves the focus
// in its box unchanged (a search behind the wait window) give the focus back with the caret and
// selection as they were ("return"); a report with nothing
// counted yet opens on a condition ("focus"); keys in a modal dialog leave the child windows behind
// it alone, no control keeps Tab, Shift+Tab, F6 and Esc all, and a child window never rests its
// focus on itself ("focus"). Line walks pick their first line's product and now and then pick it
// again after typing into the line; errand walks go where the keys alone seldom go (Errand in
// Walk.cpp: 待外协明细, 修改单据, a negative typed into a number cell, an order saved with a
// prepayment). Every walk now and then takes the focus out of its window and straight back, most
// often from a box or cell just typed in: the key tips woken and left, another child window by
// Ctrl+Tab and back, or a minimise and restore through the window manager (the moves "Minimise"
// and "Minimise-main" among the keys, IsWalkMove), drawn apart from the walk's other keys
// (RoundTrips in Walk.cpp).
// The lines, numbers and amounts are read by the walk's own rules (TypedNumber, AmountAsLeft,
// CountedLines), never by the program's. A key the X server gives to no window of the program
// fails the walk at once ("focus"), naming the window the server focuses and Qt's active one.
//
// A failing walk is cut to the shortest key list that still fails the same way, and printed
// with its seed as a fixed case the test file can take.
#pragma once

#include "TestSupport.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <random>

class GridView;
class MemTable;
class TFrm_Main;
class TOrderEditor;

// A box that only the operator changes, by typing into it or through its own picker.
struct GuardedBox
{
    QString name;                        // its caption, for the message
    QPointer<QWidget> box;
    QList<QPointer<QWidget>> pickedBy;   // other boxes whose picks write it too
    bool amount = false;                 // normalised when left ("" and "-" become "0")
    bool keyed = true;                   // changed only by its own keys and picks (the header
                                         // invariant); false where the window fills it itself
};

// One window of the program walked in: how it opens, what it guards and what it saves.
class WalkFamily
{
public:
    virtual ~WalkFamily() = default;
    virtual QString name() const = 0;
    // Rows the walk works with, in the fresh installation of each walk, and the settings.
    virtual void prepare() {}
    // Opens the window walked in; may run a modal loop that lasts as long as the window.
    virtual void open(TFrm_Main &main) = 0;
    // The window walked in (a child form or a dialog); null once it is closed.
    virtual QWidget *window() const = 0;
    // Whether the window is still on its way (opened in steps from within another's loop).
    virtual bool opening() const { return false; }
    // The order editor the walk stands in (the family's own, or one its window opened).
    virtual TOrderEditor *orderEditor() const { return nullptr; }
    // The line grid the grid invariants watch.
    virtual GridView *lineGrid() const;
    // The boxes the header invariant watches, of the window the walk stands in.
    virtual QList<GuardedBox> guardedBoxes() const = 0;
    // The number box, whose text must be saved as drawn unless typed over.
    virtual QWidget *numberBox() const { return nullptr; }
    // Text that changes whenever a document of the family is stored or changed.
    virtual QString storedSignature() const = 0;
    // The document the window shows, and the stored one it was saved as, in one text form.
    virtual QString shownDocument() const = 0;
    virtual QString storedDocument() const = 0;
    // A rule the stored document breaks, read from the database by the walk; empty when none.
    virtual QString storedFault() const { return QString(); }
    // What the operator's work in the window amounts to (the guarded boxes' texts, the lines
    // that are not blank): the window holds typed work once it differs from its start. Empty
    // while the window cannot save (a saved voucher, an order shown read-only).
    virtual QString workState() const;
    // The same of another window of the family the walk left open (an order window a list's
    // copy opened beside it); empty where the family keeps no document there.
    virtual QString workStateOf(QWidget *window) const { return window == this->window() ? workState() : QString(); }
};

// The walk's own reading of what the keys typed, so that the program is judged by it rather
// than by its own helpers.
// A number as typed: digits with at most one ".", a sign before them, blanks around.
bool TypedNumber(const QString &text, double *value = nullptr);
// What an amount box holds once left: the typed text, or "0" where it is no number or is
// negative while negative amounts are off.
QString AmountAsLeft(const QString &typed);
// The number an amount box amounts to once left: "0.00" and "0" are one amount.
QString AmountValue(const QString &typed);
// The lines of an order the operator made something of: each line that differs (its keys
// aside) from a line as 添加 left it, which the walk learns from the first line a key added
// outside a picker or dialog; before that, each line that names a product (code or name).
QList<int> CountedLines(const MemTable &lines, const QStringList &keyFields);
QList<int> CountedLines(TOrderEditor *e);

// The text a box shows (a line edit, an editable or plain drop-down list, a text edit, a spin
// box); empty for other widgets.
QString WidgetText(const QWidget *w);
// The grid a widget lies in (a cell's editor, a list's rows), within its window; null when none.
GridView *GridOf(const QWidget *w);

// The operator's work in a window: the guarded boxes' texts (amounts as left) and the order's
// counted lines; empty while the order cannot be saved.
QString WorkStateOf(const QList<GuardedBox> &boxes, TOrderEditor *e);

struct WalkOutcome
{
    QStringList keys;       // the keys typed, up to the failing one
    QString invariant;      // empty: every invariant held
    QString detail;
    bool invalid = false;   // a replay wandered off the walk (a ribbon command by its tip, a
                            // minimise over a picker, menu, box or the key tips)
    bool failed() const { return !invariant.isEmpty(); }
};

// Where the next key comes from; an empty key ends the walk.
struct WalkView;
using KeySource = std::function<QString(const WalkView &)>;

// What a key source sees of the program before each key.
struct WalkView
{
    int step = 0;
    bool tipsShow = false;
    bool messageBox = false;    // a message box is the active window
    bool otherDialog = false;   // a dialog the family window opened is the active window
    bool popup = false;         // a picker or menu is open
    bool menu = false;          // a menu is open
    const QWidget *menuId = nullptr;   // compared only: which menu
    QStringList menuItems;      // its items an operator can take (enabled, no separators)
    QString menuItem;           // the one Enter takes, empty when none is highlighted
    bool inGrid = false;
    bool listRows = false;      // the focus is on the rows of a list (a grid that is no line grid)
    bool cellEditor = false;
    bool numberCell = false;    // the grid's current cell holds a number or a date
    bool amountBox = false;     // the focus is in an amount box of the window
    bool typingBox = false;     // the focus is in a box or an open cell editor, typed in
    int caret = -1;             // its caret, the length of its text, and whether some is selected
    int textLength = 0;
    bool selection = false;
    bool mainActive = false;    // the main window is the active window (no dialog over it)
    bool button = false;        // the focus is on a button
    bool typedWork = false;     // the window walked in holds typed work
    bool asideWork = false;     // a window the walk left holds typed work
    // Where the walk stands, for the draws that go a way on purpose (an errand).
    QString window;             // the title of the window walked in ("外协开单", "修改单据", ...)
    QString dialog;             // the class of the dialog it opened, while that is active
    QString focusName;          // the object name of the control with the focus
    QString cellField;          // the line grid's current field, while the focus is in it
    bool partyPicked = false;   // the order walked in names its party
};

using FamilyMaker = std::function<std::unique_ptr<WalkFamily>()>;

// Runs one walk in a fresh installation and main window.
WalkOutcome RunWalk(const FamilyMaker &family, const KeySource &source, bool mayRunRibbonTips = false);
// The walk of these keys.
WalkOutcome ReplayWalk(const FamilyMaker &family, const QStringList &keys, bool mayRunRibbonTips = false);
// A seeded walk of up to `length` keys drawn as an operator types them.
WalkOutcome RandomWalk(const FamilyMaker &family, quint32 seed, int length);
// How many keys the seed's walk draws where a walk is `length` keys long: the walks that go
// for the commands draw more.
int RandomWalkLength(quint32 seed, int length);
// The shortest key list found that still fails with the same invariant.
QStringList ShrinkWalk(const FamilyMaker &family, const QStringList &keys, const QString &invariant);
// Runs the walk of the seed (RandomWalkLength keys) and, when it fails, shrinks it; answers
// the message of the failure (empty when every invariant held).
QString CheckSeed(const FamilyMaker &family, quint32 seed, int length);
// Replays the keys and answers the message of a failure (empty when every invariant held).
QString CheckKeys(const FamilyMaker &family, const QStringList &keys, bool mayRunRibbonTips = false);

// "Tab a b S-Tab" and back.
QStringList ParseKeys(const QString &text);
// The walk's moves that are no key, written among the keys: "Minimise" (the active window
// minimised and restored through the window manager) and "Minimise-main" (the main window, with
// the dialogs over it).
bool IsWalkMove(const QString &name);
QString KeysText(const QStringList &keys);

// The seeded walks of each walk program in the suite: fewer where the sanitizers slow every key.
inline constexpr int SuiteWalks = SanitizedBuild ? 6 : 60;

// How many seeded walks and from which seed: TERVOLA_WALKS and TERVOLA_WALK_SEED when set
// (the long runs of scripts/walk.sh), else the suite's own.
int WalkCount(int suiteCount);
quint32 FirstWalkSeed(quint32 suiteSeed);
int WalkLength();
// The rows of a walk program's seeded walks ("seed" column).
void AddSeedRows(quint32 suiteSeed, int suiteCount);
// Keys to try in place of the fixed ones (TERVOLA_WALK_KEYS), empty when none are given.
QString ExploredKeys();

// main() of a walk program: the desk first, then the application and the test object.
int RunWalkProgram(int argc, char **argv, const std::function<int(int, char **)> &run);
#define WALK_MAIN(TestObject)                                                                     \
    int main(int argc, char **argv)                                                               \
    {                                                                                             \
        return RunWalkProgram(argc, argv, [](int c, char **v) {                                   \
            QApplication app(c, v);                                                               \
            app.setAttribute(Qt::AA_Use96Dpi, true);                                              \
            TestObject tc;                                                                        \
            QTEST_SET_MAIN_SOURCE_PATH                                                            \
            return QTest::qExec(&tc, c, v);                                                       \
        });                                                                                       \
    }
