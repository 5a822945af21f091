/*
 * Keeps the page, mode and counts of a paged list and turns them into enabled buttons and panel
 * texts. A button press runs Start and then emits pageRequested; the window loads and hands its
 * result to ShowLoad, which runs Loaded and redraws. RowsShown, set by ShowLoad, is the baseline
 * FollowRows compares with when rows change without a load. StartPageLoad is independent of the
 * widget: it chains building the request, selecting and showing the rows.
 */
#include "shared/ListPager.h"

#include "platform/grid/MemTable.h"
#include "shared/KVZ63Clt.h"
#include "shared/Workers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

PagerButtons PagerButtonsAfterLoad(int page, int pageCount, int action)
{
    PagerButtons b;
    int p = page;
    // Page 5 of 3 after Next becomes page 3, with first and previous on and next and last off.
    // With no pages at all the page is 1 and every button stays off.
    if (action == PagerAction::Next && p > pageCount)
        p = pageCount;
    b.page = qMax(p, 1);
    if (action == PagerAction::All)
        return b;
    b.first = b.previous = b.page > 1;
    b.next = b.last = pageCount > b.page;
    b.all = pageCount > 1;
    return b;
}

void ListPagerState::Start(int action)
{
    // The mode is reset on every start, so any action but All leaves the all-rows mode again.
    PagedMode = PagedMode::OnePage;
    switch (action) {
    case PagerAction::Previous:
        CurrentPage = qMax(CurrentPage - 1, 1);
        break;
    case PagerAction::Next:
        CurrentPage = qMax(CurrentPage + 1, 1);
        break;
    case PagerAction::Last:
        // Uses the count of the last load or of the rows followed since; before a first load that
        // is 0, which gives page 1.
        CurrentPage = qMax(ListPageCount, 1);
        break;
    case PagerAction::All:
        CurrentPage = 1;
        PagedMode = PagedMode::AllRowsCounted;
        break;
    default:
        // An unknown action is also recorded as First, so Loaded never sees the unknown value.
        action = PagerAction::First;
        CurrentPage = 1;
        break;
    }
    PageAction = action;
}

PagerButtons ListPagerState::Loaded(const PagedResult &result)
{
    ListPageCount = result.pageCount;
    ListTotalRows = result.totalRows;
    // Relies on the PageAction left by Start, since the fallback to the last page and the all-off
    // case depend on it.
    const PagerButtons b = PagerButtonsAfterLoad(CurrentPage, ListPageCount, PageAction);
    CurrentPage = b.page;
    return b;
}

PagerRowsFollowed ListPagerState::RowsChanged(int rowsNow, int pageSize)
{
    PagerRowsFollowed f;
    const bool onePage = PagedMode == PagedMode::OnePage;
    const int n = qMax(pageSize, 1);
    f.rowsKept = rowsNow;
    if (onePage && rowsNow > RowsShown) {
        // New rows come last in the list: only the last page has room for them.
        const int room = CurrentPage >= ListPageCount ? qMax(n - RowsShown, 0) : 0;
        f.rowsKept = RowsShown + qMin(rowsNow - RowsShown, room);
    }
    // Must run before RowsShown is overwritten, as it needs the old count. It uses rowsNow, not
    // rowsKept, so rows cut from the page still count: a full last page 2 of 60 rows at 30 a page,
    // given one more, keeps 30 but has 61 rows and 3 pages, and next turns on.
    ListTotalRows = qMax(ListTotalRows + rowsNow - RowsShown, 0);
    RowsShown = f.rowsKept;
    ListPageCount = onePage ? (ListTotalRows + n - 1) / n : (ListTotalRows > 0 ? 1 : 0);
    // Deleting the single row of page 3 from 61 rows leaves 60 rows and 2 pages, so page 2 is
    // asked for.
    if (onePage && f.rowsKept == 0) {
        if (ListTotalRows > 0) {
            // The rows after the emptied page moved up into it, or it was the last one.
            CurrentPage = qMin(CurrentPage, ListPageCount);
            PageAction = PagerAction::Next;   // a page beyond the last then falls back to it
            f.reload = true;
        } else {
            CurrentPage = 1;
        }
    }
    // Otherwise the page on show stays the one loaded: the buttons lead from it to the pages
    // there are now.
    f.buttons = PagerButtonsAfterLoad(CurrentPage, ListPageCount, onePage ? PagerAction::First : PagerAction::All);
    return f;
}

TListPager::TListPager(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    auto panel = [this, row](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setFixedWidth(105);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        row->addWidget(l);
        return l;
    };
    StatusPanel1 = panel("StatusPanel1");
    StatusPanel2 = panel("StatusPanel2");
    StatusPanel3 = panel("StatusPanel3");
    row->addStretch(1);
    auto button = [this, row](const char *name, const QString &text, int action) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setAutoRaise(true);
        b->setMinimumWidth(56);
        b->setEnabled(false);
        row->addWidget(b);
        // The action is captured by value because the parameter is gone once the constructor ends.
        connect(b, &QToolButton::clicked, this, [this, action] { press(action); });
        return b;
    };
    SpBtFirst = button("SpBtFirst", QStringLiteral("首页"), PagerAction::First);
    SpBtPrior = button("SpBtPrior", QStringLiteral("上一页"), PagerAction::Previous);
    SpBtNext = button("SpBtNext", QStringLiteral("下一页"), PagerAction::Next);
    SpBtLast = button("SpBtLast", QStringLiteral("尾页"), PagerAction::Last);
    SpBtAll = button("SpBtAll", QStringLiteral("全部"), PagerAction::All);
    showPanels();
}

QLabel *TListPager::AddStatusPanel(const char *name, const QString &text)
{
    auto *l = new QLabel(text, this);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    // The cast holds because the constructor installs a QHBoxLayout on this frame; another layout
    // type there would break it.
    auto *row = static_cast<QHBoxLayout *>(layout());
    // Inserted directly after StatusPanel3, so a panel added later stands to the left of those
    // added earlier.
    row->insertWidget(row->indexOf(StatusPanel3) + 1, l);
    return l;
}

void TListPager::press(int action)
{
    // Start comes before the signal because the receiver reads CurrentPage and PagedMode for its
    // load.
    Start(action);
    emit pageRequested();
}

void TListPager::ShowLoad(const PagedResult &result, int rowsShown)
{
    RowsShown = rowsShown;
    showButtons(Loaded(result));
}

void TListPager::FollowRows(MemTable &rows)
{
    // A table that is not active counts as empty.
    const int rowsNow = rows.isActive() ? rows.recordCount() : 0;
    if (rowsNow == RowsShown)
        return;
    // RowsChanged already stores rowsKept in RowsShown, so once the surplus rows are deleted
    // another call finds equal counts and returns.
    const PagerRowsFollowed f = RowsChanged(rowsNow, EffectivePageSize());
    // Shown here they would show again on the page they belong to.
    while (rows.recordCount() > f.rowsKept && rows.moveTo(rows.recordCount() - 1) && rows.deleteRecord()) {
    }
    showButtons(f.buttons);
    // Emitted last, when the page to load and the buttons are already set.
    if (f.reload)
        emit pageRequested();
}

void TListPager::showButtons(const PagerButtons &buttons)
{
    SpBtFirst->setEnabled(buttons.first);
    SpBtPrior->setEnabled(buttons.previous);
    SpBtNext->setEnabled(buttons.next);
    SpBtLast->setEnabled(buttons.last);
    SpBtAll->setEnabled(buttons.all);
    showPanels();
}

void TListPager::showPanels()
{
    StatusPanel1->setText(QStringLiteral("总记录：%1").arg(ListTotalRows));
    StatusPanel2->setText(QStringLiteral("总页数：%1").arg(ListPageCount));
    StatusPanel3->setText(QStringLiteral("当前页：%1").arg(CurrentPage));
}

void StartPageLoad(QObject *window, const std::function<void(bool, const QString &)> &showWait,
                   const std::function<PageRequest()> &prepare,
                   const std::function<PagedResult(MemTable *, const PageRequest &)> &load,
                   const std::function<void(MemTable &, const PagedResult &)> &loaded)
{
    // The callbacks are captured as copies, so the work does not depend on the caller's references
    // staying alive.
    RunWorker(window, [showWait, prepare, load, loaded] {
        WorkBehindWait(showWait, WaitTextLoading, [&] {
            PageRequest request;
            // request is read right after this, so the step must have finished when SyncStep
            // returns; a false answer ends the work before any select.
            if (!SyncStep([&] { request = prepare(); }))
                return;
            // Lives only inside this work: loaded must take the rows before it returns and keep no
            // reference to them.
            MemTable rows;
            const PagedResult result = load(&rows, request);
            if (result.ok)
                SyncStep([&] { loaded(rows, result); });
        });
    });
}
