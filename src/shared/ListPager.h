// The pager of the paged lists: the buttons "首页", "上一页", "下一页", "尾页" and "全部" and the
// panels "总记录：", "总页数：", "当前页：". The list keeps its condition and runs the load; the
// pager keeps which page and mode the next load asks for and, after a load, which buttons
// make sense. The rules are ListPagerState and PagerButtonsAfterLoad, usable without a window.
//
//   Pager = new TListPager(this);
//   connect(Pager, &TListPager::pageRequested, this, &TFrm_X::StartListLoad);
//   // a new filter:  Pager->Start(PagerAction::First); StartListLoad();
//   // the load:      LoadPagedData(rows, Pager->PagedMode, ..., Pager->CurrentPage, condition)
//   // its last step: Pager->ShowLoad(result, FDM_Master1.recordCount());
//   // a row saved into the list or rows deleted from it: Pager->FollowRows(FDM_Master1);
#pragma once

#include "shared/DataAccess.h"

#include <QFrame>
#include <functional>

class MemTable;
class QLabel;
class QToolButton;

// What started a load: a new filter, show or "首页" (First), the three paging buttons, "全部".
namespace PagerAction {
inline constexpr int First = 0;
inline constexpr int Previous = 1;
inline constexpr int Next = 2;
inline constexpr int Last = 3;
inline constexpr int All = 4;
} // namespace PagerAction

// Which paging buttons are enabled after a load, and the page the pager then shows.
struct PagerButtons
{
    int page = 1;
    bool first = false;
    bool previous = false;
    bool next = false;
    bool last = false;
    bool all = false;

    bool operator==(const PagerButtons &) const = default;
};

// The enabling rule after a load of `page` that found `pageCount` pages, started by `action`:
// after "全部" every button is off; otherwise "首页"/"上一页" go back when there is a page before,
// "下一页"/"尾页" go on when there is one after, "全部" when there is more than one page. A page
// beyond the last after "下一页" (rows gone meanwhile) falls back to the last; the page is
// never below 1.
PagerButtons PagerButtonsAfterLoad(int page, int pageCount, int action);

// What follows rows the window added to its table or took from it without a load.
struct PagerRowsFollowed
{
    PagerButtons buttons;
    // Rows the page keeps: added rows beyond them belong to a later page, where the paging
    // buttons lead (the rows of a list come in key order, a new one last).
    int rowsKept = 0;
    // The page shown lost its last row while rows remain: it loads again (the last page when
    // it was beyond it).
    bool reload = false;
};

// The pager's members, without widgets.
struct ListPagerState
{
    int CurrentPage = 1;                     // page the next load asks for, from 1
    int PagedMode = PagedMode::OnePage;      // OnePage, or AllRowsCounted after "全部"
    int PageAction = PagerAction::First;     // what started the last load
    int ListPageCount = 0;                   // pages found by the last load
    int ListTotalRows = 0;                   // rows found by the last load, and followed since
    int RowsShown = 0;                       // rows the window's table held at the last count

    // Sets page, mode and action for a load started by the action (see PagerAction).
    void Start(int action);
    // Takes the counts of the window's own load and answers the buttons; CurrentPage follows
    // the rule's page.
    PagerButtons Loaded(const PagedResult &result);
    // The window's table holds rowsNow rows without a load (new rows saved into it, rows
    // deleted from it): the total and the page count (pageSize rows a page) follow by the
    // difference. One page holds at most pageSize rows, and a new row only where it belongs:
    // on the last page, or on the one page of "全部". The page shown stays, unless it lost
    // every row: then it is asked for again (CurrentPage the last page there is when it was
    // beyond; a list without rows shows page 1).
    PagerRowsFollowed RowsChanged(int rowsNow, int pageSize);
};

// What a page load selects: the list's condition and select list as built for it, and the
// pager's mode and page.
struct PageRequest
{
    QString condition;
    QString fields;
    int mode = PagedMode::OnePage;
    int page = 1;
};

// A paged list's page loaded on a worker of the window, behind showWait (its load wait):
// prepare (a window step) builds the request; load selects the page into rows on the worker;
// loaded (a window step) takes the rows and shows the counts. A failed select shows nothing:
// the grid and the pager keep what they hold (the select has logged the failure). Window
// thread.
void StartPageLoad(QObject *window, const std::function<void(bool show, const QString &text)> &showWait,
                   const std::function<PageRequest()> &prepare,
                   const std::function<PagedResult(MemTable *rows, const PageRequest &request)> &load,
                   const std::function<void(MemTable &rows, const PagedResult &result)> &loaded);

class TListPager : public QFrame, public ListPagerState
{
    Q_OBJECT
public:
    explicit TListPager(QWidget *parent = nullptr);

    QLabel *StatusPanel1;     // "总记录："
    QLabel *StatusPanel2;     // "总页数："
    QLabel *StatusPanel3;     // "当前页："
    QToolButton *SpBtFirst;   // "首页"
    QToolButton *SpBtPrior;   // "上一页"
    QToolButton *SpBtNext;    // "下一页"
    QToolButton *SpBtLast;    // "尾页"
    QToolButton *SpBtAll;     // "全部"

    // Step after the window's load: the counts, the buttons and the panels; rowsShown is what
    // the window's table holds after it.
    void ShowLoad(const PagedResult &result, int rowsShown);
    // After the window added rows to its table or took rows from it: see RowsChanged. Added
    // rows that belong to a later page leave the table; a page that lost every row is loaded
    // again (pageRequested).
    void FollowRows(MemTable &rows);
    // A panel of the window's own after the three, showing a fixed text.
    QLabel *AddStatusPanel(const char *name, const QString &text);

signals:
    // A paging button set the members; the list loads.
    void pageRequested();

private:
    void press(int action);
    void showButtons(const PagerButtons &buttons);
    void showPanels();
};
